#include "app/settings_window.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/colors.h"
#include "app/design_widgets.h"
#include "common/paths.h"
#include "controller/window_design.h"

namespace tovane::app {

namespace {

// A sentence in the design's colour (a style sheet: a label's palette gives
// way to the style's own text colour on some styles).
QString TextStyle(uint32_t colour) { return "color: " + FromBgr(colour).name() + ";"; }

}  // namespace

SettingsWindow::SettingsWindow(QWidget* parent, IUiServices& ui, const std::string& app_dir,
                               const Settings& current, std::function<void(const Settings&)> on_ok)
    : QDialog(parent) {
  setObjectName(QString::fromLatin1(SettingsWindowDesign().name));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromLatin1(SettingsWindowDesign().title));
  BuildControls();
  controller_ = std::make_unique<TSettingsController>(*this, ui, app_dir, current, std::move(on_ok));
  for (SettingsField field : SettingsFields()) {
    QLineEdit* edit = Edit(field);
    connect(edit, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { controller_->FieldEdited(field, text.toStdString()); });
    connect(edit, &QLineEdit::editingFinished, this, [this, field] { controller_->FieldFinished(field); });
    if (QPushButton* browse = Browse(field)) {
      connect(browse, &QPushButton::clicked, this, [this, field] { PickFolder(field); });
    }
  }
  connect(ok_, &QPushButton::clicked, this, [this] { controller_->OkClick(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { controller_->CancelClick(); });
  controller_->Open();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::BuildControls() {
  const WindowDesign& design = SettingsWindowDesign();
  setFont(PixelFont(design.font));
  resize(design.client.width, design.client.height);
  setMinimumSize(design.min_size.width, design.min_size.height);
  for (const ControlDesign& d : design.controls) {
    QWidget* w = nullptr;
    const QString caption = QString::fromLatin1(d.caption);
    switch (d.kind) {
      case ControlKind::kButton:
        w = new QPushButton(caption, this);
        break;
      case ControlKind::kEdit:
        w = new QLineEdit(caption, this);
        break;
      default: {
        auto* label = new QLabel(caption, this);
        label->setWordWrap(d.align == TextAlign::kLeftTop);
        label->setAlignment(d.align == TextAlign::kLeftTop ? Qt::AlignLeft | Qt::AlignTop
                                                           : Qt::AlignLeft | Qt::AlignVCenter);
        w = label;
        break;
      }
    }
    w->setObjectName(QString::fromLatin1(d.name));
    w->setFont(PixelFont(d.font));
    if (*d.hint) w->setToolTip(QString::fromLatin1(d.hint));
    w->setGeometry(d.rect.x, d.rect.y, d.rect.width, d.rect.height);
    controls_.insert(w->objectName(), w);
    in_design_order_.push_back(w);
  }
  refusal_ = qobject_cast<QLabel*>(controls_.value("lbRefusal"));
  general_ = qobject_cast<QLabel*>(controls_.value("lbGeneralCheck"));
  refusal_->setStyleSheet(TextStyle(DesignOf(design, "lbRefusal").text_colour));
  ok_ = qobject_cast<QPushButton*>(controls_.value("btOK"));
  cancel_ = qobject_cast<QPushButton*>(controls_.value("btCancel"));
  ok_->setDefault(true);
}

QLineEdit* SettingsWindow::Edit(SettingsField field) const {
  return qobject_cast<QLineEdit*>(controls_.value(QString::fromLatin1(SettingsControlsOf(field).edit)));
}

QLabel* SettingsWindow::Check(SettingsField field) const {
  return qobject_cast<QLabel*>(controls_.value(QString::fromLatin1(SettingsControlsOf(field).check)));
}

QPushButton* SettingsWindow::Browse(SettingsField field) const {
  return qobject_cast<QPushButton*>(controls_.value(QString::fromLatin1(SettingsControlsOf(field).browse)));
}

void SettingsWindow::PickFolder(SettingsField field) {
  const QString start = QString::fromStdString(ToSystemPath(controller_->Value(field)));
  const QString folder = QFileDialog::getExistingDirectory(this, Browse(field)->toolTip(), start);
  if (folder.isEmpty()) return;
  controller_->FolderPicked(field, QDir::toNativeSeparators(folder).toStdString());
}

void SettingsWindow::ShowValue(SettingsField field, const std::string& value) {
  Edit(field)->setText(QString::fromStdString(value));
}

void SettingsWindow::ShowCheck(SettingsField field, const Verdict& verdict) { ShowVerdict(Check(field), verdict); }

void SettingsWindow::ShowChecking(SettingsField field) {
  QLabel* check = Check(field);
  check->setText(QString::fromUtf8(kCheckingText));
  check->setToolTip(QString());
  check->setStyleSheet(TextStyle(kCheckingColour));
  Relayout();
}

void SettingsWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Relayout();
}

void SettingsWindow::Relayout() {
  if (laying_out_ || in_design_order_.empty()) return;
  laying_out_ = true;
  const WindowDesign& design = SettingsWindowDesign();
  // The checks' widths come from the window's width alone; their heights
  // from their wrapped sentences at those widths.
  const std::vector<LayoutRect> plain = LayOutWindow(design, {width(), height()}, 96);
  std::vector<int> heights(4, 0);
  for (SettingsField field : SettingsFields()) {
    const size_t c = IndexOf(design, SettingsControlsOf(field).check);
    heights[static_cast<size_t>(field)] = Check(field)->heightForWidth(plain[c].width);
  }
  const int needed = design.client.height + SettingsExtraHeight(heights);
  setMinimumHeight(design.min_size.height + SettingsExtraHeight(heights));
  if (height() < needed) resize(width(), needed);
  const std::vector<LayoutRect> rects = LayOutSettingsWindow({width(), height()}, 96, heights);
  for (size_t i = 0; i < rects.size() && i < in_design_order_.size(); ++i)
    in_design_order_[i]->setGeometry(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
  laying_out_ = false;
}

void SettingsWindow::ShowGeneralCheck(const Verdict& verdict) { ShowVerdict(general_, verdict); }

void SettingsWindow::ShowVerdict(QLabel* check, const Verdict& verdict) {
  check->setText(QString::fromStdString(verdict.sentence));
  check->setToolTip(check->text());
  check->setStyleSheet(TextStyle(CheckColourOf(verdict.state)));
  Relayout();
}

void SettingsWindow::ShowRefusal(const std::string& reason) { refusal_->setText(QString::fromStdString(reason)); }

void SettingsWindow::CloseSettings() { done(QDialog::Accepted); }

void SettingsWindow::reject() {
  // Escape and the title bar's close button are Cancel; after OK or Cancel
  // the controller is closed and the dialog only goes.
  controller_->CancelClick();
  if (isVisible()) QDialog::reject();
}

}  // namespace tovane::app
