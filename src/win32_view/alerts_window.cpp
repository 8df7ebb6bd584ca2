/*
 * Opens the alerts window in two steps, the designed window first and then the controller that
 * fills it through ShowAlerts and ShowCount.
 */
#include "win32_view/alerts_window.h"

#include "design/window_design.h"
#include "win32_view/label_control.h"
#include "win32_view/main_menu.h"
#include "win32_view/string_grid.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

// Initialised for its side effect of registering the command; nothing reads the value.
[[maybe_unused]] const bool kRegistered = MenuCommands::Register(
    MainMenuCommand::kAlerts,
    [](const MainWindowParts& main) { AlertsWindow::OpenFor(main.window, main.controller); });

}  // namespace

WindowClass AlertsWindow::Class() { return ClassNamed(kAlertsClass); }

void AlertsWindow::OpenFor(HWND owner, TMonitorController& controller) {
  if (BringForward()) return;
  // The error hook holds `controller` by reference, so it must outlive the window.
  AlertsWindow* self = Create(new AlertsWindow([&controller] { controller.AEException(); }), owner,
                              AlertsWindowDesign(), Placement::kBySystem);
  if (!self) return;
  // Made only after Create has set designed_, which both view methods dereference.
  self->controller_ = std::make_unique<TAlertsController>(*self, controller);
  self->designed_->Guarded([self] { self->controller_->Open(); });
  ShowWindow(self->hwnd_, SW_SHOWNORMAL);
}

// Runs at WM_DESTROY, while designed_ still exists; the object itself is deleted later, at
// WM_NCDESTROY.
void AlertsWindow::OnDestroy() {
  // No alert is followed from here on.
  controller_.reset();
}

void AlertsWindow::ShowAlerts(const std::vector<std::vector<std::string>>& rows) {
  designed_->Grid("sgAlerts").SetRows(rows);
}

void AlertsWindow::ShowCount(const std::string& text) {
  SetLabelText(designed_->Control("lbAlertsCount"), Wide(text));
}

}  // namespace tovane::win32
