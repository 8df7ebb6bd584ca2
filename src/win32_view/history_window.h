#pragma once
// The history window on Windows: a month of the shop's printed and ordered
// copies as a bar chart and a per-format table, with the months before and
// after, a day/week/month switch and "Save as CSV…". A view only: what is
// read, when, and what is shown is THistoryController's. One at a time,
// owned by the main window; it follows the main window's rebuilt days while
// it is open, and goes before the main window's controller does.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controller/history_controller.h"
#include "controller/monitor_controller.h"
#include "win32_view/base_window.h"
#include "win32_view/design_fonts.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class ChartControl;
class StringGrid;

class HistoryWindow final : public IHistoryView, public BaseWindow<HistoryWindow> {
 public:
  // Brings the open window forward, or opens one over `owner` on the month
  // of `day`, reading the days where `controller` reads them now.
  static void OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller, const CalendarDate& day);
  // The open window, or null: the message loop gives it the dialog keys.
  static HWND Current();
  // Closes the open window (the main window is closing).
  static void CloseAll();

  // IHistoryView.
  TOVANE_HISTORY_VIEW_OVERRIDES

 private:
  friend class BaseWindow<HistoryWindow>;
  explicit HistoryWindow(TMonitorController& monitor) : monitor_(monitor) {}
  ~HistoryWindow() override = default;
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void OnNcDestroy();
  void CreateControls();
  void Layout();
  void SaveCsvClick();
  void PaintFormatsCell(const void* context);
  // The control of the design called `name`; throws when there is none (the
  // controller's names are the design's).
  HWND ByName(std::string_view name) const;

  TMonitorController& monitor_;
  Dpi dpi_;
  std::unique_ptr<DesignFonts> fonts_;
  GdiObject<HBRUSH> background_;
  std::vector<std::pair<const char*, HWND>> controls_;  // in the design's order
  ChartControl* chart_ = nullptr;
  StringGrid* formats_ = nullptr;
  HWND tooltips_ = nullptr;
  std::unique_ptr<THistoryController> controller_;
};

}  // namespace tovane::win32
