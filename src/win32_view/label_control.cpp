#include "win32_view/label_control.h"

#include <memory>

#include "win32_view/view_messages.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

namespace {

struct LabelData {
  LabelStyle style;
  bool pressed = false;
};

struct LampData {
  uint8_t state = 255;
  COLORREF fill = RGB(255, 255, 255);
};

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* data = reinterpret_cast<LabelData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      break;
    }
    case WM_NCDESTROY:
      delete data;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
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
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  data->style.align | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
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
    case WM_LBUTTONDOWN:
      if (data && data->style.on_click) {
        data->pressed = true;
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
        const POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
        if (PtInRect(&r, p) && data->style.on_click) data->style.on_click();
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (data) data->pressed = false;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK LampProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* data = reinterpret_cast<LampData*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new LampData));
      break;
    case WM_NCDESTROY:
      delete data;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // A shape's default pen: a one-pixel black outline around the fill.
      FillSolid(dc, r, RGB(0, 0, 0));
      InflateRect(&r, -1, -1);
      FillSolid(dc, r, data ? data->fill : RGB(255, 255, 255));
      EndPaint(hwnd, &ps);
      return 0;
    }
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

void RegisterLabelClasses() {
  static const bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = LabelProc;
    wc.lpszClassName = kLabelClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = LampProc;
    wc.lpszClassName = kLampClass;
    RegisterClassExW(&wc);
    return true;
  }();
  (void)registered;
}

HWND CreateLabel(HWND parent, int id, const std::wstring& text, LabelStyle style) {
  RegisterLabelClasses();
  auto data = std::make_unique<LabelData>();
  data->style = std::move(style);
  HWND hwnd = CreateWindowExW(0, kLabelClass, text.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                              data.get());
  if (hwnd) data.release();  // owned by the window from WM_NCCREATE on
  return hwnd;
}

void SetLabelBackground(HWND label, COLORREF background) {
  auto* data = reinterpret_cast<LabelData*>(GetWindowLongPtrW(label, GWLP_USERDATA));
  if (!data || data->style.background == background) return;
  data->style.background = background;
  InvalidateRect(label, nullptr, FALSE);
}

void SetLabelFont(HWND label, HFONT font) {
  auto* data = reinterpret_cast<LabelData*>(GetWindowLongPtrW(label, GWLP_USERDATA));
  if (!data) return;
  data->style.font = font;
  InvalidateRect(label, nullptr, FALSE);
}

void SetLabelText(HWND label, const std::wstring& text) {
  if (WindowText(label) != text) SetWindowTextW(label, text.c_str());
}

HWND CreateLamp(HWND parent, int id, const std::wstring& hint) {
  RegisterLabelClasses();
  return CreateWindowExW(0, kLampClass, hint.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void ShowLampState(HWND lamp, uint8_t state) {
  auto* data = reinterpret_cast<LampData*>(GetWindowLongPtrW(lamp, GWLP_USERDATA));
  if (!data) return;
  data->state = state;
  switch (state) {
    case 0: data->fill = RGB(255, 255, 0); break;    // clYellow
    case 1: data->fill = RGB(0, 255, 0); break;      // clLime
    case 2: data->fill = RGB(128, 128, 128); break;  // clGray
    case 3: data->fill = RGB(255, 0, 0); break;      // clRed
    default: return;
  }
  InvalidateRect(lamp, nullptr, FALSE);
  UpdateWindow(lamp);
}

}  // namespace tovane::win32
