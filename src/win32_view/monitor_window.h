#pragma once
// The main window TMF on Windows, built by the loader from its design. It
// shows what the controller tells it and forwards every event to the
// controller; it owns nothing of the application's behaviour. What is its
// own here is the binder (which named control calls which behaviour), the
// orders grid's cells, the status line's labels that keep clear of each
// other, the splitter's drag and the notice balloon.
//
// Every handler runs guarded: an error that escapes it goes to the
// controller's error hook (AEException) and never to a dialog.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "controller/monitor_controller.h"
#include "controller/monitor_view.h"
#include "design/window_design.h"
#include "win32_view/base_window.h"
#include "win32_view/designed_window.h"
#include "win32_view/main_menu.h"
#include "win32_view/win32_ui_services.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class MonitorWindow final : public IMonitorView, public BaseWindow<MonitorWindow> {
 public:
  // Creates the window and its controls, the controller, runs the start-up
  // sequence and shows the window with `show` (WinMain's nCmdShow).
  MonitorWindow(Win32UiServices& ui, int show);
  ~MonitorWindow() override;
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  // --- IMonitorView ----------------------------------------------------------
  TOVANE_MONITOR_VIEW_OVERRIDES

 private:
  friend class BaseWindow<MonitorWindow>;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  // Which named control calls which behaviour.
  void Bind();
  void Layout();
  void DragSplitter(int dy_pixels);
  void OpenPublisherLink();
  void HideNotice();
  // Whether `client` (the window's client coordinates) lies in the total
  // counter's designed place, where a double click opens the history.
  bool InTotalCounterTarget(POINT client) const;
  void Close();
  void PaintOrdersCell(const StringGrid::CellContext& c);
  HWND Control(std::string_view name) const { return designed_->Control(name); }
  StringGrid& Grid(std::string_view name) const { return designed_->Grid(name); }

  Win32UiServices& ui_;
  std::unique_ptr<DesignedWindow> designed_;
  std::unique_ptr<TMonitorController> controller_;
  std::unique_ptr<MainMenu> main_menu_;  // the context and system menus' commands
  OrdersTable table_;  // what sgOrders shows, for its cell rules

  HWND notice_ = nullptr;  // the balloon of ShowNotice
  HWND tray_ = nullptr;    // the notification area's icon (monitor_window_attention.cpp)
  std::wstring notice_text_;
  static constexpr UINT_PTR kNoticeTool = 1;
  static constexpr UINT_PTR kNoticeTimer = 0x7E1;

  int panel2_height_;              // design pixels: the splitter-group panel
  bool picker_had_focus_ = false;  // the picker had the focus when it was disabled
  int drag_start_height_ = 0;      // design pixels: Panel2's when the bar was taken
  bool setting_date_ = false;      // a programmatic change of the picker is no pick
  bool closed_ = false;
};

}  // namespace tovane::win32
