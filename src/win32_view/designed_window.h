#pragma once
// The one loader of the Win32 view: given a window and its design, it builds
// every control the design lists, in the design's order (which is also the
// order Tab walks), keeps each by its design name, and from then on does for
// the window what every window needs alike: the fonts at the window's DPI,
// the colours, the tooltips, the layout (LayOutWindow), the window's own
// background and painted panels, the dialog keys, and the events.
//
// A control's id is kDesignIdBase plus its place in the design's list
// (DesignControlId, view_messages.h), so a test in another process finds it
// from the design too. Each control carries its own callbacks (OnClick,
// OnCommand, OnKeyDown, ...): no window switches on control ids. Every
// callback runs under RunGuarded with the window's error hook.
//
// A name the design does not have is a programming error: Control() and the
// binders throw std::logic_error, and the loader's test walks every design
// and checks that each of its controls was built.
//
// Lifetime: owned by its window's object, created after the window's
// WM_NCCREATE and destroyed with that object; the controls are the window's
// children and go with it. UI thread only.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "design/window_design.h"
#include "win32_view/design_fonts.h"
#include "win32_view/run_guarded.h"
#include "win32_view/string_grid.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

class ChartControl;
class SplitterBar;
class TilePanel;

class DesignedWindow {
 public:
  using Callback = std::function<void()>;

  // Builds the controls of `design` in `window` at the window's DPI (not yet
  // placed: LayOut or Place does that). `on_error`: where an error that
  // escaped a callback goes. `dialog_keys`: the window takes Tab, Enter and
  // Escape as a dialog does (TakeDialogKeys).
  DesignedWindow(HWND window, const WindowDesign& design, Callback on_error, bool dialog_keys);
  ~DesignedWindow();
  DesignedWindow(const DesignedWindow&) = delete;
  DesignedWindow& operator=(const DesignedWindow&) = delete;

  // The message loop's one call for the dialog keys of every window built
  // with dialog_keys: true when one of them took `msg`.
  static bool TakeDialogKeys(MSG& msg);

  const WindowDesign& Design() const { return design_; }
  const Dpi& Scale() const { return dpi_; }

  // The control called `name`; null for a panel, which the window paints.
  // Throws std::logic_error for a name the design does not have.
  HWND Control(std::string_view name) const;
  // Whether the loader built the control at `index` of the design (panels
  // count: they are painted).
  bool Built(size_t index) const;
  StringGrid& Grid(std::string_view name) const;
  ChartControl& Chart(std::string_view name) const;
  TilePanel& Tiles(std::string_view name) const;
  HFONT Font(const DesignFont& font) const { return fonts_->For(font); }
  HWND Tooltips() const { return tooltips_; }
  // Gives the control a tooltip of `text` at run time, or changes the one it
  // has (its designed hint, or the last text set): what the behaviour learns
  // as it runs, such as the paper forecast under the remaining length. A
  // tooltip breaks its text into lines at its line breaks. Throws
  // std::logic_error for a painted panel, which has no window to hint.
  void SetHint(std::string_view name, const std::wstring& text);

  // --- Events: each control its own -----------------------------------------
  // A button's, radio's or check box's click, a lamp's, a link's.
  void OnClick(std::string_view name, Callback fn);
  // A label's double click with the left button.
  void OnDoubleClick(std::string_view name, Callback fn);
  // A notification of `code` in WM_COMMAND from the control (EN_CHANGE).
  void OnCommand(std::string_view name, WORD code, Callback fn);
  // A notification of `code` in WM_NOTIFY from the control (DTN_CLOSEUP).
  void OnNotify(std::string_view name, UINT code, Callback fn);
  // A key pressed (WM_KEYDOWN) or typed (WM_CHAR) in the control: the control
  // keeps it from the dialog keys, and the key does nothing else there.
  void OnKeyDown(std::string_view name, WPARAM key, Callback fn);
  void OnChar(std::string_view name, WPARAM key, Callback fn);
  // The control lost the keyboard focus (after its own handling of it).
  void OnFocusLost(std::string_view name, Callback fn);
  // Enter clicks this button, which is drawn as the default.
  void SetDefaultButton(std::string_view name);
  // Escape (the dialog keys' IDCANCEL) and the close box alike.
  void OnEscape(Callback fn) { escape_ = std::move(fn); }
  // Callbacks of the controls that report more than a click; their errors go
  // to the window's hook.
  void BindGrid(std::string_view name, std::function<void(const StringGrid::CellContext&)> paint_cell,
                Callback selection_changed = {}, std::function<void(int row)> double_click = {});
  void BindChartResized(std::string_view name, Callback resized);
  void BindSplitter(std::string_view name, Callback drag_started, std::function<void(int dy)> dragged);

  template <class F>
  void Guarded(F&& f) {
    RunGuarded(std::forward<F>(f), [this] {
      if (on_error_) on_error_();
    });
  }

  // --- Places ------------------------------------------------------------------
  // A docked control's height other than designed (the panel under a dragged
  // splitter bar), in design pixels.
  void SetDockedHeight(const char* name, int height);
  // The place of every control at the client size now, in the design's order.
  std::vector<LayoutRect> Rects() const;
  // Places every control at Rects(); a label sized to its text gets its
  // text's size at its place.
  void LayOut();
  // The same at places the window computed (one per control of the design).
  void Place(const std::vector<LayoutRect>& rects);
  // A control the window places itself after LayOut (the status line's
  // labels that keep clear of each other).
  void PlacedByWindow(std::string_view name);
  // Moves a control to a place (drawn anew there; see the .cpp).
  static void PlaceControl(HWND control, const LayoutRect& r);

  // Fonts made anew at `dpi` and given to every control.
  void SetDpi(int dpi);

  // The part of a window's messages that is the same for every window: the
  // controls' commands and notifications, the radios' colours, the
  // background and painted panels, the least size, a move to another DPI,
  // the dialog's default button and Escape. True: handled, with `result`.
  bool Handle(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);

 private:
  struct Events {
    std::map<WORD, Callback> commands;
    std::map<UINT, Callback> notifies;
    std::map<WPARAM, Callback> keys_down;
    std::map<WPARAM, Callback> chars;
    Callback focus_lost;
  };
  static LRESULT CALLBACK KeyProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR index,
                                  DWORD_PTR self);
  size_t IndexOf(std::string_view name) const;
  void Build(size_t index);
  void ApplyFont(size_t index);
  Events& EventsOf(std::string_view name, bool keyboard);
  void Paint(HDC dc, const RECT& client) const;
  HBRUSH BrushOf(COLORREF colour);

  HWND window_;
  const WindowDesign& design_;
  Callback on_error_;
  bool dialog_keys_;
  Dpi dpi_;
  std::unique_ptr<DesignFonts> fonts_;
  std::vector<HWND> controls_;  // by index in the design; null for a panel
  std::vector<bool> built_;
  std::vector<bool> placed_by_window_;
  std::vector<bool> subclassed_;
  std::vector<bool> hinted_;  // a tool of the tooltips control, by index
  std::map<size_t, Events> events_;
  std::vector<DockedHeight> heights_;
  HWND tooltips_ = nullptr;
  int default_button_ = 0;
  Callback escape_;
  std::map<COLORREF, std::unique_ptr<GdiObject<HBRUSH>>> brushes_;
};

}  // namespace tovane::win32
