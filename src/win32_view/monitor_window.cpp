#include "win32_view/monitor_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "design/anchor_layout.h"
#include "design/window_design.h"
#include "design/window_placement.h"
#include "orders/cell_rules.h"
#include "win32_view/child_windows.h"
#include "win32_view/history_window.h"
#include "win32_view/label_control.h"
#include "win32_view/settings_window.h"
#include "win32_view/storage_info_window.h"
#include "win32_view/string_grid.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

const WindowDesign& kDesign = MainWindowDesign();
constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// A table's rows as the string grid takes them.
template <size_t N>
std::vector<std::vector<std::string>> GridRows(const std::vector<std::array<std::string, N>>& table) {
  std::vector<std::vector<std::string>> rows;
  rows.reserve(table.size());
  for (const auto& r : table) rows.emplace_back(r.begin(), r.end());
  return rows;
}

// The screens' work areas, the primary one first.
std::vector<PlacementRect> WorkAreas() {
  std::vector<PlacementRect> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        auto* out = reinterpret_cast<std::vector<PlacementRect>*>(data);
        const PlacementRect r{info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
                              info.rcWork.bottom - info.rcWork.top};
        if (info.dwFlags & MONITORINFOF_PRIMARY) {
          out->insert(out->begin(), r);
        } else {
          out->push_back(r);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

char DecimalSeparator() {
  wchar_t buffer[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8) == 2 && buffer[0] < 128) {
    return static_cast<char>(buffer[0]);
  }
  return '.';
}

// AppDir: the working directory at start, with a backslash appended
// unconditionally.
std::string WorkingDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  std::wstring dir(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, dir.data());
  dir.resize(got);
  return Utf8(dir) + "\\";
}

}  // namespace

void MonitorWindow::OnError() {
  if (controller_) controller_->AEException();
}

WindowClass MonitorWindow::Class() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
  // Double clicks: the total counter's designed place opens the history,
  // also where the counter's shorter text leaves the form's background.
  return WindowClass{kMainWindowClass, CS_DBLCLKS, icon};
}

MonitorWindow::MonitorWindow(Win32UiServices& ui, int show)
    : ui_(ui), panel2_height_(DesignOf(kDesign, "Panel2").rect.height) {
  // Created at the design's size on the primary screen's DPI; the stored
  // placement replaces it during start-up.
  const Dpi dpi{DpiOf(nullptr)};
  RECT r{0, 0, dpi(kDesign.client.width), dpi(kDesign.client.height)};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  CreateFor(this, 0, Wide(kDesign.title).c_str(), kStyle, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
            nullptr);
  designed_ = std::make_unique<DesignedWindow>(
      hwnd_, kDesign, [this] { OnError(); }, true);
  designed_->PlacedByWindow(kKeepsClear);
  designed_->PlacedByWindow(kKeptClearOf);
  table_ = StartupOrdersTable();
  Grid("sgOrders").SetRows(GridRows(table_.rows));
  ShowSplitterTotals(SplitterTotals{});
  Layout();

  ControllerOptions options;
  options.app_dir = WorkingDirectory();
  options.decimal_separator = DecimalSeparator();
  controller_ = std::make_unique<TMonitorController>(*this, ui_, options);
  ui_.SetErrorHook([this] { OnError(); });
  main_menu_ = std::make_unique<MainMenu>(hwnd_, MainMenu::For(hwnd_, ui_, *controller_));
  Bind();
  designed_->Guarded([&] { controller_->Start(); });
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
}

MonitorWindow::~MonitorWindow() {
  ui_.SetErrorHook(nullptr);
  StorageInfoWindow::CloseAll();
  ChildWindows::CloseAll();
  controller_.reset();  // runs the shut-down if the window did not
  if (hwnd_) {
    HWND hwnd = hwnd_;
    Detach();
    DestroyWindow(hwnd);
  }
}

void MonitorWindow::Bind() {
  DesignedWindow& d = *designed_;
  // Each behaviour reaches the controller only while it lives: the window's
  // last messages (a focus lost as it goes) may come after it.
  const auto to = [this](auto behaviour) {
    return [this, behaviour] {
      if (controller_) behaviour(*controller_);
    };
  };
  d.OnClick("btRefresh", to([](TMonitorController& c) { c.btRefreshClick(); }));
  d.OnClick("btCreateBreak", to([](TMonitorController& c) { c.btCreateBreakClick(); }));
  d.OnClick("btDeleteBreak", to([](TMonitorController& c) { c.btDeleteBreakClick(); }));
  d.OnNotify("dtOrders", DTN_DATETIMECHANGE, to([this](TMonitorController& c) {
               if (!setting_date_) c.dtOrdersEdited();
             }));
  // The picked day counts when the calendar closes, on Enter, and when the
  // focus leaves the picker (not when it only moved to the picker's own
  // calendar, which closes up with DTN_CLOSEUP).
  const auto committed = to([](TMonitorController& c) { c.dtOrdersCommitted(); });
  d.OnNotify("dtOrders", DTN_CLOSEUP, committed);
  d.OnKeyDown("dtOrders", VK_RETURN, committed);
  d.OnFocusLost("dtOrders", committed);
  for (const char key : {TMonitorController::kKeyEscape, TMonitorController::kKeyEnter}) {
    d.OnChar("edBreakName", static_cast<unsigned char>(key),
             to([key](TMonitorController& c) { c.edBreakNameKeyPress(key); }));
  }
  d.BindGrid(
      "sgOrders", [this](const StringGrid::CellContext& cell) { PaintOrdersCell(cell); },
      to([](TMonitorController& c) { c.TestAndSelected(); }),
      [this](int row) {
        if (controller_) controller_->sgOrdersDblClick(row);
      });
  d.BindSplitter(
      "Splitter", [this] { drag_start_height_ = panel2_height_; }, [this](int dy) { DragSplitter(dy); });
  // A double click on the day's total opens the history of its month.
  d.OnDoubleClick("lbTotalCount", to([](TMonitorController& c) { c.lbTotalCountDblClick(); }));
  d.OnClick("URL", [this] { OpenPublisherLink(); });
  // A red lamp's click opens the settings at its field.
  for (const MonitorLampDesign& lamp : kMonitorLamps) {
    d.OnClick(lamp.control, to([monitor = lamp.monitor](TMonitorController& c) { c.LampClicked(monitor); }));
  }
}

void MonitorWindow::DragSplitter(int dy_pixels) {
  // Panel2 grows as the bar goes up; both sides keep some room.
  const Dpi& dpi = designed_->Scale();
  const int column = dpi.Unscale(designed_->Rects()[IndexOf(kDesign, "Panel1")].height);
  panel2_height_ = DraggedPanelHeight(drag_start_height_, dpi.Unscale(dy_pixels), column,
                                      DesignOf(kDesign, "Splitter").rect.height);
  Layout();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void MonitorWindow::Layout() {
  if (!designed_) return;
  designed_->SetDockedHeight("Panel2", panel2_height_);
  designed_->LayOut();

  // The status line's selected count, right-aligned and sized to its text:
  // its right edge keeps the distance its caption gave it at its designed
  // place; it grows leftwards, and the selected sort beside it gives way
  // rather than be covered.
  const Dpi& dpi = designed_->Scale();
  RECT c;
  GetClientRect(hwnd_, &c);
  const int client_width = c.right;
  const ControlDesign& count = DesignOf(kDesign, kKeptClearOf);
  const HFONT count_font = designed_->Font(count.font);
  const SIZE designed = MeasureText(count_font, Wide(count.caption));
  const int right_margin = dpi(kDesign.client.width - count.rect.x) - designed.cx;
  const SIZE now = MeasureText(count_font, WindowText(Control(kKeptClearOf)));
  const int y = designed_->Rects()[IndexOf(kDesign, kKeptClearOf)].y;
  const LayoutRect count_rect = GrowLeft(right_margin, client_width, y, now.cx, now.cy);
  DesignedWindow::PlaceControl(Control(kKeptClearOf), count_rect);
  const ControlDesign& sort = DesignOf(kDesign, kKeepsClear);
  const SIZE sort_size = MeasureText(designed_->Font(sort.font), WindowText(Control(kKeepsClear)));
  DesignedWindow::PlaceControl(Control(kKeepsClear), {KeepClearLeft(dpi(kDesign.client.width - sort.rect.x),
                                                                    client_width, sort_size.cx, count_rect.x),
                                                      y, sort_size.cx, sort_size.cy});
}

// --- Orders grid painting ------------------------------------------------------

void MonitorWindow::PaintOrdersCell(const StringGrid::CellContext& c) {
  if (c.row >= table_.RowCount()) return;
  const CellPaint cell = OrdersCellRule(table_, c.col, c.row);
  if (cell.paint) {
    RECT r = c.rect;
    if (cell.widen_to_column0) {
      const RECT first = Grid("sgOrders").CellRect(0, c.row);
      r.left = first.left;
      r.top = first.top;
    }
    const COLORREF background =
        cell.colours == CellColours::kGrid ? c.background : BackgroundOf(cell.colours);
    const COLORREF text_colour = cell.colours == CellColours::kGrid ? c.text : TextColourOf(cell.colours);
    SelectObject(c.dc, cell.bold ? c.bold_font : c.font);
    const std::wstring text = Wide(cell.text);
    SIZE size{};
    GetTextExtentPoint32W(c.dc, text.c_str(), static_cast<int>(text.size()), &size);
    const TextOffset at = CellTextOffset(r.right - r.left, r.bottom - r.top, size.cx, size.cy, cell.align);
    FillSolid(c.dc, r, background);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, text_colour);
    ExtTextOutW(c.dc, r.left + at.x, r.top + at.y, ETO_CLIPPED, &r, text.c_str(),
                static_cast<UINT>(text.size()), nullptr);
  }
  if (cell.run_selection_check && controller_) controller_->TestAndSelected();
}

// --- Events --------------------------------------------------------------------

LRESULT MonitorWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (LRESULT result = 0; main_menu_ && main_menu_->Handle(msg, wparam, lparam, result)) return result;
  if (LRESULT result = 0; designed_ && designed_->Handle(msg, wparam, lparam, result)) return result;
  switch (msg) {
    case WM_SIZE:
      Layout();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDBLCLK: {
      const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (InTotalCounterTarget(at)) controller_->lbTotalCountDblClick();
      return 0;
    }
    case WM_TIMER:
      if (wparam == kNoticeTimer) {
        HideNotice();
        return 0;
      }
      break;
    case WM_CLOSE:
      HideNotice();
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      // The session is about to end: the report and Config.ini are saved now,
      // in case the end leaves no time for the close that WM_ENDSESSION asks.
      controller_->SaveSession();
      return TRUE;
    case WM_ENDSESSION:
      // Windows is ending: the same shut-down as a close (report, watchers,
      // Config.ini); the process may be ended as soon as this returns.
      if (wparam) Close();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

void MonitorWindow::OpenPublisherLink() {
  // The result is ignored: a missing browser is no business of the monitor.
  ShellExecuteW(hwnd_, L"open", Wide(kPublisherUrl).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MonitorWindow::Close() {
  if (closed_) return;
  closed_ = true;
  // Storage info windows go with the program; their listings stop. The
  // secondary windows (the history, the alerts, the settings...) go before
  // the controller whose tables and alerts they follow.
  StorageInfoWindow::CloseAll();
  ChildWindows::CloseAll();
  designed_->Guarded([&] { controller_->Shutdown(); });
  DestroyWindow(hwnd_);
}

// --- IMonitorView ----------------------------------------------------------------

void MonitorWindow::ShowPrinterState(const PrinterStatePanel& panel) {
  SetLabelText(Control("lbCurrentSurface"), Wide(panel.surface));
  SetLabelText(Control("lbCurrentChanellEST"), Wide(panel.channel_est));
  SetLabelText(Control("lbMasterChanellEST"), Wide(panel.master_est));
  SetLabelText(Control("lbCurrentEmulseNumber"), Wide(panel.emulse_number));
  SetLabelText(Control("lbCurrentWidthRoll"), Wide(panel.width_roll));
  SetLabelBackground(Control("lbCurrentRemainLenght"), panel.remain_length_colour);
  SetLabelText(Control("lbCurrentRemainLenght"), Wide(panel.remain_length));
  SetLabelText(Control("lbCurrentPaperChannel"), Wide(panel.paper_channel));
  Layout();
}

void MonitorWindow::ShowLamp(MonitorKind monitor, uint8_t state) {
  ShowLampState(Control(LampControl(monitor)), state);
}

void MonitorWindow::ShowLampHint(MonitorKind monitor, const std::string& hint) {
  SetLampHint(Control(LampControl(monitor)), designed_->Tooltips(), hwnd_, Wide(hint));
}

void MonitorWindow::OpenSettings(SettingsField field) {
  SettingsWindow::OpenFor(hwnd_, ui_, *controller_);
  SettingsWindow::FocusField(field);
}

bool MonitorWindow::OpenFolder(const std::string& folder) {
  // ShellExecuteW's result is a number above 32 on success.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(hwnd_, L"open", Wide(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

void MonitorWindow::ShowNotice(const std::string& text) {
  // A balloon over the status line: it says its word and goes by itself
  // after ten seconds, with nothing to dismiss.
  if (!notice_) {
    notice_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!notice_) return;
    TOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = hwnd_;
    ti.uId = kNoticeTool;
    ti.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(notice_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(notice_, TTM_SETMAXTIPWIDTH, 0, designed_->Scale()(kDesign.client.width + 60));
  }
  notice_text_ = Wide(text);
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = hwnd_;
  ti.uId = kNoticeTool;
  ti.lpszText = notice_text_.data();
  SendMessageW(notice_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  // The tooltip keeps its text: the window text makes it readable from
  // outside, as the lamps' hints are.
  SetWindowTextW(notice_, notice_text_.c_str());
  RECT at{};
  GetWindowRect(Control("lbTotalCount"), &at);
  SendMessageW(notice_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.left, at.top));
  SendMessageW(notice_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  SetTimer(hwnd_, kNoticeTimer, 10000, nullptr);
}

void MonitorWindow::HideNotice() {
  KillTimer(hwnd_, kNoticeTimer);
  if (!notice_) return;
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = hwnd_;
  ti.uId = kNoticeTool;
  SendMessageW(notice_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
}

bool MonitorWindow::InTotalCounterTarget(POINT client) const {
  // The counter is sized to its text, which for a quiet day is " 0 ": the
  // place it was designed with (room for five digits) is what the operator
  // aims at, whatever the day's total.
  RECT now{};
  GetWindowRect(Control("lbTotalCount"), &now);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&now), 2);
  const ControlDesign& d = DesignOf(kDesign, "lbTotalCount");
  const SIZE designed = MeasureText(designed_->Font(d.font), Wide(d.caption));
  RECT target{now.left, now.top, std::max<LONG>(now.right, now.left + designed.cx),
              std::max<LONG>(now.bottom, now.top + designed.cy)};
  return PtInRect(&target, client) != 0;
}

void MonitorWindow::OpenHistory(const CalendarDate& day) {
  HistoryWindow::OpenFor(hwnd_, ui_, *controller_, day);
}

void MonitorWindow::ShowOrdersTable(const OrdersTable& table) {
  table_ = table;
  Grid("sgOrders").SetRows(GridRows(table_.rows));
}

void MonitorWindow::SetCurrentRow(int row) { Grid("sgOrders").SetCurrentRow(row); }

void MonitorWindow::ScrollToRow(int top_row) { Grid("sgOrders").ScrollToRow(top_row); }

void MonitorWindow::RepaintOrdersNow() { Grid("sgOrders").RepaintNow(); }

int MonitorWindow::VisibleRows() const { return Grid("sgOrders").VisibleRows(); }

int MonitorWindow::CurrentRow() const { return Grid("sgOrders").CurrentRow(); }

int MonitorWindow::TopRow() const { return Grid("sgOrders").TopRow(); }

GridSelection MonitorWindow::Selection() const {
  const StringGrid& grid = Grid("sgOrders");
  return GridSelection{grid.SelectionTop(), grid.SelectionBottom()};
}

void MonitorWindow::ShowLabelText(std::string_view label, const std::string& text) {
  // The design names every label; the controller's tests check the names it uses.
  SetLabelText(Control(label), Wide(text));
  Layout();
}

void MonitorWindow::ShowSelectedCount(const SelectedCount& count) {
  SetLabelText(Control(kKeepsClear), Wide(count.sort_label));
  EnableWindow(Control("btCreateBreak"), count.split_enabled);
  EnableWindow(Control("btDeleteBreak"), count.delete_enabled);
  SetLabelText(Control(kKeptClearOf), Wide(count.count_label));
  Layout();
}

void MonitorWindow::ShowSplitterTotals(const SplitterTotals& totals) {
  SetLabelText(Control("lbSelectedSplitter"), Wide(totals.group_name));
  Grid("sgTotals").SetRows(GridRows(TotalsGridRows(totals)));
}

std::string MonitorWindow::BreakName() const { return Utf8(WindowText(Control("edBreakName"))); }

void MonitorWindow::SetBreakName(const std::string& name) {
  SetWindowTextW(Control("edBreakName"), Wide(name).c_str());
}

CalendarDate MonitorWindow::PickedDate() const {
  SYSTEMTIME st{};
  if (DateTime_GetSystemtime(Control("dtOrders"), &st) != GDT_VALID) return CalendarDate{};
  return CalendarDate{st.wYear, st.wMonth, st.wDay};
}

void MonitorWindow::SetPickedDate(const CalendarDate& date) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(date.year);
  st.wMonth = static_cast<WORD>(date.month);
  st.wDay = static_cast<WORD>(date.day);
  setting_date_ = true;
  DateTime_SetSystemtime(Control("dtOrders"), GDT_VALID, &st);
  setting_date_ = false;
}

void MonitorWindow::SetDatePickerEnabled(bool enabled) {
  // Disabling a focused picker sends the focus nowhere; the operator who was
  // stepping through days keeps his place in it once the day's table has
  // arrived, as in the Linux window.
  const HWND picker = Control("dtOrders");
  if (!enabled && IsWindowEnabled(picker)) {
    const HWND focus = GetFocus();
    picker_had_focus_ = focus != nullptr && (focus == picker || IsChild(picker, focus));
  }
  EnableWindow(picker, enabled);
  if (enabled && picker_had_focus_) {
    picker_had_focus_ = false;
    SetFocus(picker);
  }
}

void MonitorWindow::ReadLayout(Settings& settings) const {
  // The outer geometry of the window as it is when not minimised: a window
  // closed while minimised comes back where it was.
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  RECT r{};
  if (IsIconic(hwnd_) && GetWindowPlacement(hwnd_, &wp)) {
    r = wp.rcNormalPosition;
  } else {
    GetWindowRect(hwnd_, &r);
  }
  settings.left = r.left;
  settings.top = r.top;
  settings.width = r.right - r.left;
  settings.height = r.bottom - r.top;
  // Sizes inside the window in the design's pixels, so they mean the same on
  // a screen of another DPI.
  settings.splitter = panel2_height_;
  const StringGrid& orders = Grid("sgOrders");
  const StringGrid& totals = Grid("sgTotals");
  for (int i = 0; i < kOrdersColumns; ++i)
    settings.col_widths[static_cast<size_t>(i)] = orders.ColumnWidth(i);
  for (int i = 0; i < kTotalsColumns; ++i)
    settings.total_col_widths[static_cast<size_t>(i)] = totals.ColumnWidth(i);
}

void MonitorWindow::ApplyLayout(const Settings& settings) {
  const PlacementRect stored{settings.left, settings.top, settings.width, settings.height};
  const Dpi& scale = designed_->Scale();
  const PlacementRect fitted =
      FitWindowPlacement(stored, scale(kDesign.min_size.width), scale(kDesign.min_size.height), WorkAreas());
  SetWindowPos(hwnd_, nullptr, fitted.left, fitted.top, fitted.width, fitted.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The window may now be on a screen of another DPI.
  if (const int dpi = DpiOf(hwnd_); dpi != scale.dpi) designed_->SetDpi(dpi);
  panel2_height_ = std::max(0, settings.splitter);
  StringGrid& orders = Grid("sgOrders");
  StringGrid& totals = Grid("sgTotals");
  for (int i = 0; i < kOrdersColumns; ++i)
    orders.SetColumnWidth(i, settings.col_widths[static_cast<size_t>(i)]);
  for (int i = 0; i < kTotalsColumns; ++i)
    totals.SetColumnWidth(i, settings.total_col_widths[static_cast<size_t>(i)]);
  Layout();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void MonitorWindow::OpenStorageInfo(int sort, const OrdersContext& ctx) {
  StorageInfoWindow::Open(
      ui_,
      [this] {
        if (controller_) controller_->AEException();
      },
      hwnd_, sort, ctx);
}

void MonitorWindow::RepaintAll() {
  // From inside a paint only schedule it; otherwise paint now.
  const bool painting = Grid("sgOrders").Painting() || Grid("sgTotals").Painting();
  if (painting) {
    InvalidateRect(hwnd_, nullptr, FALSE);
  } else {
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

}  // namespace tovane::win32
