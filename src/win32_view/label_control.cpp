/*
 * Runs two kinds of small painted child window, text labels and state lamps. Each window has a C++
 * object for its look and its mouse state, which is deleted with the window; the free functions
 * find that object from the HWND, do nothing when there is none, and otherwise change it and ask
 * for a repaint. The text is not in the object: it stays the window's own text, and a label reads
 * it back at each WM_PAINT. Label clicks run stored functions, while a lamp's click is passed to
 * its parent as a command.
 */
#include "win32_view/label_control.h"

#include <commctrl.h>

#include <memory>
#include <optional>

#include "design/window_design.h"
#include "win32_view/base_window.h"
#include "win32_view/view_messages.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

namespace {

class LabelWindow : public BaseWindow<LabelWindow> {
 public:
  explicit LabelWindow(LabelStyle label_style) : style(std::move(label_style)) {}
  // Starts as one pixel at the parent's origin, so a label shows nothing useful until it is
  // placed. For a child window the menu argument carries the control ID.
  static HWND Create(LabelWindow* self, const std::wstring& text, HWND parent, int id) {
    return CreateFor(self, 0, text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  }
  LabelStyle style;
  // True from a press on a link until its release or the loss of the capture, so a release whose
  // press began elsewhere does nothing.
  bool pressed = false;

 private:
  friend class BaseWindow<LabelWindow>;
  // Double clicks: the total counter's opens the history.
  static WindowClass Class() { return WindowClass{kLabelClass, CS_DBLCLKS}; }
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  // A link's action guards itself (it is the owner's); what escapes a
  // label's own painting is dropped, and the label is painted next time.
  void OnError() {}
  // The object is gone after this, so nothing may touch a member once it has run.
  void OnNcDestroy() { delete this; }
};

class LampWindow : public BaseWindow<LampWindow> {
 public:
  explicit LampWindow(COLORREF outline_colour) : outline(outline_colour) {}
  static HWND Create(LampWindow* self, const std::wstring& hint, HWND parent, int id) {
    return CreateFor(self, 0, hint.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  }
  COLORREF outline;
  // The last code given to ShowLampState, even one that has no fill; 255 until the first.
  uint8_t state = 255;
  COLORREF fill = kLampUnreported;

 private:
  friend class BaseWindow<LampWindow>;
  static WindowClass Class() { return WindowClass{kLampClass}; }
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError() {}
  void OnNcDestroy() { delete this; }
};

LRESULT LabelWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  LabelWindow* data = this;
  switch (msg) {
    // Claims the erasing as done: WM_PAINT fills the whole client area itself, and a separate
    // erase would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (data) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillSolid(dc, r, data->style.background);
        const std::wstring text = WindowText(hwnd);
        HGDIOBJ old = SelectObject(dc, data->style.font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, data->style.text);
        // DT_VCENTER works only together with DT_SINGLELINE, so a wrapped label starts at the top
        // of its box. DT_NOPREFIX draws an ampersand as it is.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  data->style.align | (data->style.wrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_NOPREFIX);
        // The font belongs to someone else and cannot be deleted properly while a DC still holds
        // it.
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    // The default handling stores the text but does not repaint the client area, so a plain
    // SetWindowTextW would leave the old text on the screen without this.
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, msg, wparam, lparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
    case WM_NCHITTEST:
      // Transparent to the mouse unless it is a link: tooltips still see it.
      if (!data || !data->style.on_click) return HTCLIENT;
      break;
    case WM_SETCURSOR:
      if (data && data->style.on_click) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDBLCLK:
      // Its owner guards the action, as a link's.
      if (data && data->style.on_double_click) {
        // This press is not recorded, so the release after it finds pressed false: a label with
        // both actions runs on_click once, at the first release, and then this.
        data->style.on_double_click();
        return 0;
      }
      // A link's second click of a quick pair is a press like the first.
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (data && data->style.on_click) {
        data->pressed = true;
        // Brings the release here even when the mouse has left the label; otherwise pressed would
        // stay set.
        SetCapture(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (data && data->pressed) {
        data->pressed = false;
        ReleaseCapture();
        // Acts only when the button is released over the link.
        RECT r;
        GetClientRect(hwnd, &r);
        // With the capture held the point may lie outside, left of or above the label. The cast
        // keeps the sign: a low word of 65531 becomes -5, not a place far to the right.
        const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (PtInRect(&r, p) && data->style.on_click) data->style.on_click();
      }
      return 0;
    // Another window took the mouse: the press is cancelled, and a later release does not act.
    case WM_CAPTURECHANGED:
      if (data) data->pressed = false;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT LampWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_;
  LampWindow* data = this;
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // A shape's pen: a one-pixel outline around the fill.
      FillSolid(dc, r, data ? data->outline : kDesignBlack);
      // The outline is what stays visible of the first fill: a lamp of 10 by 9 pixels keeps 8 by 7
      // for its state's colour.
      InflateRect(&r, -1, -1);
      FillSolid(dc, r, data ? data->fill : kLampUnreported);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONUP:
      // A click on a lamp is its owner's (a red one opens the settings).
      SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_CLICKED),
                   reinterpret_cast<LPARAM>(hwnd));
      return 0;
    // Lets a lamp's state and colour be read from outside by message. The two can disagree after a
    // code that has no fill.
    case kLmState:
      return data ? data->state : 255;
    case kLmFill:
      return data ? static_cast<LRESULT>(data->fill) : 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

HWND CreateLabel(HWND parent, int id, const std::wstring& text, LabelStyle style) {
  // Owned by its window from WM_NCCREATE on (deleted at WM_NCDESTROY).
  return LabelWindow::Create(new LabelWindow(std::move(style)), text, parent, id);
}

// Needs no repaint, as the handler looks at on_click at each mouse message. An empty function
// turns the link back into a plain label.
void SetLabelClick(HWND label, std::function<void()> on_click) {
  if (auto* data = LabelWindow::From(label)) data->style.on_click = std::move(on_click);
}

void SetLabelDoubleClick(HWND label, std::function<void()> on_double_click) {
  if (auto* data = LabelWindow::From(label)) data->style.on_double_click = std::move(on_double_click);
}

void SetLabelBackground(HWND label, COLORREF background) {
  auto* data = LabelWindow::From(label);
  if (!data || data->style.background == background) return;
  data->style.background = background;
  InvalidateRect(label, nullptr, FALSE);
}

void SetLabelColour(HWND label, COLORREF text) {
  auto* data = LabelWindow::From(label);
  if (!data || data->style.text == text) return;
  data->style.text = text;
  InvalidateRect(label, nullptr, FALSE);
}

// Neither font is deleted here: the caller keeps the new one alive until it is replaced or the
// window goes.
void SetLabelFont(HWND label, HFONT font) {
  auto* data = LabelWindow::From(label);
  if (!data) return;
  data->style.font = font;
  InvalidateRect(label, nullptr, FALSE);
}

// No invalidation is needed here, since the WM_SETTEXT handler does it. Comparing first spares a
// repaint when the same text is shown again.
void SetLabelText(HWND label, const std::wstring& text) {
  if (WindowText(label) != text) SetWindowTextW(label, text.c_str());
}

HWND CreateLamp(HWND parent, int id, const std::wstring& hint, COLORREF outline) {
  return LampWindow::Create(new LampWindow(outline), hint, parent, id);
}

void SetLampHint(HWND lamp, HWND tooltips, HWND owner, const std::wstring& hint) {
  // The window text stands for what the tooltip holds. A hint equal to the one CreateLamp got
  // returns here, so the tooltip must have been registered with that same text.
  if (WindowText(lamp) == hint) return;
  SetWindowTextW(lamp, hint.c_str());
  std::wstring text = hint;  // the tooltip control keeps a copy
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = owner;
  // The tooltip control finds a tool by hwnd and uId together, so both must be as they were at its
  // registration.
  ti.uId = reinterpret_cast<UINT_PTR>(lamp);
  ti.lpszText = text.data();
  // A width makes the tooltip break at the hint's line ends.
  SendMessageW(tooltips, TTM_SETMAXTIPWIDTH, 0, 480);
  SendMessageW(tooltips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void ShowLampState(HWND lamp, uint8_t state) {
  auto* data = LampWindow::From(lamp);
  if (!data) return;
  // Stored before the fill is looked up, so an unknown code is still reported by kLmState while
  // the old colour stays.
  data->state = state;
  const std::optional<uint32_t> fill = LampFillOf(state);
  if (!fill) return;
  data->fill = *fill;
  InvalidateRect(lamp, nullptr, FALSE);
  // Paints at once instead of when the message queue runs empty, so the change shows even if this
  // thread is busy next.
  UpdateWindow(lamp);
}

}  // namespace tovane::win32
