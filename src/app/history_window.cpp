#include "app/history_window.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>

#include "app/anchors.h"
#include "app/chart_widget.h"
#include "app/colors.h"
#include "app/design_widgets.h"
#include "app/text_label.h"
#include "controller/window_design.h"
#include "controller/window_placement.h"

namespace tovane::app {

namespace {

constexpr HistoryGrouping kGroupings[] = {HistoryGrouping::kDay, HistoryGrouping::kWeek, HistoryGrouping::kMonth};

QString Caption(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

HistoryWindow::HistoryWindow(QWidget* main, IUiServices& ui, TMonitorController& monitor, const CalendarDate& day)
    : QWidget(main) {
  setObjectName(QString::fromLatin1(HistoryWindowDesign().name));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  BuildControls();
  controller_ = std::make_unique<THistoryController>(*this, ui, monitor, day);
  connect(qobject_cast<QPushButton*>(Control("btPrevMonth")), &QPushButton::clicked, this,
          [this] { controller_->PreviousMonthClick(); });
  connect(qobject_cast<QPushButton*>(Control("btNextMonth")), &QPushButton::clicked, this,
          [this] { controller_->NextMonthClick(); });
  connect(qobject_cast<QPushButton*>(Control("btSaveCsv")), &QPushButton::clicked, this, [this] { SaveCsvClick(); });
  for (HistoryGrouping grouping : kGroupings) {
    auto* radio = qobject_cast<QRadioButton*>(Control(HistoryGroupingControl(grouping)));
    connect(radio, &QRadioButton::clicked, this, [this, grouping] { controller_->GroupingClick(grouping); });
  }
  chart_->OnResized([this] { controller_->ChartResized(); });
  // Escape closes it, as it closes the Windows one (a dialog's key).
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  controller_->Open();
}

void HistoryWindow::PlaceBeside(const QWidget* owner) {
  const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect o = owner->frameGeometry();
  // Outer sizes, with the same frame allowance as the storage windows.
  const PlacementRect placed = PlaceBesideOwner(
      {o.x(), o.y(), o.width(), o.height()}, width() + kFrameWidth, height() + kFrameHeight,
      minimumWidth() + kFrameWidth, minimumHeight() + kFrameHeight, {area.x(), area.y(), area.width(), area.height()});
  resize(placed.width - kFrameWidth, placed.height - kFrameHeight);
  move(placed.left, placed.top);
}

HistoryWindow::~HistoryWindow() {
  // The read in flight is cancelled, and the tables no longer followed,
  // before the widgets they would paint go.
  controller_.reset();
}

void HistoryWindow::BuildControls() {
  const WindowDesign& design = HistoryWindowDesign();
  ApplyWindowDesign(this, design);
  auto* anchors = new Anchors(this);
  for (const ControlDesign& d : design.controls) {
    QWidget* w = nullptr;
    switch (d.kind) {
      case ControlKind::kButton:
        w = new QPushButton(Caption(d.caption), this);
        break;
      case ControlKind::kRadio:
        w = new QRadioButton(Caption(d.caption), this);
        break;
      case ControlKind::kChart:
        w = chart_ = new ChartWidget(this);
        break;
      case ControlKind::kTable: {
        formats_ = new QTableWidget(0, static_cast<int>(kHistoryColumnDesigns.size()), this);
        formats_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        formats_->setSelectionBehavior(QAbstractItemView::SelectRows);
        formats_->verticalHeader()->hide();
        formats_->verticalHeader()->setDefaultSectionSize(kGridRowHeight + 2);
        for (size_t c = 0; c < kHistoryColumnDesigns.size(); ++c)
          formats_->setColumnWidth(static_cast<int>(c), kHistoryColumnDesigns[c].width);
        formats_->horizontalHeader()->setStretchLastSection(true);
        w = formats_;
        break;
      }
      default: {
        TextLabel* label = MakeLabel(this, d);
        label->setText(Caption(d.caption));
        label->setWordWrap(d.align == TextAlign::kLeftTop);
        w = label;
        break;
      }
    }
    w->setObjectName(QString::fromLatin1(d.name));
    if (!SameFont(d.font, design.font)) w->setFont(PixelFont(d.font));
    if (*d.hint) w->setToolTip(Caption(d.hint));
    anchors->Place(w, RectOf(d.rect), d.anchors);
    controls_.insert(w->objectName(), w);
  }
}

void HistoryWindow::SaveCsvClick() {
  QStringList filters;
  for (const FileFilterDesign& f : kCsvFileFilters)
    filters << QString::fromLatin1(f.name) + " (" + QString::fromLatin1(f.pattern) + ")";
  const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8(kSaveCsvTitle),
                                                    QString::fromStdString(controller_->SuggestedCsvName()),
                                                    filters.join(";;"));
  if (path.isEmpty()) return;
  controller_->SaveCsv(path.toStdString());
}

void HistoryWindow::ShowLabelText(std::string_view label, const std::string& text) {
  auto* l = qobject_cast<TextLabel*>(controls_.value(QString::fromUtf8(label.data(), static_cast<int>(label.size()))));
  if (!l) throw std::out_of_range("no label " + std::string(label));
  l->setText(QString::fromStdString(text));
}

void HistoryWindow::ShowStatusLine(const std::string& text, bool alarm) {
  auto* l = qobject_cast<TextLabel*>(Control("lbHistoryStatus"));
  const ControlDesign& d = DesignOf(HistoryWindowDesign(), "lbHistoryStatus");
  l->SetForeground(FromBgr(alarm ? d.text_colour : kHistoryStatusColour));
  l->setText(QString::fromStdString(text));
  // What the two lines cannot hold is read in full from the tooltip, which
  // as rich text breaks into lines rather than running off the screen.
  l->setToolTip(text.empty() ? QString() : "<qt>" + l->text().toHtmlEscaped() + "</qt>");
}

void HistoryWindow::SetButtonEnabled(std::string_view button, bool enabled) {
  QWidget* w = controls_.value(QString::fromUtf8(button.data(), static_cast<int>(button.size())));
  if (!w) throw std::out_of_range("no button " + std::string(button));
  w->setEnabled(enabled);
}

void HistoryWindow::ShowGrouping(HistoryGrouping grouping) {
  qobject_cast<QRadioButton*>(Control(HistoryGroupingControl(grouping)))->setChecked(true);
}

void HistoryWindow::ShowChart(const HistoryChart& chart) { chart_->SetChart(chart); }

LayoutSize HistoryWindow::ChartSize() const { return {chart_->width(), chart_->height()}; }

void HistoryWindow::ShowFormats(const std::vector<std::vector<std::string>>& rows) {
  formats_->setUpdatesEnabled(false);
  if (!rows.empty()) {
    QStringList headers;
    for (const std::string& h : rows[0]) headers << QString::fromStdString(h);
    formats_->setHorizontalHeaderLabels(headers);
  }
  formats_->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
  for (size_t r = 1; r < rows.size(); ++r) {
    // The last row is the month's total (SummariseFormats ends with it).
    const bool total = r + 1 == rows.size();
    for (size_t c = 0; c < rows[r].size() && c < kHistoryColumnDesigns.size(); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(rows[r][c]));
      item->setTextAlignment(kHistoryColumnDesigns[c].align == ColumnAlign::kRight ? Qt::AlignRight | Qt::AlignVCenter
                                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
      if (total) {
        QFont f = formats_->font();
        f.setBold(true);
        item->setFont(f);
      }
      formats_->setItem(static_cast<int>(r) - 1, static_cast<int>(c), item);
    }
  }
  formats_->setUpdatesEnabled(true);
}

}  // namespace tovane::app
