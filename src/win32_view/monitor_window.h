#pragma once
// The main window TMF on Windows: the Win32 controls at their designed
// places, sizes, fonts and colours, scaled to the screen's DPI, anchored as
// designed. It shows what the controller tells it and forwards every event to
// the controller; it owns nothing of the application's behaviour.
//
// Every handler runs guarded: an error that escapes it goes to the
// controller's error hook (AEException) and never to a dialog.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/monitor_controller.h"
#include "controller/monitor_view.h"
#include "controller/window_design.h"
#include "win32_view/base_window.h"
#include "win32_view/design_fonts.h"
#include "win32_view/main_menu.h"
#include "win32_view/win32_ui_services.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class StringGrid;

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
  static LRESULT CALLBACK PickerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                     DWORD_PTR self);
  static LRESULT CALLBACK NameBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                      DWORD_PTR self);
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void CreateControls();
  void ApplyFonts();
  // The control of the window's design called `name`; nullptr for the panels,
  // which are painted, not created.
  HWND ByName(std::string_view name) const;
  // Every control's place in the client area now (the window's design laid
  // out by the core), in the design's order.
  std::vector<LayoutRect> Rects() const;
  void Layout();
  void Paint(HDC dc, const RECT& client);
  void DragSplitter(int dy_pixels);
  void OpenPublisherLink();
  void HideNotice();
  // Whether `client` (the window's client coordinates) lies in the total
  // counter's designed place, where a double click opens the history.
  bool InTotalCounterTarget(POINT client) const;
  void Close();
  void PaintOrdersCell(const void* context);
  template <class F>
  void Guarded(F&& f);

  Win32UiServices& ui_;
  Dpi dpi_;
  std::unique_ptr<DesignFonts> fonts_;
  std::unique_ptr<TMonitorController> controller_;
  std::unique_ptr<MainMenu> main_menu_;  // the context and system menus' commands, the lamps' clicks
  OrdersTable table_;  // what sgOrders shows, for its cell rules

  // Controls, named as the window was designed.
  HWND lbCurrentWidthRoll = nullptr;
  HWND lbCurrentSurface = nullptr;
  HWND shpOrderMonitor = nullptr;
  HWND shpStorageMonitor = nullptr;
  HWND shpStateMonitor = nullptr;
  HWND Label1 = nullptr;
  HWND lbCurrentPaperChannel = nullptr;
  HWND Label2 = nullptr;
  HWND lbCurrentEmulseNumber = nullptr;
  HWND Label3 = nullptr;
  HWND lbCurrentRemainLenght = nullptr;
  HWND Label4 = nullptr;
  HWND lbMasterChanellEST = nullptr;
  HWND Label7 = nullptr;
  HWND lbCurrentChanellEST = nullptr;
  HWND dtOrders = nullptr;
  HWND btRefresh = nullptr;
  HWND sgOrders = nullptr;
  HWND lbSelectedSplitter = nullptr;
  HWND sgTotals = nullptr;
  HWND edBreakName = nullptr;
  HWND btCreateBreak = nullptr;
  HWND btDeleteBreak = nullptr;
  HWND lbTotalCount = nullptr;
  HWND URL = nullptr;
  HWND lbSelectedSort = nullptr;
  HWND lbSelectedCount = nullptr;
  HWND splitter_bar_ = nullptr;
  HWND tooltips_ = nullptr;
  HWND notice_ = nullptr;  // the balloon of ShowNotice
  HWND tray_ = nullptr;    // the notification area's icon (monitor_window_attention.cpp)
  std::wstring notice_text_;
  static constexpr UINT_PTR kNoticeTool = 1;
  static constexpr UINT_PTR kNoticeTimer = 0x7E1;
  // Labels of the design that no behaviour addresses: created, lettered and
  // placed from the design alone.
  std::vector<std::pair<const char*, HWND>> designed_labels_;

  int panel2_height_ = 142;        // design pixels: the splitter-group panel
  bool picker_had_focus_ = false;  // the picker had the focus when it was disabled
  int drag_start_height_ = 0;      // design pixels: Panel2's when the bar was taken
  bool setting_date_ = false;      // a programmatic change of the picker is no pick
  bool closed_ = false;
};

}  // namespace tovane::win32
