#include "win32_view/history_window.h"

// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <utility>

#include "design/window_design.h"
#include "orders/cell_rules.h"
#include "win32_view/chart_control.h"
#include "win32_view/label_control.h"
#include "win32_view/string_grid.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

constexpr HistoryGrouping kGroupings[] = {HistoryGrouping::kDay, HistoryGrouping::kWeek,
                                          HistoryGrouping::kMonth};

// The save dialog's filter: each kind of file as "name (pattern)" and its
// pattern, each ended by a null, the list by a second one.
std::wstring CsvFilter() {
  std::wstring filter;
  for (const FileFilterDesign& f : kCsvFileFilters) {
    filter += Wide(f.name) + L" (" + Wide(f.pattern) + L")" + L'\0' + Wide(f.pattern) + L'\0';
  }
  return filter + L'\0';
}

}  // namespace

WindowClass HistoryWindow::Class() { return ClassNamed(kHistoryClass); }

void HistoryWindow::OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller,
                            const CalendarDate& day) {
  // It follows the tables the main window builds while it lives.
  Open(
      owner, HistoryWindowDesign(),
      [&](IHistoryView& view) { return std::make_unique<THistoryController>(view, ui, controller, day); },
      [&controller] { controller.AEException(); });
}

void HistoryWindow::Open(HWND owner, const WindowDesign& design, const ControllerFactory& make,
                         std::function<void()> on_error) {
  if (BringForward()) return;
  // Beside the main window, as a storage window opens, on its screen.
  HistoryWindow* self =
      Create(new HistoryWindow(design, std::move(on_error)), owner, design, Placement::kBesideOwner);
  if (!self) return;
  // The status line's whole text, when its two lines cannot hold it.
  AddTooltip(self->designed_->Tooltips(), self->hwnd_, self->designed_->Control("lbHistoryStatus"), L"");
  self->Bind();
  self->controller_ = make(*self);
  self->controller_->Open();
  ShowWindow(self->hwnd_, SW_SHOWNORMAL);
}

void HistoryWindow::Bind() {
  DesignedWindow& d = *designed_;
  const auto call = [this](void (THistoryController::*click)()) {
    return [this, click] {
      if (controller_) (controller_.get()->*click)();
    };
  };
  d.OnClick("btPrevMonth", call(&THistoryController::PreviousMonthClick));
  d.OnClick("btNextMonth", call(&THistoryController::NextMonthClick));
  d.OnClick("btSaveCsv", [this] { SaveCsvClick(); });
  for (const HistoryGrouping grouping : kGroupings) {
    d.OnClick(HistoryGroupingControl(grouping), [this, grouping] {
      if (controller_) controller_->GroupingClick(grouping);
    });
  }
  d.BindChartResized("pbChart", call(&THistoryController::ChartResized));
  d.BindGrid("sgHistoryFormats", [this](const StringGrid::CellContext& c) { PaintFormatsCell(c); });
}

void HistoryWindow::PaintFormatsCell(const StringGrid::CellContext& c) {
  const StringGrid& formats = designed_->Grid("sgHistoryFormats");
  const auto& rows = formats.Rows();
  if (c.row < 1 || c.row >= formats.RowCount()) return;
  const std::string& cell = rows[static_cast<size_t>(c.row)][static_cast<size_t>(c.col)];
  // The last row is the month's total (SummariseFormats ends with it).
  SelectObject(c.dc, c.row + 1 == formats.RowCount() ? c.bold_font : c.font);
  const std::wstring text = Wide(cell);
  SIZE size{};
  GetTextExtentPoint32W(c.dc, text.c_str(), static_cast<int>(text.size()), &size);
  const std::span<const ColumnDesign> columns = DesignOf(design_, "sgHistoryFormats").columns;
  const TextOffset at = CellTextOffset(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, size.cx,
                                       size.cy, AlignOf(columns[static_cast<size_t>(c.col)].align));
  ExtTextOutW(c.dc, c.rect.left + at.x, c.rect.top + at.y, ETO_CLIPPED, &c.rect, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}

void HistoryWindow::SaveCsvClick() {
  if (!controller_) return;
  std::wstring file = Wide(controller_->SuggestedCsvName());
  file.resize(32768, L'\0');  // the longest path the system takes
  const std::wstring filter = CsvFilter();
  const std::wstring title = Wide(kSaveCsvTitle);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.c_str();
  // The first kind's extension is added to a name typed without one.
  const std::wstring extension = Wide(kCsvFileFilters.front().pattern).substr(2);
  ofn.lpstrDefExt = extension.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Cancelled, or no dialog: nothing is written and nothing is said.
  if (!GetSaveFileNameW(&ofn)) return;
  // The dialog runs its own message loop: the window may have closed under it.
  if (open_ != this || !controller_) return;
  // The controller says on the status line what became of it.
  controller_->SaveCsv(Utf8(file.c_str()));
}

void HistoryWindow::OnDestroy() {
  // No table is followed and no read's result arrives from here on.
  controller_.reset();
}

// --- IHistoryView ----------------------------------------------------------------

void HistoryWindow::ShowLabelText(std::string_view label, const std::string& text) {
  SetLabelText(designed_->Control(label), Wide(text));
}

void HistoryWindow::ShowStatusLine(const std::string& text, bool alarm) {
  const HWND status = designed_->Control("lbHistoryStatus");
  SetLabelColour(status, alarm ? DesignOf(design_, "lbHistoryStatus").text_colour : kHistoryStatusColour);
  SetLabelText(status, Wide(text));
  SetTooltipText(designed_->Tooltips(), hwnd_, status, Wide(text));
}

void HistoryWindow::SetButtonEnabled(std::string_view button, bool enabled) {
  EnableWindow(designed_->Control(button), enabled);
}

void HistoryWindow::ShowGrouping(HistoryGrouping grouping) {
  for (const HistoryGrouping g : kGroupings) {
    SendMessageW(designed_->Control(HistoryGroupingControl(g)), BM_SETCHECK,
                 g == grouping ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void HistoryWindow::ShowChart(const HistoryChart& chart) { designed_->Chart("pbChart").SetChart(chart); }

LayoutSize HistoryWindow::ChartSize() const {
  const SIZE size = designed_->Chart("pbChart").DesignSize();
  return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void HistoryWindow::ShowFormats(const std::vector<std::vector<std::string>>& rows) {
  designed_->Grid("sgHistoryFormats").SetRows(rows);
}

}  // namespace tovane::win32
