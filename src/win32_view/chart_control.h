#pragma once
// The history's chart area on Windows: a child window that paints the shapes
// of a HistoryChart (chart/history_chart.h) with the GDI, double-buffered,
// each design pixel scaled by the window's DPI. It paints what it is given
// and computes nothing: the chart's geometry is the controller's, laid out
// at the size this area reports in design pixels.
//
// WM_GETTEXT gives one line per bar (see view_messages.h) and the kCm*
// messages the bars' places, so that a test reads what the chart shows.
#include <windows.h>

#include <functional>
#include <string>

#include "chart/history_chart.h"
#include "win32_view/base_window.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class ChartControl : public BaseWindow<ChartControl> {
 public:
  struct Callbacks {
    // The area's client size changed (the chart is laid out again).
    std::function<void()> resized;
    // An error escaped a message (the window's error hook).
    std::function<void()> on_error;
  };

  // The control is created with its window and deleted with it. `family`:
  // the texts' font face; `background`: what the area shows behind the shapes.
  static HWND Create(HWND parent, int id, const wchar_t* family, COLORREF background, Callbacks callbacks);
  // Replaces the callbacks given at creation (the window binds them later).
  void SetCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }

  // Replaces the chart shown; painted once, whole, at the next paint.
  void SetChart(HistoryChart chart);
  const HistoryChart& Chart() const { return chart_; }
  void SetDpi(int dpi);
  // The client size in design pixels.
  SIZE DesignSize() const;

 private:
  friend class BaseWindow<ChartControl>;
  ChartControl(const wchar_t* family, COLORREF background, Callbacks callbacks)
      : family_(family), background_(background), callbacks_(std::move(callbacks)) {}
  static WindowClass Class();
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError();
  void OnNcDestroy() { delete this; }
  void Paint(HDC dc, const RECT& client) const;
  std::wstring BarTexts() const;

  std::wstring family_;
  COLORREF background_;
  Callbacks callbacks_;
  Dpi dpi_;
  HistoryChart chart_;
};

}  // namespace tovane::win32
