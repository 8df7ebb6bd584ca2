/*
 * Joins a designed window to its history controller: clicks and chart resizes go to the
 * controller, and the Show methods paint what they are given into controls found by their design
 * names. The form builds the controls before the constructor's body runs; the body then creates
 * the controller on this window, binds the events and opens the controller last. On destruction
 * the controller goes first, while the widgets still exist.
 */
#include "app/history_window.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTableWidget>

#include "app/chart_widget.h"
#include "app/colors.h"
#include "app/design_widgets.h"
#include "app/run_guarded.h"
#include "app/text_label.h"
#include "design/window_placement.h"

namespace tovane::app {

HistoryWindow::HistoryWindow(QWidget* main, IUiServices& ui, TMonitorController& monitor,
                             const CalendarDate& day, const WindowDesign& design)
    : QWidget(main), form_(this, design) {
  // Closing deletes the window, so a plain pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Qt::Window keeps it a top-level window although it has a parent; without the flag it would be
  // drawn inside main.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  controller_ = std::make_unique<THistoryController>(*this, ui, monitor, day);
  form_.OnClick("btPrevMonth", [this] { controller_->PreviousMonthClick(); });
  form_.OnClick("btNextMonth", [this] { controller_->NextMonthClick(); });
  form_.OnClick("btSaveCsv", [this] { SaveCsvClick(); });
  // The grouping is captured by value, since the loop variable is gone by the time a button is
  // clicked.
  for (HistoryGrouping grouping : {HistoryGrouping::kDay, HistoryGrouping::kWeek, HistoryGrouping::kMonth})
    form_.OnClick(HistoryGroupingControl(grouping),
                  [this, grouping] { controller_->GroupingClick(grouping); });
  // The form puts its own callbacks under RunGuarded; this one goes straight to the chart, so it
  // is wrapped here.
  chart_->OnResized(Guarded([this] { controller_->ChartResized(); }));
  // Escape closes it, as it closes the Windows one (a dialog's key).
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  controller_->Open();
}

void HistoryWindow::PlaceBeside(const QWidget* owner) {
  const QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  // With no screen to measure, the window keeps its present size and place.
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect o = owner->frameGeometry();
  // Outer sizes, with the same frame allowance as the storage windows.
  const PlacementRect placed =
      PlaceBesideOwner({o.x(), o.y(), o.width(), o.height()}, width() + kFrameWidth, height() + kFrameHeight,
                       minimumWidth() + kFrameWidth, minimumHeight() + kFrameHeight,
                       {area.x(), area.y(), area.width(), area.height()});
  // The frame allowance added for the placement comes off again, as resize takes the client size:
  // a placed width of 816 gives 800. For a window, move takes the frame's corner, so the position
  // needs no such correction.
  resize(placed.width - kFrameWidth, placed.height - kFrameHeight);
  move(placed.left, placed.top);
}

HistoryWindow::~HistoryWindow() {
  // The read in flight is cancelled, and the tables no longer followed,
  // before the widgets they would paint go.
  controller_.reset();
}

void HistoryWindow::SaveCsvClick() {
  QStringList filters;
  // Each entry has the form "name (pattern)", and the dialog expects two semicolons between
  // entries.
  for (const FileFilterDesign& f : kCsvFileFilters)
    filters << QString::fromLatin1(f.name) + " (" + QString::fromLatin1(f.pattern) + ")";
  const QString path = QFileDialog::getSaveFileName(this, QString::fromUtf8(kSaveCsvTitle),
                                                    QString::fromStdString(controller_->SuggestedCsvName()),
                                                    filters.join(";;"));
  // An empty path means the operator cancelled the dialog, and nothing is saved.
  if (path.isEmpty()) return;
  controller_->SaveCsv(path.toStdString());
}

void HistoryWindow::ShowLabelText(std::string_view label, const std::string& text) {
  form_.Get<TextLabel>(label)->SetText(QString::fromStdString(text));
}

void HistoryWindow::ShowStatusLine(const std::string& text, bool alarm) {
  auto* l = form_.Get<TextLabel>("lbHistoryStatus");
  const ControlDesign& d = DesignOf(form_.Design(), "lbHistoryStatus");
  // The label's designed colour is the alarm one; ordinary text takes kHistoryStatusColour.
  l->SetForeground(FromBgr(alarm ? d.text_colour : kHistoryStatusColour));
  l->setText(QString::fromStdString(text));
  // What the two lines cannot hold is read in full from the tooltip, which
  // as rich text breaks into lines rather than running off the screen.
  l->setToolTip(text.empty() ? QString() : "<qt>" + l->text().toHtmlEscaped() + "</qt>");
}

void HistoryWindow::SetButtonEnabled(std::string_view button, bool enabled) {
  form_.Control(button)->setEnabled(enabled);
}

void HistoryWindow::ShowGrouping(HistoryGrouping grouping) {
  // setChecked does not emit clicked, the signal the form binds, so showing a grouping does not
  // come back as a GroupingClick.
  form_.Get<QRadioButton>(HistoryGroupingControl(grouping))->setChecked(true);
}

void HistoryWindow::ShowChart(const HistoryChart& chart) { chart_->SetChart(chart); }

LayoutSize HistoryWindow::ChartSize() const { return {chart_->width(), chart_->height()}; }

// Row 0 holds the headers, so row r of the input lands in table row r - 1: four input rows fill
// three table rows, the third in bold. Empty input clears the rows and leaves the headers as they
// were.
void HistoryWindow::ShowFormats(const std::vector<std::vector<std::string>>& rows) {
  // Painting is held back until the table is filled, and must be switched on again at the end.
  formats_->setUpdatesEnabled(false);
  if (!rows.empty()) {
    QStringList headers;
    for (const std::string& h : rows[0]) headers << QString::fromStdString(h);
    formats_->setHorizontalHeaderLabels(headers);
  }
  formats_->setRowCount(rows.empty() ? 0 : static_cast<int>(rows.size()) - 1);
  const std::span<const ColumnDesign> columns = DesignOf(form_.Design(), "sgHistoryFormats").columns;
  for (size_t r = 1; r < rows.size(); ++r) {
    // The last row is the month's total (SummariseFormats ends with it).
    const bool total = r + 1 == rows.size();
    // The second bound keeps columns[c] within the design when a row has more cells than there are
    // designed columns.
    for (size_t c = 0; c < rows[r].size() && c < columns.size(); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(rows[r][c]));
      item->setTextAlignment(columns[c].align == ColumnAlign::kRight ? Qt::AlignRight | Qt::AlignVCenter
                                                                     : Qt::AlignLeft | Qt::AlignVCenter);
      if (total) {
        QFont f = formats_->font();
        f.setBold(true);
        item->setFont(f);
      }
      // The table takes ownership of the item and deletes the one it replaces, so filling it again
      // leaks nothing.
      formats_->setItem(static_cast<int>(r) - 1, static_cast<int>(c), item);
    }
  }
  formats_->setUpdatesEnabled(true);
}

}  // namespace tovane::app
