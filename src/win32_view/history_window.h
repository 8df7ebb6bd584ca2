#pragma once
// The history window on Windows: a month of the shop's printed and ordered
// copies as a bar chart and a per-format table, with the months before and
// after, a day/week/month switch and "Save as CSV…". A view only: what is
// read, when, and what is shown is THistoryController's. One at a time,
// owned by the main window; it follows the main window's rebuilt days while
// it is open, and goes before the main window's controller does.
//
// Built by the loader from its design; what is its own here is the binder
// (which control calls which behaviour), the per-format table's cells and
// the save dialog.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controller/history_controller.h"
#include "controller/monitor_controller.h"
#include "win32_view/child_window.h"

namespace tovane::win32 {

class HistoryWindow final : public IHistoryView, public ChildWindow<HistoryWindow> {
 public:
  using ControllerFactory = std::function<std::unique_ptr<THistoryController>(IHistoryView& view)>;

  // Brings the open window forward, or opens one over `owner` on the month
  // of `day`, reading the days where `controller` reads them now.
  static void OpenFor(HWND owner, IUiServices& ui, TMonitorController& controller, const CalendarDate& day);
  // The same for any design of the window (the history's own, or a copy
  // with more in it) and the controller `make` gives; errors go to
  // `on_error`.
  static void Open(HWND owner, const WindowDesign& design, const ControllerFactory& make,
                   std::function<void()> on_error);
  // IHistoryView.
  TOVANE_HISTORY_VIEW_OVERRIDES

 private:
  friend class BaseWindow<HistoryWindow>;
  friend class ChildWindow<HistoryWindow>;
  HistoryWindow(const WindowDesign& design, std::function<void()> on_error)
      : ChildWindow(std::move(on_error)), design_(design) {}
  ~HistoryWindow() override = default;
  static WindowClass Class();
  void OnDestroy();
  void Bind();
  void SaveCsvClick();
  void PaintFormatsCell(const StringGrid::CellContext& c);

  const WindowDesign& design_;
  std::unique_ptr<THistoryController> controller_;
};

}  // namespace tovane::win32
