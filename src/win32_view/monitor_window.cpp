#include "win32_view/monitor_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <vector>

#include "design/anchor_layout.h"
#include "design/window_design.h"
#include "design/window_placement.h"
#include "orders/cell_rules.h"
#include "win32_view/design_fonts.h"
#include "win32_view/history_window.h"
#include "win32_view/label_control.h"
#include "win32_view/settings_window.h"
#include "win32_view/splitter_bar.h"
#include "win32_view/storage_info_window.h"
#include "win32_view/string_grid.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

// The window's design: colours as COLORREF (the same $00BBGGRR layout), the
// client area and the least outer size at 96 dpi.
const WindowDesign& kDesign = MainWindowDesign();
const COLORREF kFormColour = kDesign.colour;
constexpr COLORREF kClSilver = kDesignSilver;
const int kClientWidth = kDesign.client.width;
const int kClientHeight = kDesign.client.height;
const int kMinWidth = kDesign.min_size.width;
const int kMinHeight = kDesign.min_size.height;
const int kSplitterHeight = DesignOf(kDesign, "Splitter").rect.height;
constexpr int kSplitterMinPanel = 30;  // the least room the splitter leaves either side
constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 1, 1, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

// Moves and sizes a control to its place in the layout. The control is drawn
// anew there: without SWP_NOCOPYBITS the system copies what the control
// showed at its old place into the new one and repaints only what was
// uncovered; while the window grows, the old place in a freshly enlarged
// window surface holds nothing yet (Wine), so the buttons and labels anchored
// to the bottom and right came out as blank boxes, scraps of text or pieces of
// their neighbours.
void Place(HWND control, int x, int y, int w, int h) {
  RECT now;
  GetWindowRect(control, &now);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&now), 2);
  if (now.left == x && now.top == y && now.right - now.left == w && now.bottom - now.top == h) return;
  SetWindowPos(control, nullptr, x, y, std::max(0, w), std::max(0, h),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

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

template <class F>
void MonitorWindow::Guarded(F&& f) {
  try {
    f();
  } catch (...) {
    try {
      OnError();
    } catch (...) {
    }
  }
}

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

MonitorWindow::MonitorWindow(Win32UiServices& ui, int show) : ui_(ui) {
  // Created at the design's size on the primary screen's DPI; the stored
  // placement replaces it during start-up.
  dpi_.dpi = DpiOf(nullptr);
  RECT r{0, 0, dpi_(kClientWidth), dpi_(kClientHeight)};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  CreateFor(this, 0, Wide(kDesign.title).c_str(), kStyle, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
            nullptr);
  dpi_.dpi = DpiOf(hwnd_);
  fonts_ = std::make_unique<DesignFonts>(dpi_.dpi);
  CreateControls();
  ApplyFonts();
  Layout();

  ControllerOptions options;
  options.app_dir = WorkingDirectory();
  options.decimal_separator = DecimalSeparator();
  controller_ = std::make_unique<TMonitorController>(*this, ui_, options);
  ui_.SetErrorHook([this] {
    if (controller_) controller_->AEException();
  });
  main_menu_ = std::make_unique<MainMenu>(hwnd_, MainMenu::For(hwnd_, ui_, *controller_));
  Guarded([&] { controller_->Start(); });
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
}

MonitorWindow::~MonitorWindow() {
  ui_.SetErrorHook(nullptr);
  StorageInfoWindow::CloseAll();
  SettingsWindow::CloseAll();
  HistoryWindow::CloseAll();
  controller_.reset();  // runs the shut-down if the window did not
  if (hwnd_) {
    HWND hwnd = hwnd_;
    Detach();
    DestroyWindow(hwnd);
  }
}

// --- Controls ------------------------------------------------------------------

namespace {

// The first id of the labels that only the design names.
constexpr int kIdDesignedLabels = 400;

}  // namespace

HWND MonitorWindow::ByName(std::string_view name) const {
  const std::pair<const char*, HWND> named[] = {
      {"lbCurrentWidthRoll", lbCurrentWidthRoll},
      {"lbCurrentSurface", lbCurrentSurface},
      {"shpOrderMonitor", shpOrderMonitor},
      {"shpStorageMonitor", shpStorageMonitor},
      {"shpStateMonitor", shpStateMonitor},
      {"Label1", Label1},
      {"lbCurrentPaperChannel", lbCurrentPaperChannel},
      {"Label2", Label2},
      {"lbCurrentEmulseNumber", lbCurrentEmulseNumber},
      {"Label3", Label3},
      {"lbCurrentRemainLenght", lbCurrentRemainLenght},
      {"Label4", Label4},
      {"lbMasterChanellEST", lbMasterChanellEST},
      {"Label7", Label7},
      {"lbCurrentChanellEST", lbCurrentChanellEST},
      {"dtOrders", dtOrders},
      {"btRefresh", btRefresh},
      {"sgOrders", sgOrders},
      {"lbSelectedSplitter", lbSelectedSplitter},
      {"sgTotals", sgTotals},
      {"edBreakName", edBreakName},
      {"btCreateBreak", btCreateBreak},
      {"btDeleteBreak", btDeleteBreak},
      {"lbTotalCount", lbTotalCount},
      {"URL", URL},
      {"lbSelectedSort", lbSelectedSort},
      {"lbSelectedCount", lbSelectedCount},
      {"Splitter", splitter_bar_},
  };
  for (const auto& [n, hwnd] : named) {
    if (name == n) return hwnd;
  }
  for (const auto& [n, hwnd] : designed_labels_) {
    if (name == n) return hwnd;
  }
  return nullptr;
}

void MonitorWindow::CreateControls() {
  const auto label = [&](int id, const char* name) {
    const ControlDesign& d = DesignOf(kDesign, name);
    return CreateLabel(hwnd_, id, Wide(d.caption), DesignLabelStyle(kDesign, d, nullptr));
  };
  const auto button = [&](int id, const char* name) {
    const ControlDesign& d = DesignOf(kDesign, name);
    return Child(hwnd_, L"BUTTON", Wide(d.caption).c_str(),
                 WS_TABSTOP | BS_PUSHBUTTON | (d.enabled ? 0 : WS_DISABLED), id);
  };
  const auto lamp = [&](int id, const char* name) {
    return CreateLamp(hwnd_, id, Wide(DesignOf(kDesign, name).hint));
  };

  // Printer state panel (Panel3).
  lbCurrentWidthRoll = label(kIdWidthRoll, "lbCurrentWidthRoll");
  lbCurrentSurface = label(kIdSurface, "lbCurrentSurface");
  shpOrderMonitor = lamp(kIdOrderLamp, "shpOrderMonitor");
  shpStorageMonitor = lamp(kIdStorageLamp, "shpStorageMonitor");
  shpStateMonitor = lamp(kIdStateLamp, "shpStateMonitor");
  Label1 = label(kIdLabel1, "Label1");
  lbCurrentPaperChannel = label(kIdPaperChannel, "lbCurrentPaperChannel");
  Label2 = label(kIdLabel2, "Label2");
  lbCurrentEmulseNumber = label(kIdEmulseNumber, "lbCurrentEmulseNumber");
  Label3 = label(kIdLabel3, "Label3");
  lbCurrentRemainLenght = label(kIdRemainLength, "lbCurrentRemainLenght");
  Label4 = label(kIdLabel4, "Label4");
  lbMasterChanellEST = label(kIdMasterEst, "lbMasterChanellEST");
  Label7 = label(kIdLabel7, "Label7");
  lbCurrentChanellEST = label(kIdChannelEst, "lbCurrentChanellEST");

  // Orders area (Panel1): Panel4's picker and button, the grid, the splitter
  // bar and Panel2 with the group totals and the splitter controls.
  dtOrders = Child(hwnd_, DATETIMEPICK_CLASSW, L"", WS_TABSTOP | DTS_SHORTDATEFORMAT, kIdDatePicker);
  SetWindowSubclass(dtOrders, &MonitorWindow::PickerProc, 1, reinterpret_cast<DWORD_PTR>(this));
  btRefresh = button(kIdRefresh, "btRefresh");

  StringGrid::Callbacks orders;
  orders.paint_cell = [this](const StringGrid::CellContext& c) { PaintOrdersCell(&c); };
  orders.selection_changed = [this] {
    if (controller_) controller_->TestAndSelected();
  };
  orders.double_click = [this](int row) {
    if (controller_) controller_->sgOrdersDblClick(row);
  };
  orders.on_error = [this] {
    if (controller_) controller_->AEException();
  };
  sgOrders =
      StringGrid::Create(hwnd_, kIdOrdersGrid, kOrdersColumns, nullptr, nullptr, nullptr, std::move(orders));
  StringGrid::From(sgOrders)->SetRows(GridRows(StartupOrdersTable().rows));
  table_ = StartupOrdersTable();
  for (int i = 0; i < kOrdersColumns; ++i) {
    StringGrid::From(sgOrders)->SetColumnWidth(i, kOrdersColumnDesigns[static_cast<size_t>(i)].width);
  }

  SplitterBar::Callbacks bar;
  bar.drag_started = [this] { drag_start_height_ = panel2_height_; };
  bar.dragged = [this](int dy_pixels) { DragSplitter(dy_pixels); };
  bar.on_error = [this] {
    if (controller_) controller_->AEException();
  };
  splitter_bar_ = SplitterBar::Create(hwnd_, kIdSplitterBar, kClSilver, std::move(bar));

  lbSelectedSplitter = label(kIdSelectedSplitter, "lbSelectedSplitter");
  StringGrid::Callbacks totals;
  // Its own hook: the orders grid's callbacks were moved into that grid.
  totals.on_error = [this] {
    if (controller_) controller_->AEException();
  };
  sgTotals =
      StringGrid::Create(hwnd_, kIdTotalsGrid, kTotalsColumns, nullptr, nullptr, nullptr, std::move(totals));
  ShowSplitterTotals(SplitterTotals{});
  StringGrid::From(sgTotals)->HideSelectionUntilPicked();
  for (int i = 0; i < kTotalsColumns; ++i) {
    StringGrid::From(sgTotals)->SetColumnWidth(i, kTotalsColumnDesigns[static_cast<size_t>(i)].width);
  }

  edBreakName = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", Wide(DesignOf(kDesign, "edBreakName").caption).c_str(),
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 1, 1, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdBreakName)), GetModuleHandleW(nullptr), nullptr);
  SetWindowSubclass(edBreakName, &MonitorWindow::NameBoxProc, 1, reinterpret_cast<DWORD_PTR>(this));
  btCreateBreak = button(kIdCreateBreak, "btCreateBreak");
  btDeleteBreak = button(kIdDeleteBreak, "btDeleteBreak");

  // Status line.
  {
    // A double click on the day's total opens the history of its month.
    const ControlDesign& d = DesignOf(kDesign, "lbTotalCount");
    LabelStyle total = DesignLabelStyle(kDesign, d, nullptr);
    total.on_double_click = [this] {
      Guarded([this] {
        if (controller_) controller_->lbTotalCountDblClick();
      });
    };
    lbTotalCount = CreateLabel(hwnd_, kIdTotalCount, Wide(d.caption), std::move(total));
  }
  {
    const ControlDesign& d = DesignOf(kDesign, "URL");
    LabelStyle link = DesignLabelStyle(kDesign, d, nullptr);
    link.on_click = [this] { Guarded([this] { OpenPublisherLink(); }); };
    URL = CreateLabel(hwnd_, kIdUrl, Wide(d.caption), std::move(link));
  }
  lbSelectedSort = label(kIdSelectedSort, kKeepsClear);
  lbSelectedCount = label(kIdSelectedCount, kKeptClearOf);

  // Any further label of the design.
  for (const ControlDesign& d : kDesign.controls) {
    if (d.kind != ControlKind::kLabel || ByName(d.name)) continue;
    designed_labels_.emplace_back(
        d.name, label(kIdDesignedLabels + static_cast<int>(designed_labels_.size()), d.name));
  }

  tooltips_ = CreateTooltips(hwnd_);
  for (const ControlDesign& d : kDesign.controls) {
    if (*d.hint == '\0') continue;
    if (const HWND control = ByName(d.name)) AddTooltip(tooltips_, hwnd_, control, Wide(d.hint));
  }
}

void MonitorWindow::ApplyFonts() {
  DesignFonts& f = *fonts_;
  for (const ControlDesign& d : kDesign.controls) {
    const HWND control = ByName(d.name);
    if (!control) continue;
    switch (d.kind) {
      case ControlKind::kLabel:
      case ControlKind::kLink:
        SetLabelFont(control, f.For(d.font));
        break;
      case ControlKind::kDatePicker:
      case ControlKind::kButton:
      case ControlKind::kEdit:
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(f.For(d.font)), TRUE);
        break;
      case ControlKind::kOrdersGrid:
      case ControlKind::kTotalsGrid: {
        DesignFont bold = d.font;
        bold.bold = true;
        StringGrid::From(control)->SetFonts(f.For(d.font), f.For(bold), f.For(kGridHeaderFont));
        StringGrid::From(control)->SetDpi(dpi_.dpi);
        break;
      }
      default:
        break;
    }
  }
  SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(f.For(kDesign.font)), TRUE);
}

// --- Layout --------------------------------------------------------------------
//
// Every place is the core's arithmetic on the design, scaled to the DPI; the
// view measures only the labels sized to their text.

std::vector<LayoutRect> MonitorWindow::Rects() const {
  RECT c;
  GetClientRect(hwnd_, &c);
  const DockedHeight panel2{"Panel2", panel2_height_};
  return LayOutWindow(kDesign, {static_cast<int>(c.right), static_cast<int>(c.bottom)}, dpi_.dpi,
                      {&panel2, 1});
}

void MonitorWindow::DragSplitter(int dy_pixels) {
  // Panel2 grows as the bar goes up; both sides keep some room.
  const int dy = dpi_.Unscale(dy_pixels);
  const int room =
      dpi_.Unscale(Rects()[IndexOf(kDesign, "Panel1")].height) - kSplitterHeight - kSplitterMinPanel;
  panel2_height_ = std::clamp(drag_start_height_ - dy, std::min(kSplitterMinPanel, drag_start_height_),
                              std::max(kSplitterMinPanel, room));
  Layout();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void MonitorWindow::Layout() {
  if (!btRefresh) return;
  const std::vector<LayoutRect> rects = Rects();
  // The splitter bar moves first and the docked controls last: a control
  // that grows into the place another one leaves is placed once that one has
  // gone, so that nothing of it stays behind on the grown control.
  std::vector<size_t> order(kDesign.controls.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) {
    const auto rank = [](const ControlDesign& d) {
      return d.kind == ControlKind::kSplitterBar ? 0 : d.dock == Dock::kNone ? 1 : 2;
    };
    return rank(kDesign.controls[a]) < rank(kDesign.controls[b]);
  });
  for (size_t i : order) {
    const ControlDesign& d = kDesign.controls[i];
    const HWND control = ByName(d.name);
    if (!control || d.name == std::string_view(kKeepsClear) || d.name == std::string_view(kKeptClearOf))
      continue;
    LayoutRect r = rects[i];
    if (d.auto_size) {
      const SIZE size = MeasureText(fonts_->For(d.font), WindowText(control));
      r.width = size.cx;
      r.height = size.cy;
    }
    Place(control, r.x, r.y, r.width, r.height);
  }

  // The status line's selected count, right-aligned and sized to its text:
  // its right edge keeps the distance its caption gave it at its designed
  // place; it grows leftwards, and the selected sort beside it gives way
  // rather than be covered.
  RECT c;
  GetClientRect(hwnd_, &c);
  const int client_width = c.right;
  const ControlDesign& count = DesignOf(kDesign, kKeptClearOf);
  const HFONT count_font = fonts_->For(count.font);
  const SIZE designed = MeasureText(count_font, Wide(count.caption));
  const int right_margin = dpi_(kDesign.client.width - count.rect.x) - designed.cx;
  const SIZE now = MeasureText(count_font, WindowText(lbSelectedCount));
  const int y = rects[IndexOf(kDesign, kKeptClearOf)].y;
  const LayoutRect count_rect = GrowLeft(right_margin, client_width, y, now.cx, now.cy);
  Place(lbSelectedCount, count_rect.x, count_rect.y, count_rect.width, count_rect.height);
  const ControlDesign& sort = DesignOf(kDesign, kKeepsClear);
  const SIZE sort_size = MeasureText(fonts_->For(sort.font), WindowText(lbSelectedSort));
  Place(lbSelectedSort,
        KeepClearLeft(dpi_(kDesign.client.width - sort.rect.x), client_width, sort_size.cx, count_rect.x), y,
        sort_size.cx, sort_size.cy);
}

void MonitorWindow::Paint(HDC dc, const RECT& client) {
  // The panels are painted, not created; the controls lie on them.
  FillSolid(dc, client, kFormColour);
  const std::vector<LayoutRect> rects = Rects();
  for (size_t i = 0; i < kDesign.controls.size(); ++i) {
    const ControlDesign& d = kDesign.controls[i];
    if (d.kind != ControlKind::kPanel && d.kind != ControlKind::kRaisedPanel) continue;
    const RECT r{rects[i].x, rects[i].y, rects[i].Right(), rects[i].Bottom()};
    FillSolid(dc, r, BackgroundOf(kDesign, d));
    if (d.kind == ControlKind::kRaisedPanel) DrawRaisedBevel(dc, r);
  }
}

// --- Orders grid painting ------------------------------------------------------

void MonitorWindow::PaintOrdersCell(const void* context) {
  const auto& c = *static_cast<const StringGrid::CellContext*>(context);
  if (c.row >= table_.RowCount()) return;
  const CellPaint cell = OrdersCellRule(table_, c.col, c.row);
  if (cell.paint) {
    RECT r = c.rect;
    if (cell.widen_to_column0) {
      const RECT first = StringGrid::From(sgOrders)->CellRect(0, c.row);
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
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintDoubleBuffered(hwnd_, [this](HDC mem, const RECT& client) { Paint(mem, client); });
      return 0;
    case WM_SIZE:
      Layout();
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = POINT{dpi_(kMinWidth), dpi_(kMinHeight)};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a screen of another DPI: the design scaled anew.
      dpi_.dpi = HIWORD(wparam);
      auto fonts = std::make_unique<DesignFonts>(dpi_.dpi);
      std::swap(fonts, fonts_);
      ApplyFonts();  // the old fonts go only after every control left them
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED) {
        switch (LOWORD(wparam)) {
          case kIdRefresh:
            controller_->btRefreshClick();
            return 0;
          case kIdCreateBreak:
            controller_->btCreateBreakClick();
            return 0;
          case kIdDeleteBreak:
            controller_->btDeleteBreakClick();
            return 0;
          default:
            break;
        }
      }
      return DefWindowProcW(hwnd_, msg, wparam, lparam);
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header->hwndFrom == dtOrders) {
        if (header->code == DTN_DATETIMECHANGE && !setting_date_) {
          controller_->dtOrdersEdited();
        } else if (header->code == DTN_CLOSEUP) {
          controller_->dtOrdersCommitted();
        }
      }
      return 0;
    }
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

LRESULT CALLBACK MonitorWindow::PickerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR data) {
  auto* self = reinterpret_cast<MonitorWindow*>(data);
  switch (msg) {
    case WM_GETDLGCODE:
      if (lparam && reinterpret_cast<const MSG*>(lparam)->wParam == VK_RETURN) return DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) {
        self->Guarded([&] { self->controller_->dtOrdersCommitted(); });
        return 0;
      }
      break;
    case WM_KILLFOCUS: {
      const LRESULT result = DefSubclassProc(hwnd, msg, wparam, lparam);
      // Focus leaving the picker commits its day (not when it only moved to
      // the picker's own calendar, which closes up with DTN_CLOSEUP).
      self->Guarded([&] { self->controller_->dtOrdersCommitted(); });
      return result;
    }
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK MonitorWindow::NameBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                            DWORD_PTR data) {
  auto* self = reinterpret_cast<MonitorWindow*>(data);
  switch (msg) {
    case WM_GETDLGCODE:
      if (lparam) {
        const WPARAM key = reinterpret_cast<const MSG*>(lparam)->wParam;
        if (key == VK_RETURN || key == VK_ESCAPE) return DLGC_WANTALLKEYS;
      }
      break;
    case WM_CHAR:
      if (wparam == TMonitorController::kKeyEscape || wparam == TMonitorController::kKeyEnter) {
        const char key = static_cast<char>(wparam);
        self->Guarded([&] { self->controller_->edBreakNameKeyPress(key); });
        return 0;  // no beep: the box has nothing to do with these keys
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

void MonitorWindow::OpenPublisherLink() {
  // The result is ignored: a missing browser is no business of the monitor.
  ShellExecuteW(hwnd_, L"open", Wide(kPublisherUrl).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MonitorWindow::Close() {
  if (closed_) return;
  closed_ = true;
  // Storage info windows go with the program; their listings stop. The
  // history goes before the controller whose tables it follows.
  StorageInfoWindow::CloseAll();
  HistoryWindow::CloseAll();
  Guarded([&] { controller_->Shutdown(); });
  DestroyWindow(hwnd_);
}

// --- IMonitorView ----------------------------------------------------------------

void MonitorWindow::ShowPrinterState(const PrinterStatePanel& panel) {
  SetLabelText(lbCurrentSurface, Wide(panel.surface));
  SetLabelText(lbCurrentChanellEST, Wide(panel.channel_est));
  SetLabelText(lbMasterChanellEST, Wide(panel.master_est));
  SetLabelText(lbCurrentEmulseNumber, Wide(panel.emulse_number));
  SetLabelText(lbCurrentWidthRoll, Wide(panel.width_roll));
  SetLabelBackground(lbCurrentRemainLenght, panel.remain_length_colour);
  SetLabelText(lbCurrentRemainLenght, Wide(panel.remain_length));
  SetLabelText(lbCurrentPaperChannel, Wide(panel.paper_channel));
  Layout();
}

void MonitorWindow::ShowLamp(MonitorKind monitor, uint8_t state) {
  switch (monitor) {
    case MonitorKind::kOrders:
      ShowLampState(shpOrderMonitor, state);
      break;
    case MonitorKind::kStorage:
      ShowLampState(shpStorageMonitor, state);
      break;
    case MonitorKind::kState:
      ShowLampState(shpStateMonitor, state);
      break;
  }
}

void MonitorWindow::ShowLampHint(MonitorKind monitor, const std::string& hint) {
  SetLampHint(monitor == MonitorKind::kOrders    ? shpOrderMonitor
              : monitor == MonitorKind::kStorage ? shpStorageMonitor
                                                 : shpStateMonitor,
              tooltips_, hwnd_, Wide(hint));
}

void MonitorWindow::OpenSettings(SettingsField field) {
  SettingsWindow::OpenFor(hwnd_, ui_, *controller_);
  if (const HWND settings = SettingsWindow::Current()) {
    if (const HWND edit = GetDlgItem(settings, kIdFieldEdit + static_cast<int>(field))) SetFocus(edit);
  }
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
    notice_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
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
    SendMessageW(notice_, TTM_SETMAXTIPWIDTH, 0, dpi_(kClientWidth + 60));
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
  GetWindowRect(lbTotalCount, &at);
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
  GetWindowRect(lbTotalCount, &now);
  MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&now), 2);
  const ControlDesign& d = DesignOf(kDesign, "lbTotalCount");
  const SIZE designed = MeasureText(fonts_->For(d.font), Wide(d.caption));
  RECT target{now.left, now.top, std::max<LONG>(now.right, now.left + designed.cx),
              std::max<LONG>(now.bottom, now.top + designed.cy)};
  return PtInRect(&target, client) != 0;
}

void MonitorWindow::OpenHistory(const CalendarDate& day) {
  HistoryWindow::OpenFor(hwnd_, ui_, *controller_, day);
}

void MonitorWindow::ShowOrdersTable(const OrdersTable& table) {
  table_ = table;
  StringGrid::From(sgOrders)->SetRows(GridRows(table_.rows));
}

void MonitorWindow::SetCurrentRow(int row) { StringGrid::From(sgOrders)->SetCurrentRow(row); }

void MonitorWindow::ScrollToRow(int top_row) { StringGrid::From(sgOrders)->ScrollToRow(top_row); }

void MonitorWindow::RepaintOrdersNow() { StringGrid::From(sgOrders)->RepaintNow(); }

int MonitorWindow::VisibleRows() const { return StringGrid::From(sgOrders)->VisibleRows(); }

int MonitorWindow::CurrentRow() const { return StringGrid::From(sgOrders)->CurrentRow(); }

int MonitorWindow::TopRow() const { return StringGrid::From(sgOrders)->TopRow(); }

GridSelection MonitorWindow::Selection() const {
  const StringGrid* grid = StringGrid::From(sgOrders);
  return GridSelection{grid->SelectionTop(), grid->SelectionBottom()};
}

void MonitorWindow::ShowLabelText(std::string_view label, const std::string& text) {
  // The design names every label; the controller's tests check the names it uses.
  const HWND control = ByName(label);
  if (!control) return;
  SetLabelText(control, Wide(text));
  Layout();
}

void MonitorWindow::ShowSelectedCount(const SelectedCount& count) {
  SetLabelText(lbSelectedSort, Wide(count.sort_label));
  EnableWindow(btCreateBreak, count.split_enabled);
  EnableWindow(btDeleteBreak, count.delete_enabled);
  SetLabelText(lbSelectedCount, Wide(count.count_label));
  Layout();
}

void MonitorWindow::ShowSplitterTotals(const SplitterTotals& totals) {
  SetLabelText(lbSelectedSplitter, Wide(totals.group_name));
  StringGrid::From(sgTotals)->SetRows(GridRows(TotalsGridRows(totals)));
}

std::string MonitorWindow::BreakName() const { return Utf8(WindowText(edBreakName)); }

void MonitorWindow::SetBreakName(const std::string& name) { SetWindowTextW(edBreakName, Wide(name).c_str()); }

CalendarDate MonitorWindow::PickedDate() const {
  SYSTEMTIME st{};
  if (DateTime_GetSystemtime(dtOrders, &st) != GDT_VALID) return CalendarDate{};
  return CalendarDate{st.wYear, st.wMonth, st.wDay};
}

void MonitorWindow::SetPickedDate(const CalendarDate& date) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(date.year);
  st.wMonth = static_cast<WORD>(date.month);
  st.wDay = static_cast<WORD>(date.day);
  setting_date_ = true;
  DateTime_SetSystemtime(dtOrders, GDT_VALID, &st);
  setting_date_ = false;
}

void MonitorWindow::SetDatePickerEnabled(bool enabled) {
  // Disabling a focused picker sends the focus nowhere; the operator who was
  // stepping through days keeps his place in it once the day's table has
  // arrived, as in the Linux window.
  if (!enabled && IsWindowEnabled(dtOrders)) {
    const HWND focus = GetFocus();
    picker_had_focus_ = focus != nullptr && (focus == dtOrders || IsChild(dtOrders, focus));
  }
  EnableWindow(dtOrders, enabled);
  if (enabled && picker_had_focus_) {
    picker_had_focus_ = false;
    SetFocus(dtOrders);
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
  const StringGrid* orders = StringGrid::From(sgOrders);
  const StringGrid* totals = StringGrid::From(sgTotals);
  for (int i = 0; i < kOrdersColumns; ++i)
    settings.col_widths[static_cast<size_t>(i)] = orders->ColumnWidth(i);
  for (int i = 0; i < kTotalsColumns; ++i)
    settings.total_col_widths[static_cast<size_t>(i)] = totals->ColumnWidth(i);
}

void MonitorWindow::ApplyLayout(const Settings& settings) {
  const PlacementRect stored{settings.left, settings.top, settings.width, settings.height};
  const PlacementRect fitted = FitWindowPlacement(stored, dpi_(kMinWidth), dpi_(kMinHeight), WorkAreas());
  SetWindowPos(hwnd_, nullptr, fitted.left, fitted.top, fitted.width, fitted.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  // The window may now be on a screen of another DPI.
  const int dpi = DpiOf(hwnd_);
  if (dpi != dpi_.dpi) {
    dpi_.dpi = dpi;
    auto fonts = std::make_unique<DesignFonts>(dpi_.dpi);
    std::swap(fonts, fonts_);
    ApplyFonts();
  }
  panel2_height_ = std::max(0, settings.splitter);
  StringGrid* orders = StringGrid::From(sgOrders);
  StringGrid* totals = StringGrid::From(sgTotals);
  for (int i = 0; i < kOrdersColumns; ++i)
    orders->SetColumnWidth(i, settings.col_widths[static_cast<size_t>(i)]);
  for (int i = 0; i < kTotalsColumns; ++i)
    totals->SetColumnWidth(i, settings.total_col_widths[static_cast<size_t>(i)]);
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
  const bool painting = StringGrid::From(sgOrders)->Painting() || StringGrid::From(sgTotals)->Painting();
  if (painting) {
    InvalidateRect(hwnd_, nullptr, FALSE);
  } else {
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

}  // namespace tovane::win32
