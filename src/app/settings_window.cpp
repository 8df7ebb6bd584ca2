/*
 * Connects the settings dialog's widgets to its controller and shows what the controller reports
 * back. Edits, clicks and picked folders go to the controller, which answers through the Show
 * methods and CloseSettings. A new sentence under a field can change how many lines it wraps to,
 * so the methods that set one ask the form to lay out again, and LayOut then measures the
 * sentences and makes the window taller if needed.
 */
#include "app/settings_window.h"

#include <QDir>
#include <QFileDialog>

#include "app/colors.h"
#include "app/design_widgets.h"
#include "app/run_guarded.h"
#include "app/text_label.h"
#include "common/paths.h"

namespace tovane::app {

SettingsWindow::SettingsWindow(QWidget* parent, IUiServices& ui, const std::string& app_dir,
                               const Settings& current, std::function<void(const Settings&)> on_ok,
                               const WindowDesign& design)
    : QDialog(parent), form_(this, design) {
  setAttribute(Qt::WA_DeleteOnClose);
  ok_->setDefault(true);
  // Created before the handlers below are connected, since they use it unchecked.
  controller_ = std::make_unique<TSettingsController>(*this, ui, app_dir, current, std::move(on_ok));
  for (SettingsField field : SettingsFields()) {
    const SettingsFieldControls c = SettingsControlsOf(field);
    form_.OnTextEdited(
        c.edit, [this, field](const QString& text) { controller_->FieldEdited(field, text.toStdString()); });
    form_.OnEditingFinished(c.edit, [this, field] { controller_->FieldFinished(field); });
    // Only fields that name a browse button get this handler, so PickFolder can rely on Browse not
    // returning null.
    if (*c.browse) form_.OnClick(c.browse, [this, field] { PickFolder(field); });
  }
  form_.OnClick(kAttentionSwitch, [this] { controller_->AttentionSwitched(attention_->isChecked()); });
  for (const MinutesField field : {MinutesField::kIdle, MinutesField::kPaper}) {
    form_.OnTextEdited(MinutesControlsOf(field).edit, [this, field](const QString& text) {
      controller_->MinutesEdited(field, text.toStdString());
    });
  }
  form_.OnClick("btOK", [this] { controller_->OkClick(); });
  form_.OnClick("btCancel", [this] { controller_->CancelClick(); });
  form_.SetLayout([this](LayoutSize client) { return LayOut(client); });
  // Comes last, so that whatever the controller shows finds the handlers and the layout in place.
  controller_->Open();
}

// The controller is the last member declared and so the first destroyed, while the form it shows
// things on still exists.
SettingsWindow::~SettingsWindow() = default;

QLineEdit* SettingsWindow::Edit(SettingsField field) const {
  return form_.Get<QLineEdit>(SettingsControlsOf(field).edit);
}

QLabel* SettingsWindow::Check(SettingsField field) const {
  return form_.Get<QLabel>(SettingsControlsOf(field).check);
}

QPushButton* SettingsWindow::Browse(SettingsField field) const {
  const char* browse = SettingsControlsOf(field).browse;
  return *browse ? form_.Get<QPushButton>(browse) : nullptr;
}

QLineEdit* SettingsWindow::MinutesEdit(MinutesField field) const {
  return form_.Get<QLineEdit>(MinutesControlsOf(field).edit);
}

void SettingsWindow::PickFolder(SettingsField field) {
  const QString start = QString::fromStdString(ToSystemPath(controller_->Value(field)));
  const QString folder = QFileDialog::getExistingDirectory(this, Browse(field)->toolTip(), start);
  // An empty result means the picker was cancelled; the field keeps its value.
  if (folder.isEmpty()) return;
  controller_->FolderPicked(field, QDir::toNativeSeparators(folder).toStdString());
}

void SettingsWindow::ShowValue(SettingsField field, const std::string& value) {
  Edit(field)->setText(QString::fromStdString(value));
}

void SettingsWindow::ShowAttention(bool enabled) { attention_->setChecked(enabled); }

void SettingsWindow::ShowMinutes(MinutesField field, const std::string& text) {
  MinutesEdit(field)->setText(QString::fromStdString(text));
}

void SettingsWindow::ShowCheck(SettingsField field, const Verdict& verdict) {
  ShowVerdict(Check(field), verdict);
}

void SettingsWindow::ShowChecking(SettingsField field) {
  auto* check = form_.Get<TextLabel>(SettingsControlsOf(field).check);
  check->setText(QString::fromUtf8(kCheckingText));
  // The tooltip repeats the last verdict's sentence, which no longer holds while a new check runs.
  check->setToolTip(QString());
  check->SetForeground(FromBgr(kCheckingColour));
  form_.Relayout();
}

std::vector<LayoutRect> SettingsWindow::LayOut(LayoutSize client) {
  const WindowDesign& design = form_.Design();
  // The checks' widths come from the window's width alone; their heights
  // from their wrapped sentences at those widths.
  const std::vector<LayoutRect> plain = LayOutWindow(design, client, DesignForm::kDpi);
  // Indexed by the field's enum value, so each field's value must stay below 4.
  std::vector<int> heights(4, 0);
  for (SettingsField field : SettingsFields()) {
    const size_t c = IndexOf(design, SettingsControlsOf(field).check);
    heights[static_cast<size_t>(field)] = Check(field)->heightForWidth(plain[c].width);
  }
  // With a design height of 300 and 40 extra, a window 320 high grows to 340, while one of 400
  // stays. It is not shrunk again when the sentences get shorter.
  const int needed = design.client.height + SettingsExtraHeight(heights);
  // The design's minimum includes the window frame, Qt's does not.
  setMinimumHeight(design.min_size.height - kFrameHeight + SettingsExtraHeight(heights));
  if (height() < needed) resize(width(), needed);
  // Takes the size afresh, because the resize above may have made `client` out of date.
  return LayOutSettingsWindow(design, {width(), height()}, DesignForm::kDpi, heights);
}

void SettingsWindow::ShowGeneralCheck(const Verdict& verdict) { ShowVerdict(general_, verdict); }

void SettingsWindow::ShowVerdict(QLabel* check, const Verdict& verdict) {
  check->setText(QString::fromStdString(verdict.sentence));
  check->setToolTip(check->text());
  // The colour setter belongs to TextLabel, so `check` has to be one although it is passed as a
  // QLabel.
  qobject_cast<TextLabel*>(check)->SetForeground(FromBgr(CheckColourOf(verdict.state)));
  form_.Relayout();
}

void SettingsWindow::ShowRefusal(const std::string& reason) {
  refusal_->setText(QString::fromStdString(reason));
}

void SettingsWindow::CloseSettings() { done(QDialog::Accepted); }

void SettingsWindow::reject() {
  // Escape and the title bar's close button are Cancel; after OK or Cancel
  // the controller is closed and the dialog only goes.
  RunGuarded([this] { controller_->CancelClick(); });
  // If CancelClick already closed the dialog through CloseSettings, it is hidden by now and must
  // not be finished a second time. If it is still visible, for instance because the controller
  // threw, it closes here.
  if (isVisible()) QDialog::reject();
}

}  // namespace tovane::app
