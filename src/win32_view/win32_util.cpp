/*
 * Converts text between UTF-8 and UTF-16, finds the screen's dots per inch, makes and measures
 * fonts, paints, runs tooltips and works out window positions, as thin layers over user32, GDI and
 * the common controls. The functions share no state; the one value kept between calls is DpiOf's
 * looked-up function pointer. Device contexts taken here are given back before returning, with the
 * earlier font, colour or bitmap put back first. A font or tooltip window made here is handed to
 * the caller.
 */
#include "win32_view/win32_util.h"

#include <commctrl.h>

#include <algorithm>

namespace tovane::win32 {

std::wstring Wide(std::string_view utf8) {
  // The conversion call reports a zero length as an error, so empty text is answered before it.
  if (utf8.empty()) return {};
  // This first call only counts. The length is passed explicitly, so no terminator is needed or
  // counted: the two bytes of "é" give n = 1.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

int DpiOf(HWND hwnd) {
  // GetDpiForWindow exists from Windows 10 1607 on; looked up at run time so
  // that the program still starts on older systems.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once, on the first call; a null result is kept too.
  static const auto get_dpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi && hwnd) {
    const UINT dpi = get_dpi(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  // Reached without the function, without a window, or when it answers 0: the whole screen's
  // setting stands in.
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

void DeclareDpiAware() {
  using SetContextFn = BOOL(WINAPI*)(HANDLE);
  const auto set_context = reinterpret_cast<SetContextFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is ((HANDLE)-4).
  if (set_context && set_context(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) return;
  // Also reached when the call above is refused, as when the awareness was already set.
  SetProcessDPIAware();
}

HFONT MakeFont(const wchar_t* family, int pixels, bool bold, bool underline) {
  LOGFONTW lf{};
  lf.lfHeight = -pixels;  // negative: the character height, as the design gives it
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  // Cuts a family name to 31 characters and always ends it with a null.
  lstrcpynW(lf.lfFaceName, family, LF_FACESIZE);
  return CreateFontIndirectW(&lf);
}

SIZE MeasureText(HFONT font, std::wstring_view text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  // Empty text measures 0 by 0; the font's line height replaces the zero, so an empty label keeps
  // its line.
  if (text.empty()) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    size.cy = tm.tmHeight;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  const COLORREF old = SetBkColor(dc, colour);
  // Drawing no text with ETO_OPAQUE fills the rectangle with the background colour, so no brush
  // has to be made and deleted.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void DrawRaisedBevel(HDC dc, const RECT& r) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
  FillSolid(dc, {r.left, r.top, r.right - 1, r.top + 1}, light);
  FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, light);
  // The dark lines run full length and the light ones stop a pixel short, so the top right and
  // bottom left corners are dark.
  FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
  FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, dark);
}

std::wstring WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  // The length asked for first may exceed what is copied, so the text is cut to the count really
  // received, which also drops the null.
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

LRESULT AnswerGetText(const std::wstring& text, WPARAM size, LPARAM buffer) {
  if (size == 0 || buffer == 0) return 0;
  // The size counts the null: with size 5, "Tovane" gives n = 4, so "Tova" is copied and 4
  // returned.
  const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  auto* out = reinterpret_cast<wchar_t*>(buffer);
  std::copy_n(text.data(), n, out);
  out[n] = L'\0';
  return static_cast<LRESULT>(n);
}

HWND CreateTooltips(HWND owner) {
  return CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

void AddTooltip(HWND tooltips, HWND owner, HWND control, const std::wstring& hint) {
  std::wstring text = hint;  // the tooltip control keeps a copy
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // uId is a window handle, and the tooltip control watches that window's mouse messages itself,
  // so nobody has to relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = text.data();
  SendMessageW(tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void SetTooltipText(HWND tooltips, HWND owner, HWND control, const std::wstring& text) {
  std::wstring copy = text;  // the tooltip control keeps a copy
  TOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // The owner and control together identify the tool, so both must be the ones given to
  // AddTooltip.
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = copy.data();
  // Setting a maximum width turns on line breaking; it holds for every tip of this tooltip
  // control.
  SendMessageW(tooltips, TTM_SETMAXTIPWIDTH, 0, 480);
  SendMessageW(tooltips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

POINT CentredOver(HWND owner, int width, int height) {
  RECT o{};
  GetWindowRect(owner, &o);
  POINT at{(o.left + o.right - width) / 2, (o.top + o.bottom - height) / 2};
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  if (GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi)) {
    // The left edge is applied last and wins: on a work area from 0 to 1000, a width of 1200 gives
    // min(x, -200), then 0, so the overflow is on the right.
    at.x = std::max<LONG>(mi.rcWork.left, std::min<LONG>(at.x, mi.rcWork.right - width));
    at.y = std::max<LONG>(mi.rcWork.top, std::min<LONG>(at.y, mi.rcWork.bottom - height));
  }
  return at;
}

PlacementRect OuterRectOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

PlacementRect WorkAreaOf(HWND window) {
  MONITORINFO screen{};
  screen.cbSize = sizeof(screen);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen);
  const RECT& wa = screen.rcWork;
  return {wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top};
}

void PaintDoubleBuffered(HWND hwnd, const std::function<void(HDC, const RECT&)>& paint) {
  PAINTSTRUCT ps;
  // Called even for an empty client area, because it marks the window as painted; otherwise
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  if (client.right > 0 && client.bottom > 0) {
    HDC mem = CreateCompatibleDC(dc);
    // Made from the window's context: a new memory context holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ old = SelectObject(mem, bitmap);
    paint(mem, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
  }
  EndPaint(hwnd, &ps);
}

}  // namespace tovane::win32
