#pragma once
// The settings window on Windows: the [Path] settings with the system's
// folder dialog beside each folder and the live check under each field, and
// the warnings' switch and thresholds. A view only: the behaviour (checks,
// separators, Config.ini, the restart) is TSettingsController's. One at a
// time, owned by the main window, centred over it in a dialog's frame, and
// gone before the main window's controller is. The menu's "Settings..."
// opens it (its command is registered in settings_window.cpp).
//
// Built by the loader from its design; what is its own here is the binder
// (each field's edit, Browse... and check, the warnings' switch and
// thresholds, OK and Cancel), the checks'
// wrapped lines and the folder dialog.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "controller/monitor_controller.h"
#include "controller/settings_controller.h"
#include "win32_view/child_window.h"

namespace tovane::win32 {

class SettingsWindow final : public ISettingsView, public ChildWindow<SettingsWindow> {
 public:
  // Opens the window over `owner` from `design` (the settings window's, or a
  // copy with more in it), or brings the open one forward. `on_ok` gets the
  // settings once Config.ini holds them; `on_error`: where an error that
  // escaped a callback goes.
  static void Open(HWND owner, const WindowDesign& design, IUiServices& ui, const std::string& app_dir,
                   const Settings& current, std::function<void(const Settings&)> on_ok,
                   std::function<void()> on_error = {});
  // The same for the main window's controller: its settings, its working
  // folder, and OK handing it the new ones.
  static void OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller);
  // The keyboard into the open window's field.
  static void FocusField(SettingsField field);

  // ISettingsView.
  void ShowValue(SettingsField field, const std::string& value) override;
  void ShowAttention(bool enabled) override;
  void ShowMinutes(MinutesField field, const std::string& text) override;
  void ShowCheck(SettingsField field, const Verdict& verdict) override;
  void ShowChecking(SettingsField field) override;
  void ShowGeneralCheck(const Verdict& verdict) override;
  void ShowRefusal(const std::string& reason) override;
  void CloseSettings() override;

 private:
  friend class BaseWindow<SettingsWindow>;
  friend class ChildWindow<SettingsWindow>;
  SettingsWindow(const WindowDesign& design, std::function<void()> on_error)
      : ChildWindow(std::move(on_error)), design_(design) {}
  ~SettingsWindow() override = default;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnDestroy();
  void Bind();
  void PickFolder(SettingsField field);
  void ShowVerdict(const char* check, const Verdict& verdict, uint32_t colour);
  // Gives each check the lines its wrapped sentence needs
  // (LayOutSettingsWindow): the controls under it move down, and the window
  // grows by as much.
  void Relayout();

  const WindowDesign& design_;
  bool showing_value_ = false;  // a value set by the controller is no edit
  std::unique_ptr<TSettingsController> controller_;
};

}  // namespace tovane::win32
