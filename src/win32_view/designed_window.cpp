/*
 * Turns a design into child windows and answers the owner's messages from tables indexed by a
 * control's place in the design. The constructor builds the controls in list order and adds their
 * tooltips; bindings kept in events_ then serve Handle for WM_COMMAND and WM_NOTIFY, and KeyProc
 * for keys and lost focus. Layout runs from Rects through Place to PlaceControl, while panels have
 * no window and are drawn by Paint at the places Rects gives. A new DPI replaces the fonts first
 * and resizes the window after. Windows that want dialog keys share one list, which TakeDialogKeys
 * walks.
 */
#include "win32_view/designed_window.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "win32_view/chart_control.h"
#include "win32_view/label_control.h"
#include "win32_view/splitter_bar.h"
#include "win32_view/tile_panel.h"
#include "win32_view/view_messages.h"

namespace tovane::win32 {

namespace {

// The windows that take the dialog keys, in the order they were built.
std::vector<HWND>& DialogWindows() {
  static std::vector<HWND> windows;
  return windows;
}

// The control starts as one pixel at the origin, and Place gives it its real rectangle later. For
// a child window the menu argument of CreateWindowExW carries the control's id, hence the cast.
HWND Child(HWND parent, DWORD ex_style, const wchar_t* cls, const std::wstring& text, DWORD style, int id) {
  return CreateWindowExW(ex_style, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 1, 1, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                         nullptr);
}

bool IsGrid(ControlKind kind) {
  return kind == ControlKind::kOrdersGrid || kind == ControlKind::kTotalsGrid || kind == ControlKind::kTable;
}

bool IsLabel(ControlKind kind) { return kind == ControlKind::kLabel || kind == ControlKind::kLink; }

// The system's own controls, which take a font through WM_SETFONT. Labels, grids and charts have
// their own routes in ApplyFont.
bool TakesFontMessage(ControlKind kind) {
  return kind == ControlKind::kButton || kind == ControlKind::kRadio || kind == ControlKind::kEdit ||
         kind == ControlKind::kDatePicker || kind == ControlKind::kCheckBox;
}

// Buttons the system draws with their caption on the parent's background:
// the window gives them the design's colours (WM_CTLCOLORSTATIC/BTN).
bool ColouredByParent(ControlKind kind) {
  return kind == ControlKind::kRadio || kind == ControlKind::kCheckBox;
}

}  // namespace

// The design is held by reference and must outlive this object. dpi_ is declared before fonts_ and
// so is ready when the fonts are made from it.
DesignedWindow::DesignedWindow(HWND window, const WindowDesign& design, Callback on_error, bool dialog_keys)
    : window_(window),
      design_(design),
      on_error_(std::move(on_error)),
      dialog_keys_(dialog_keys),
      dpi_{DpiOf(window)},
      fonts_(std::make_unique<DesignFonts>(dpi_.dpi)),
      controls_(design.controls.size(), nullptr),
      built_(design.controls.size(), false),
      placed_by_window_(design.controls.size(), false),
      subclassed_(design.controls.size(), false),
      hinted_(design.controls.size(), false) {
  for (size_t i = 0; i < design_.controls.size(); ++i) Build(i);
  tooltips_ = CreateTooltips(window_);
  for (size_t i = 0; i < design_.controls.size(); ++i) {
    const ControlDesign& d = design_.controls[i];
    // A painted panel has no window, so a hint designed for it is passed over. hinted_ records the
    // tool, so that SetHint changes its text instead of adding a second one.
    if (*d.hint != '\0' && controls_[i]) {
      AddTooltip(tooltips_, window_, controls_[i], Wide(d.hint));
      hinted_[i] = true;
    }
  }
  SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(design_.font)), FALSE);
  // Comes last because a constructor that throws runs no destructor: had Build failed after this
  // step, the window would stay on the shared list.
  if (dialog_keys_) DialogWindows().push_back(window_);
}

DesignedWindow::~DesignedWindow() {
  if (dialog_keys_) std::erase(DialogWindows(), window_);
}

bool DesignedWindow::TakeDialogKeys(MSG& msg) {
  // A copy: a key may close a window, which leaves the list.
  const std::vector<HWND> windows = DialogWindows();
  // The first window that takes the message ends the search. IsWindow is asked each time because
  // the copy may still name a window that a key handled further up the loop has closed. On true
  // the caller must not translate or dispatch the message again.
  for (const HWND w : windows) {
    if (IsWindow(w) && IsDialogMessageW(w, &msg)) return true;
  }
  return false;
}

void DesignedWindow::Build(size_t i) {
  const ControlDesign& d = design_.controls[i];
  // The control at index 3 gets kDesignIdBase + 3, and Handle subtracts the base to get back to
  // the index. Inserting a control in the design therefore shifts the ids of those after it.
  const int id = kDesignIdBase + static_cast<int>(i);
  const HFONT font = Font(d.font);
  const DWORD disabled = d.enabled ? 0 : WS_DISABLED;
  // A run of radios is one group: the first starts it and takes the Tab
  // stop, the arrow keys move between them, and the control after the run
  // starts the next group.
  const bool after_radio = i > 0 && design_.controls[i - 1].kind == ControlKind::kRadio;
  HWND control = nullptr;
  switch (d.kind) {
    case ControlKind::kPanel:
    case ControlKind::kRaisedPanel:
      // Painted by the window under the controls that lie on it.
      break;
    case ControlKind::kLabel:
    case ControlKind::kLink: {
      LabelStyle style = DesignLabelStyle(design_, d, font);
      // A label that was given a box, not sized to its text, breaks its text
      // into lines where it starts at the top.
      style.wrap = d.align == TextAlign::kLeftTop && !d.auto_size;
      control = CreateLabel(window_, id, Wide(d.caption), std::move(style));
      break;
    }
    case ControlKind::kLamp:
      control = CreateLamp(window_, id, Wide(d.hint), d.text_colour);
      break;
    case ControlKind::kDatePicker:
      control = Child(window_, 0, DATETIMEPICK_CLASSW, L"", WS_TABSTOP | DTS_SHORTDATEFORMAT | disabled, id);
      break;
    case ControlKind::kButton:
      control = Child(window_, 0, L"BUTTON", Wide(d.caption),
                      WS_TABSTOP | BS_PUSHBUTTON | (after_radio ? WS_GROUP : 0) | disabled, id);
      break;
    // With two radios followed by an edit, the first radio gets WS_GROUP and WS_TABSTOP, the
    // second neither, and the edit WS_GROUP, which closes the radios' group.
    case ControlKind::kRadio:
      control = Child(window_, 0, L"BUTTON", Wide(d.caption),
                      BS_AUTORADIOBUTTON | (after_radio ? 0 : WS_GROUP | WS_TABSTOP) | disabled, id);
      break;
    case ControlKind::kCheckBox:
      control = Child(window_, 0, L"BUTTON", Wide(d.caption),
                      WS_TABSTOP | BS_AUTOCHECKBOX | (after_radio ? WS_GROUP : 0) | disabled, id);
      break;
    case ControlKind::kEdit:
      control = Child(window_, WS_EX_CLIENTEDGE, L"EDIT", Wide(d.caption),
                      WS_TABSTOP | ES_AUTOHSCROLL | (after_radio ? WS_GROUP : 0) | disabled, id);
      break;
    case ControlKind::kOrdersGrid:
    case ControlKind::kTotalsGrid:
    case ControlKind::kTable: {
      const std::span<const ColumnDesign> columns = d.columns;
      // Only the error hook is set at this point; BindGrid later replaces the whole set, once the
      // window has its own callbacks to give.
      StringGrid::Callbacks callbacks;
      callbacks.on_error = on_error_;
      control = StringGrid::Create(window_, id, static_cast<int>(columns.size()), nullptr, nullptr, nullptr,
                                   std::move(callbacks));
      StringGrid& grid = *StringGrid::From(control);
      // Totals, where a selected row would mean nothing until one is picked.
      if (d.kind != ControlKind::kOrdersGrid) grid.HideSelectionUntilPicked();
      // The widths go in as designed, unscaled; ApplyFont tells the grid its DPI at the end of
      // Build.
      for (size_t c = 0; c < columns.size(); ++c) grid.SetColumnWidth(static_cast<int>(c), columns[c].width);
      break;
    }
    case ControlKind::kSplitterBar: {
      SplitterBar::Callbacks callbacks;
      callbacks.on_error = on_error_;
      control = SplitterBar::Create(window_, id, BackgroundOf(design_, d), std::move(callbacks));
      break;
    }
    case ControlKind::kTileBox:
      control = TilePanel::Create(window_, id);
      break;
    case ControlKind::kChart: {
      ChartControl::Callbacks callbacks;
      callbacks.on_error = on_error_;
      control = ChartControl::Create(window_, id, Wide(d.font.family).c_str(), BackgroundOf(design_, d),
                                     std::move(callbacks));
      break;
    }
  }
  const bool painted = d.kind == ControlKind::kPanel || d.kind == ControlKind::kRaisedPanel;
  // Null is right for the painted kinds alone. For the others it means that the creation failed,
  // and stopping here keeps a missing control from surfacing later as a null handle.
  if (!painted && !control) throw std::runtime_error(std::string("cannot create the control ") + d.name);
  controls_[i] = control;
  built_[i] = true;
  ApplyFont(i);
}

// Runs at the end of Build and again for every control in SetDpi, so each branch has to work on a
// control that already shows something. Kinds without a branch, such as the lamp or the splitter
// bar, are left as they are.
void DesignedWindow::ApplyFont(size_t i) {
  const ControlDesign& d = design_.controls[i];
  const HWND control = controls_[i];
  if (!control) return;
  if (IsLabel(d.kind)) {
    SetLabelFont(control, Font(d.font));
  } else if (TakesFontMessage(d.kind)) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(d.font)), TRUE);
  } else if (IsGrid(d.kind)) {
    // The grid needs a bold companion to its designed font. If the design is bold already, both
    // requests find the same entry in DesignFonts and share one handle.
    DesignFont bold = d.font;
    bold.bold = true;
    StringGrid& grid = *StringGrid::From(control);
    grid.SetFonts(Font(d.font), Font(bold), Font(kGridHeaderFont));
    grid.SetDpi(dpi_.dpi);
  } else if (d.kind == ControlKind::kChart) {
    ChartControl::From(control)->SetDpi(dpi_.dpi);
  }
}

void DesignedWindow::SetDpi(int dpi) {
  // The old fonts go only after every control has left them.
  auto old = std::move(fonts_);
  dpi_.dpi = dpi;
  // Font reads fonts_ and ApplyFont reads dpi_, so both must be new before the loop below;
  // otherwise the controls would be handed the old fonts, which are deleted when this method
  // returns.
  fonts_ = std::make_unique<DesignFonts>(dpi);
  for (size_t i = 0; i < controls_.size(); ++i) ApplyFont(i);
  // The tooltips use a font of the old set too and must leave it before `old` goes out of scope.
  SendMessageW(tooltips_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(design_.font)), FALSE);
}

// Names are compared exactly, case included, and the first match wins if a design lists a name
// twice. Lookups by name in this class go through here, so a misspelt name throws instead of
// yielding a null handle.
size_t DesignedWindow::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < design_.controls.size(); ++i) {
    if (name == design_.controls[i].name) return i;
  }
  throw std::logic_error("the design " + std::string(design_.name) + " has no control " + std::string(name));
}

HWND DesignedWindow::Control(std::string_view name) const { return controls_[IndexOf(name)]; }

void DesignedWindow::SetHint(std::string_view name, const std::wstring& text) {
  const size_t i = IndexOf(name);
  if (!controls_[i]) throw std::logic_error(std::string(name) + " is painted: it has no tooltip");
  // A control without a designed hint is registered once with empty text, because SetTooltipText
  // below changes a tool that must already exist. Later calls skip this step.
  if (!hinted_[i]) {
    AddTooltip(tooltips_, window_, controls_[i], L"");
    hinted_[i] = true;
  }
  SetTooltipText(tooltips_, window_, controls_[i], text);
}

bool DesignedWindow::Built(size_t index) const { return index < built_.size() && built_[index]; }

StringGrid& DesignedWindow::Grid(std::string_view name) const {
  // From gives null for a control of another kind, a panel included, and the check below turns
  // that into an error that names the control. Chart and Tiles work the same way.
  StringGrid* grid = StringGrid::From(Control(name));
  if (!grid) throw std::logic_error(std::string(name) + " is no grid");
  return *grid;
}

ChartControl& DesignedWindow::Chart(std::string_view name) const {
  ChartControl* chart = ChartControl::From(Control(name));
  if (!chart) throw std::logic_error(std::string(name) + " is no chart");
  return *chart;
}

TilePanel& DesignedWindow::Tiles(std::string_view name) const {
  TilePanel* tiles = TilePanel::From(Control(name));
  if (!tiles) throw std::logic_error(std::string(name) + " is no tile box");
  return *tiles;
}

// --- Events ----------------------------------------------------------------------

DesignedWindow::Events& DesignedWindow::EventsOf(std::string_view name, bool keyboard) {
  const size_t i = IndexOf(name);
  if (!controls_[i]) throw std::logic_error(std::string(name) + " is painted: it has no events");
  // The control's keys and focus come through its own window procedure.
  if (keyboard && !subclassed_[i]) {
    // The index serves as the subclass id and comes back to KeyProc as the key into events_.
    // `this` is passed as a plain pointer and is used up to the control's WM_NCDESTROY, so this
    // object has to live until its controls are gone.
    SetWindowSubclass(controls_[i], &DesignedWindow::KeyProc, i, reinterpret_cast<DWORD_PTR>(this));
    subclassed_[i] = true;
  }
  // Creates the entry on first use. A map keeps its nodes in place as others are added, so a
  // callback may bind further controls while Handle or KeyProc still holds a reference to its own
  // entry.
  return events_[i];
}

// Buttons and lamps report a click through WM_COMMAND and end up in the commands table. Labels
// call back directly without passing through Handle, which is why their callback is wrapped in
// Guarded here.
void DesignedWindow::OnClick(std::string_view name, Callback fn) {
  const ControlDesign& d = design_.controls[IndexOf(name)];
  switch (d.kind) {
    case ControlKind::kButton:
    case ControlKind::kRadio:
    case ControlKind::kCheckBox:
      OnCommand(name, BN_CLICKED, std::move(fn));
      return;
    case ControlKind::kLamp:
      // A lamp tells its parent of a click as a static control does.
      OnCommand(name, STN_CLICKED, std::move(fn));
      return;
    case ControlKind::kLabel:
    case ControlKind::kLink:
      SetLabelClick(Control(name), [this, fn = std::move(fn)] { Guarded(fn); });
      return;
    default:
      break;
  }
  throw std::logic_error(std::string(name) + " takes no click");
}

void DesignedWindow::OnDoubleClick(std::string_view name, Callback fn) {
  if (!IsLabel(design_.controls[IndexOf(name)].kind))
    throw std::logic_error(std::string(name) + " is no label");
  SetLabelDoubleClick(Control(name), [this, fn = std::move(fn)] { Guarded(fn); });
}

void DesignedWindow::OnCommand(std::string_view name, WORD code, Callback fn) {
  // One callback per code: binding the same code again replaces the earlier one. OnNotify,
  // OnKeyDown and OnChar keep to the same rule.
  EventsOf(name, false).commands[code] = std::move(fn);
}

void DesignedWindow::OnNotify(std::string_view name, UINT code, Callback fn) {
  EventsOf(name, false).notifies[code] = std::move(fn);
}

void DesignedWindow::OnKeyDown(std::string_view name, WPARAM key, Callback fn) {
  // The key is a virtual key code here and a character code in OnChar. The two agree for Tab (9),
  // Enter (13) and Escape (27), but not for keys in general: the full stop is VK_OEM_PERIOD as a
  // key and 46 as a character.
  EventsOf(name, true).keys_down[key] = std::move(fn);
}

void DesignedWindow::OnChar(std::string_view name, WPARAM key, Callback fn) {
  // Key down and character are separate messages. Handling WM_KEYDOWN does not stop the WM_CHAR
  // that TranslateMessage posts for the same key, so keeping Enter's character from an edit takes
  // a binding of 13 here.
  EventsOf(name, true).chars[key] = std::move(fn);
}

void DesignedWindow::OnFocusLost(std::string_view name, Callback fn) {
  EventsOf(name, true).focus_lost = std::move(fn);
}

void DesignedWindow::SetDefaultButton(std::string_view name) {
  const size_t i = IndexOf(name);
  if (design_.controls[i].kind != ControlKind::kButton)
    throw std::logic_error(std::string(name) + " is no button");
  // Two halves: the id kept here answers DM_GETDEFID, which makes Enter click the button, and
  // BM_SETSTYLE below merely draws it as the default. Zero stands for no default button.
  default_button_ = kDesignIdBase + static_cast<int>(i);
  SendMessageW(controls_[i], BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void DesignedWindow::BindGrid(std::string_view name,
                              std::function<void(const StringGrid::CellContext&)> paint_cell,
                              Callback selection_changed, std::function<void(int row)> double_click) {
  // The set replaces the one the grid was built with, so the error hook must be passed again or it
  // would be lost. A callback left out is empty afterwards, even if an earlier call had set it; a
  // second call has to name them all.
  StringGrid::Callbacks callbacks;
  callbacks.paint_cell = std::move(paint_cell);
  callbacks.selection_changed = std::move(selection_changed);
  callbacks.double_click = std::move(double_click);
  callbacks.on_error = on_error_;
  Grid(name).SetCallbacks(std::move(callbacks));
}

void DesignedWindow::BindChartResized(std::string_view name, Callback resized) {
  ChartControl::Callbacks callbacks;
  callbacks.resized = std::move(resized);
  callbacks.on_error = on_error_;
  Chart(name).SetCallbacks(std::move(callbacks));
}

void DesignedWindow::BindSplitter(std::string_view name, Callback drag_started,
                                  std::function<void(int dy)> dragged) {
  // As with the grid, the whole set is replaced, error hook included.
  SplitterBar* bar = SplitterBar::From(Control(name));
  if (!bar) throw std::logic_error(std::string(name) + " is no splitter bar");
  SplitterBar::Callbacks callbacks;
  callbacks.drag_started = std::move(drag_started);
  callbacks.dragged = std::move(dragged);
  callbacks.on_error = on_error_;
  bar->SetCallbacks(std::move(callbacks));
}

LRESULT CALLBACK DesignedWindow::KeyProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR index,
                                         DWORD_PTR data) {
  auto* self = reinterpret_cast<DesignedWindow*>(data);
  const auto found = self->events_.find(index);
  // The subclass has to come off before the window is gone. The message is still passed on below,
  // so the control does its own clean-up.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &DesignedWindow::KeyProc, index);
  if (found == self->events_.end()) return DefSubclassProc(hwnd, msg, wparam, lparam);
  Events& e = found->second;
  switch (msg) {
    case WM_GETDLGCODE:
      // The keys the control acts on are kept from the dialog keys.
      if (lparam) {
        // With a message in lparam the dialog manager asks about that one key. Both tables are
        // searched whichever message it is: with Enter bound as the character 13 alone, its key
        // down must still get through, or the dialog would take it as the default button and no
        // WM_CHAR would follow.
        const WPARAM key = reinterpret_cast<const MSG*>(lparam)->wParam;
        if (e.keys_down.contains(key) || e.chars.contains(key)) return DLGC_WANTALLKEYS;
      }
      break;
    case WM_KEYDOWN:
      if (const auto k = e.keys_down.find(wparam); k != e.keys_down.end()) {
        self->Guarded(k->second);
        return 0;
      }
      break;
    case WM_CHAR:
      if (const auto k = e.chars.find(wparam); k != e.chars.end()) {
        self->Guarded(k->second);
        return 0;  // no beep: the control itself has nothing to do with the key
      }
      break;
    case WM_KILLFOCUS:
      if (e.focus_lost) {
        // The control finishes its own handling first, so the callback sees it as it is without
        // the focus. The result is kept because the callback has no say in it.
        const LRESULT result = DefSubclassProc(hwnd, msg, wparam, lparam);
        self->Guarded(e.focus_lost);
        return result;
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

// --- Places ------------------------------------------------------------------------

void DesignedWindow::SetDockedHeight(const char* name, int height) {
  // Called only for its throw on an unknown name; the index is not needed. The new height takes
  // effect when Rects is next computed, as nothing is moved here.
  IndexOf(name);
  for (DockedHeight& h : heights_) {
    if (std::string_view(h.name) == name) {
      h.height = height;
      return;
    }
  }
  heights_.push_back({name, height});
}

std::vector<LayoutRect> DesignedWindow::Rects() const {
  RECT c;
  GetClientRect(window_, &c);
  // A client rectangle starts at 0,0, so right and bottom are its width and height. They are in
  // real pixels while the design is in design pixels, hence the DPI passed along.
  return LayOutWindow(design_, {static_cast<int>(c.right), static_cast<int>(c.bottom)}, dpi_.dpi, heights_);
}

void DesignedWindow::LayOut() { Place(Rects()); }

void DesignedWindow::PlacedByWindow(std::string_view name) { placed_by_window_[IndexOf(name)] = true; }

void DesignedWindow::PlaceControl(HWND control, const LayoutRect& r) {
  // The control is drawn anew at its new place: without SWP_NOCOPYBITS the
  // system copies what the control showed at its old place into the new one
  // and repaints only what was uncovered; while the window grows, the old
  // place in a freshly enlarged window surface holds nothing yet (Wine), so
  // the buttons and labels anchored to the bottom and right came out as blank
  // boxes, scraps of text or pieces of their neighbours.
  RECT now;
  GetWindowRect(control, &now);
  // GetWindowRect answers in screen coordinates and `r` is relative to the parent; the comparison
  // below needs both in the same system.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&now), 2);
  // A control already in its place is left alone, since SWP_NOCOPYBITS would make even an
  // unchanged one draw itself again at every layout.
  if (now.left == r.x && now.top == r.y && now.right - now.left == r.width &&
      now.bottom - now.top == r.height)
    return;
  SetWindowPos(control, nullptr, r.x, r.y, std::max(0, r.width), std::max(0, r.height),
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void DesignedWindow::Place(const std::vector<LayoutRect>& rects) {
  // The splitter bars move first and the docked controls last: a control
  // that grows into the place another one leaves is placed once that one has
  // gone, so that nothing of it stays behind on the grown control.
  const auto& controls = design_.controls;
  std::vector<size_t> order(controls.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The kind is tested before the dock, so a docked splitter bar still goes first. A docked grid,
  // an undocked label and a splitter bar, listed in that order, are placed as 2, 1, 0. The stable
  // sort keeps the design's order within a rank.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto rank = [](const ControlDesign& d) {
      return d.kind == ControlKind::kSplitterBar ? 0 : d.dock == Dock::kNone ? 1 : 2;
    };
    return rank(controls[a]) < rank(controls[b]);
  });
  for (const size_t i : order) {
    // Controls past the end of a short list stay where they are, as do those the window places
    // itself.
    if (!controls_[i] || placed_by_window_[i] || i >= rects.size()) continue;
    const ControlDesign& d = controls[i];
    LayoutRect r = rects[i];
    if (d.auto_size) {
      // Measured from the text the control shows now, not its designed caption, so a label whose
      // text has changed gets its new size at the next layout. The position still comes from the
      // rectangle.
      const SIZE size = MeasureText(Font(d.font), WindowText(controls_[i]));
      r.width = size.cx;
      r.height = size.cy;
    }
    PlaceControl(controls_[i], r);
  }
}

// --- Messages ----------------------------------------------------------------------

HBRUSH DesignedWindow::BrushOf(COLORREF colour) {
  auto& brush = brushes_[colour];
  // Made once per colour and kept until this object goes: the system paints with the brush after
  // WM_CTLCOLOR has returned it and does not take it over, so it cannot be a local.
  if (!brush) brush = std::make_unique<GdiObject<HBRUSH>>(CreateSolidBrush(colour));
  return *brush;
}

void DesignedWindow::Paint(HDC dc, const RECT& client) const {
  // The panels are painted, not created; the controls lie on them.
  FillSolid(dc, client, design_.colour);
  bool panels = false;
  for (const ControlDesign& d : design_.controls)
    panels = panels || d.kind == ControlKind::kPanel || d.kind == ControlKind::kRaisedPanel;
  if (!panels) return;
  const std::vector<LayoutRect> rects = Rects();
  // Panels are filled in the design's order, so one that lies on another must come after it in the
  // list or it would be painted over.
  for (size_t i = 0; i < design_.controls.size(); ++i) {
    const ControlDesign& d = design_.controls[i];
    if (d.kind != ControlKind::kPanel && d.kind != ControlKind::kRaisedPanel) continue;
    const RECT r{rects[i].x, rects[i].y, rects[i].Right(), rects[i].Bottom()};
    FillSolid(dc, r, BackgroundOf(design_, d));
    if (d.kind == ControlKind::kRaisedPanel) DrawRaisedBevel(dc, r);
  }
}

// False leaves the message to the window's own procedure; `result` counts only with true and is 0
// unless a case sets it.
bool DesignedWindow::Handle(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_ERASEBKGND:
      // Nonzero tells the system the background is done. Paint fills it in the off-screen copy,
      // which avoids a flash between erasing and drawing.
      result = 1;
      return true;
    case WM_PAINT:
      PaintDoubleBuffered(window_, [this](HDC mem, const RECT& client) { Paint(mem, client); });
      return true;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      info->ptMinTrackSize = POINT{dpi_(design_.min_size.width), dpi_(design_.min_size.height)};
      return true;
    }
    case WM_DPICHANGED: {
      // Moved to a screen of another DPI: the design scaled anew; the window
      // lays its controls out again at the size the system suggests.
      SetDpi(HIWORD(wparam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      // By now the fonts and the scale are the new ones, so a layout set off by this resize
      // measures its text correctly.
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(window_, nullptr, TRUE);
      return true;
    }
    case DM_GETDEFID:
      if (!default_button_) return false;
      result = MAKELRESULT(default_button_, DC_HASDEFID);
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The radios and check boxes on their parent's colour, in their own.
      const int index = GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) - kDesignIdBase;
      // The id alone proves nothing, as another child may carry a number in the same range; the
      // sender must also be the very window kept at that index.
      if (index < 0 || static_cast<size_t>(index) >= controls_.size() ||
          controls_[static_cast<size_t>(index)] != reinterpret_cast<HWND>(lparam))
        return false;
      const ControlDesign& d = design_.controls[static_cast<size_t>(index)];
      if (!ColouredByParent(d.kind)) return false;
      const HDC dc = reinterpret_cast<HDC>(wparam);
      const COLORREF background = BackgroundOf(design_, d);
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, background);
      SetTextColor(dc, d.text_colour);
      result = reinterpret_cast<LRESULT>(BrushOf(background));
      return true;
    }
    case WM_COMMAND: {
      // Stands before the lparam test because the dialog keys send IDCANCEL for Escape with a null
      // lparam when no control has that id; below, it would be turned away as a menu command.
      if (LOWORD(wparam) == IDCANCEL && escape_) {
        Guarded(escape_);
        return true;
      }
      if (!lparam) return false;  // a menu's or an accelerator's
      const int index = static_cast<int>(LOWORD(wparam)) - kDesignIdBase;
      if (index < 0 || static_cast<size_t>(index) >= controls_.size() ||
          controls_[static_cast<size_t>(index)] != reinterpret_cast<HWND>(lparam))
        return false;
      const auto e = events_.find(static_cast<size_t>(index));
      if (e == events_.end()) return false;
      const auto c = e->second.commands.find(HIWORD(wparam));
      if (c == e->second.commands.end()) return false;
      Guarded(c->second);
      return true;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      for (const auto& [index, e] : events_) {
        // Matched by window handle, not id. Only controls with a binding are in events_, so
        // notifications from the others, the tooltips among them, fall through to false.
        if (controls_[index] != header->hwndFrom) continue;
        const auto n = e.notifies.find(header->code);
        if (n == e.notifies.end()) return false;
        Guarded(n->second);
        return true;
      }
      return false;
    }
    case WM_CLOSE:
      // With an Escape callback bound, the close does not reach the default procedure: the window
      // stays open unless the callback destroys it, which lets the callback refuse.
      if (!escape_) return false;
      Guarded(escape_);
      return true;
    default:
      return false;
  }
}

}  // namespace tovane::win32
