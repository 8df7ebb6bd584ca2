#include "win32_view/history_window.h"

// clang-format off
#include <windows.h>
#include <commdlg.h>
// clang-format on

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "design/window_design.h"
#include "design/window_placement.h"
#include "orders/cell_rules.h"
#include "win32_view/chart_control.h"
#include "win32_view/label_control.h"
#include "win32_view/string_grid.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

const WindowDesign& kDesign = HistoryWindowDesign();
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                         WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

HistoryWindow* g_open = nullptr;

constexpr std::pair<const char*, int> kIds[] = {
    {"btPrevMonth", kIdPrevMonth},
    {"lbMonth", kIdMonth},
    {"btNextMonth", kIdNextMonth},
    {"rbByDay", kIdByDay},
    {"rbByWeek", kIdByWeek},
    {"rbByMonth", kIdByMonth},
    {"btSaveCsv", kIdSaveCsv},
    {"pbChart", kIdChart},
    {"lbHistoryStatus", kIdHistoryStatus},
    {"sgHistoryFormats", kIdHistoryFormats},
};

int IdOf(std::string_view name) {
  for (const auto& [n, id] : kIds) {
    if (name == n) return id;
  }
  throw std::out_of_range("the history window has no control " + std::string(name));
}

constexpr HistoryGrouping kGroupings[] = {HistoryGrouping::kDay, HistoryGrouping::kWeek,
                                          HistoryGrouping::kMonth};

}  // namespace

WindowClass HistoryWindow::Class() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  return WindowClass{kHistoryClass, 0, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION)};
}

HWND HistoryWindow::Current() { return g_open ? g_open->hwnd_ : nullptr; }

void HistoryWindow::CloseAll() {
  if (g_open && g_open->hwnd_) DestroyWindow(g_open->hwnd_);
}

void HistoryWindow::OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller,
                            const CalendarDate& day) {
  if (g_open && g_open->hwnd_) {
    ShowWindow(g_open->hwnd_, IsIconic(g_open->hwnd_) ? SW_RESTORE : SW_SHOWNORMAL);
    SetForegroundWindow(g_open->hwnd_);
    return;
  }
  auto* self = new HistoryWindow(controller);
  self->dpi_.dpi = DpiOf(owner);
  RECT r{0, 0, self->dpi_(kDesign.client.width), self->dpi_(kDesign.client.height)};
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Beside the main window, as a storage window opens, on its screen.
  RECT main{};
  GetWindowRect(owner, &main);
  MONITORINFO screen{};
  screen.cbSize = sizeof(screen);
  GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &screen);
  const RECT& wa = screen.rcWork;
  const PlacementRect at = PlaceBesideOwner(
      PlacementRect{main.left, main.top, main.right - main.left, main.bottom - main.top}, w, h,
      self->dpi_(kDesign.min_size.width), self->dpi_(kDesign.min_size.height),
      PlacementRect{wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top});
  if (!CreateFor(self, kExStyle, Wide(kDesign.title).c_str(), kStyle, at.left, at.top, at.width, at.height, owner,
                 nullptr)) {
    delete self;
    return;
  }
  g_open = self;
  self->dpi_.dpi = DpiOf(self->hwnd_);
  self->fonts_ = std::make_unique<DesignFonts>(self->dpi_.dpi);
  self->background_.Reset(CreateSolidBrush(kDesign.colour));
  self->CreateControls();
  self->Layout();
  // It follows the tables the main window builds while it lives.
  self->controller_ = std::make_unique<THistoryController>(*self, ui, controller, day);
  self->controller_->Open();
  ShowWindow(self->hwnd_, SW_SHOWNORMAL);
}

void HistoryWindow::CreateControls() {
  for (const ControlDesign& d : kDesign.controls) {
    const int id = IdOf(d.name);
    const HFONT font = fonts_->For(d.font);
    HWND control = nullptr;
    switch (d.kind) {
      case ControlKind::kButton:
      case ControlKind::kRadio: {
        // The switch's choices are one group: the first starts it, and the
        // arrow keys move between them.
        const bool radio = d.kind == ControlKind::kRadio;
        const bool first = radio && id == kIdByDay;
        const DWORD style = WS_CHILD | WS_VISIBLE |
                            (radio ? BS_AUTORADIOBUTTON : BS_PUSHBUTTON | WS_TABSTOP) |
                            (first ? WS_GROUP | WS_TABSTOP : 0) | (id == kIdSaveCsv ? WS_GROUP : 0) |
                            (d.enabled ? 0 : WS_DISABLED);
        control = CreateWindowExW(0, L"BUTTON", Wide(d.caption).c_str(), style, 0, 0, 1, 1, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  GetModuleHandleW(nullptr), nullptr);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        break;
      }
      case ControlKind::kChart: {
        ChartControl::Callbacks callbacks;
        callbacks.resized = [this] {
          if (controller_) controller_->ChartResized();
        };
        callbacks.on_error = [this] { OnError(); };
        control = ChartControl::Create(hwnd_, id, Wide(d.font.family).c_str(), BackgroundOf(kDesign, d),
                                       std::move(callbacks));
        chart_ = ChartControl::From(control);
        chart_->SetDpi(dpi_.dpi);
        break;
      }
      case ControlKind::kTable: {
        StringGrid::Callbacks callbacks;
        callbacks.paint_cell = [this](const StringGrid::CellContext& c) { PaintFormatsCell(&c); };
        callbacks.on_error = [this] { OnError(); };
        DesignFont bold = d.font;
        bold.bold = true;
        control = StringGrid::Create(hwnd_, id, static_cast<int>(kHistoryColumnDesigns.size()), font,
                                     fonts_->For(bold), fonts_->For(kGridHeaderFont), std::move(callbacks));
        formats_ = StringGrid::From(control);
        formats_->SetDpi(dpi_.dpi);
        // Totals, where a selected row would mean nothing until one is picked.
        formats_->HideSelectionUntilPicked();
        for (size_t c = 0; c < kHistoryColumnDesigns.size(); ++c)
          formats_->SetColumnWidth(static_cast<int>(c), kHistoryColumnDesigns[c].width);
        break;
      }
      default: {
        LabelStyle style = DesignLabelStyle(kDesign, d, font);
        style.wrap = d.align == TextAlign::kLeftTop;
        control = CreateLabel(hwnd_, id, Wide(d.caption), std::move(style));
        break;
      }
    }
    controls_.emplace_back(d.name, control);
  }
  tooltips_ = CreateTooltips(hwnd_);
  for (const ControlDesign& d : kDesign.controls) {
    if (*d.hint != '\0') AddTooltip(tooltips_, hwnd_, ByName(d.name), Wide(d.hint));
  }
  // The status line's whole text, when its two lines cannot hold it.
  AddTooltip(tooltips_, hwnd_, ByName("lbHistoryStatus"), L"");
  SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->For(kDesign.font)), FALSE);
}

HWND HistoryWindow::ByName(std::string_view name) const {
  for (const auto& [n, hwnd] : controls_) {
    if (name == n) return hwnd;
  }
  throw std::out_of_range("the history window has no control " + std::string(name));
}

void HistoryWindow::Layout() {
  if (controls_.size() != kDesign.controls.size()) return;
  RECT c;
  GetClientRect(hwnd_, &c);
  const std::vector<LayoutRect> rects =
      LayOutWindow(kDesign, {static_cast<int>(c.right), static_cast<int>(c.bottom)}, dpi_.dpi);
  for (size_t i = 0; i < controls_.size(); ++i) {
    const LayoutRect& r = rects[i];
    // Drawn anew at the new place (see the main window's Place for why).
    SetWindowPos(controls_[i].second, nullptr, r.x, r.y, std::max(0, r.width), std::max(0, r.height),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
}

void HistoryWindow::PaintFormatsCell(const void* context) {
  const auto& c = *static_cast<const StringGrid::CellContext*>(context);
  const auto& rows = formats_->Rows();
  if (c.row < 1 || c.row >= formats_->RowCount()) return;
  const std::string& cell = rows[static_cast<size_t>(c.row)][static_cast<size_t>(c.col)];
  // The last row is the month's total (SummariseFormats ends with it).
  SelectObject(c.dc, c.row + 1 == formats_->RowCount() ? c.bold_font : c.font);
  const std::wstring text = Wide(cell);
  SIZE size{};
  GetTextExtentPoint32W(c.dc, text.c_str(), static_cast<int>(text.size()), &size);
  const TextOffset at =
      CellTextOffset(c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, size.cx, size.cy,
                     AlignOf(kHistoryColumnDesigns[static_cast<size_t>(c.col)].align));
  ExtTextOutW(c.dc, c.rect.left + at.x, c.rect.top + at.y, ETO_CLIPPED, &c.rect, text.c_str(),
              static_cast<UINT>(text.size()), nullptr);
}

void HistoryWindow::SaveCsvClick() {
  std::wstring file = Wide(controller_->SuggestedCsvName());
  file.resize(32768, L'\0');  // the longest path the system takes
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = L"CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = L"Save as CSV";
  ofn.lpstrDefExt = L"csv";
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  // Cancelled, or no dialog: nothing is written and nothing is said.
  if (!GetSaveFileNameW(&ofn)) return;
  // The dialog runs its own message loop: the window may have closed under it.
  if (g_open != this || !controller_) return;
  // The controller says on the status line what became of it.
  controller_->SaveCsv(Utf8(file.c_str()));
}

void HistoryWindow::OnError() { monitor_.AEException(); }

void HistoryWindow::OnNcDestroy() {
  if (g_open == this) g_open = nullptr;
  delete this;
}

LRESULT HistoryWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd_, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, background_);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The switch's choices on the window's colour.
      const HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, kDesign.colour);
      SetTextColor(dc, DesignOf(kDesign, "rbByDay").text_colour);
      return reinterpret_cast<LRESULT>(background_.get());
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = POINT{dpi_(kDesign.min_size.width), dpi_(kDesign.min_size.height)};
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a screen of another DPI: the design scaled anew; the old
      // fonts go only after every control left them.
      dpi_.dpi = HIWORD(wparam);
      auto fonts = std::make_unique<DesignFonts>(dpi_.dpi);
      for (size_t i = 0; i < controls_.size(); ++i) {
        const ControlDesign& d = kDesign.controls[i];
        const HWND control = controls_[i].second;
        if (d.kind == ControlKind::kLabel) {
          SetLabelFont(control, fonts->For(d.font));
        } else if (d.kind == ControlKind::kButton || d.kind == ControlKind::kRadio) {
          SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->For(d.font)), TRUE);
        } else if (d.kind == ControlKind::kTable) {
          DesignFont bold = d.font;
          bold.bold = true;
          formats_->SetFonts(fonts->For(d.font), fonts->For(bold), fonts->For(kGridHeaderFont));
          formats_->SetDpi(dpi_.dpi);
        }
      }
      chart_->SetDpi(dpi_.dpi);
      SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts->For(kDesign.font)), FALSE);
      std::swap(fonts, fonts_);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      InvalidateRect(hwnd_, nullptr, TRUE);
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDCANCEL) {
        // Escape, as in a dialog.
        DestroyWindow(hwnd_);
        return 0;
      }
      if (HIWORD(wparam) != BN_CLICKED || !controller_) break;
      switch (id) {
        case kIdPrevMonth:
          controller_->PreviousMonthClick();
          return 0;
        case kIdNextMonth:
          controller_->NextMonthClick();
          return 0;
        case kIdSaveCsv:
          SaveCsvClick();
          return 0;
        default:
          for (HistoryGrouping grouping : kGroupings) {
            if (id == IdOf(HistoryGroupingControl(grouping))) {
              controller_->GroupingClick(grouping);
              return 0;
            }
          }
          break;
      }
      break;
    }
    case WM_CLOSE:
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      // Before the controls go: no table is followed and no read's result
      // arrives from here on.
      controller_.reset();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

// --- IHistoryView ----------------------------------------------------------------

void HistoryWindow::ShowLabelText(std::string_view label, const std::string& text) {
  SetLabelText(ByName(label), Wide(text));
}

void HistoryWindow::ShowStatusLine(const std::string& text, bool alarm) {
  const HWND status = ByName("lbHistoryStatus");
  SetLabelColour(status, alarm ? DesignOf(kDesign, "lbHistoryStatus").text_colour : kHistoryStatusColour);
  SetLabelText(status, Wide(text));
  SetTooltipText(tooltips_, hwnd_, status, Wide(text));
}

void HistoryWindow::SetButtonEnabled(std::string_view button, bool enabled) {
  EnableWindow(ByName(button), enabled);
}

void HistoryWindow::ShowGrouping(HistoryGrouping grouping) {
  CheckRadioButton(hwnd_, kIdByDay, kIdByMonth, IdOf(HistoryGroupingControl(grouping)));
}

void HistoryWindow::ShowChart(const HistoryChart& chart) { chart_->SetChart(chart); }

LayoutSize HistoryWindow::ChartSize() const {
  const SIZE size = chart_->DesignSize();
  return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

void HistoryWindow::ShowFormats(const std::vector<std::vector<std::string>>& rows) {
  formats_->SetRows(rows);
}

}  // namespace tovane::win32
