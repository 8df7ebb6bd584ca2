#pragma once
// The settings window on Windows: the [Path] settings with the system's
// folder dialog beside each folder and the live check under each field. A
// view only: the behaviour (checks, separators, Config.ini, the restart) is
// TSettingsController's. One at a time, owned by the main window.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "controller/monitor_controller.h"
#include "controller/settings_controller.h"
#include "win32_view/base_window.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class SettingsWindow final : public ISettingsView, public BaseWindow<SettingsWindow> {
 public:
  // Opens the window over `owner`, or brings the open one forward. `on_ok`
  // gets the paths once Config.ini holds them.
  static void Open(HWND owner, IUiServices& ui, const std::string& app_dir, const Settings& current,
                   std::function<void(const Settings&)> on_ok);
  // The same for the main window's controller: its paths, its working
  // folder, and OK restarting its monitors.
  static void OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller);
  // The open window, or null: the message loop gives it the dialog keys.
  static HWND Current();
  static void CloseAll();

  // ISettingsView.
  void ShowValue(SettingsField field, const std::string& value) override;
  void ShowCheck(SettingsField field, const Verdict& verdict) override;
  void ShowChecking(SettingsField field) override;
  void ShowGeneralCheck(const Verdict& verdict) override;
  void ShowRefusal(const std::string& reason) override;
  void CloseSettings() override;

 private:
  friend class BaseWindow<SettingsWindow>;
  SettingsWindow() = default;
  ~SettingsWindow() override = default;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError() {}
  void OnNcDestroy();
  void CreateControls();
  void PickFolder(SettingsField field);
  HWND Control(int id) const { return GetDlgItem(hwnd_, id); }
  void ShowVerdict(int id, COLORREF& colour, const Verdict& verdict);
  // Gives each check the lines its wrapped sentence needs
  // (LayOutSettingsWindow): the controls under it move down, and the window
  // grows by as much.
  void Relayout();

  Dpi dpi_;
  GdiObject<HFONT> font_;
  GdiObject<HFONT> bold_;
  GdiObject<HBRUSH> background_;
  COLORREF check_colours_[4] = {};
  COLORREF general_colour_ = 0;
  COLORREF refusal_colour_ = RGB(128, 0, 0);
  bool showing_value_ = false;  // a value set by the controller is no edit
  std::unique_ptr<TSettingsController> controller_;
};

}  // namespace tovane::win32
