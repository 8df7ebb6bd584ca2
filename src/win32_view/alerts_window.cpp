#include "win32_view/alerts_window.h"

#include <utility>

#include "design/window_design.h"
#include "win32_view/label_control.h"
#include "win32_view/string_grid.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                         WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

AlertsWindow* g_open = nullptr;

}  // namespace

WindowClass AlertsWindow::Class() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  return WindowClass{kAlertsClass, 0, icon ? icon : LoadIconW(nullptr, IDI_APPLICATION)};
}

HWND AlertsWindow::Current() { return g_open ? g_open->hwnd_ : nullptr; }

void AlertsWindow::CloseAll() {
  if (g_open && g_open->hwnd_) DestroyWindow(g_open->hwnd_);
}

void AlertsWindow::OpenFor(HWND owner, TMonitorController& controller) {
  if (g_open && g_open->hwnd_) {
    ShowWindow(g_open->hwnd_, IsIconic(g_open->hwnd_) ? SW_RESTORE : SW_SHOWNORMAL);
    SetForegroundWindow(g_open->hwnd_);
    return;
  }
  const WindowDesign& design = AlertsWindowDesign();
  auto* self = new AlertsWindow([&controller] { controller.AEException(); });
  const Dpi dpi{DpiOf(owner)};
  RECT r{0, 0, dpi(design.client.width), dpi(design.client.height)};
  AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
  if (!CreateFor(self, kExStyle, Wide(design.title).c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                 r.right - r.left, r.bottom - r.top, owner, nullptr)) {
    delete self;
    return;
  }
  g_open = self;
  self->designed_ = std::make_unique<DesignedWindow>(
      self->hwnd_, design, [self] { self->OnError(); }, true);
  // Escape closes it, as a dialog.
  self->designed_->OnEscape([self] { DestroyWindow(self->hwnd_); });
  self->designed_->LayOut();
  self->controller_ = std::make_unique<TAlertsController>(*self, controller);
  self->designed_->Guarded([self] { self->controller_->Open(); });
  ShowWindow(self->hwnd_, SW_SHOWNORMAL);
}

void AlertsWindow::OnError() {
  if (on_error_) on_error_();
}

void AlertsWindow::OnNcDestroy() {
  if (g_open == this) g_open = nullptr;
  delete this;
}

LRESULT AlertsWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  if (LRESULT result = 0; designed_ && designed_->Handle(msg, wparam, lparam, result)) return result;
  switch (msg) {
    case WM_SIZE:
      if (designed_) designed_->LayOut();
      return 0;
    case WM_DESTROY:
      // Before the controls go: no alert is followed from here on.
      controller_.reset();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

void AlertsWindow::ShowAlerts(const std::vector<std::vector<std::string>>& rows) {
  designed_->Grid("sgAlerts").SetRows(rows);
}

void AlertsWindow::ShowCount(const std::string& text) {
  SetLabelText(designed_->Control("lbAlertsCount"), Wide(text));
}

}  // namespace tovane::win32
