/*
 * Keeps a notification area icon in step with the attention summary, with an invisible child
 * window as the icon's owner. The free functions find the TrayWindow behind a handle and do
 * nothing for a null one. Show draws the lamp and adds, updates or removes the icon; Balloon can
 * display something only while the icon is added. Clicks come back as kTrayCallback and act on the
 * parent window. Show and Balloon both end by rewriting the window's own text, from which the
 * state is read back.
 */
#include "win32_view/tray_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <string>

#include "design/window_design.h"
#include "win32_view/base_window.h"
#include "win32_view/main_menu.h"
#include "win32_view/view_messages.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

namespace {

constexpr UINT kTrayCallback = WM_APP + 0x140;
constexpr UINT kIconId = 1;

COLORREF ColourOf(AttentionLevel level) { return TrayColourOf(level); }

// A round lamp of `colour` on a transparent ground, as the window's lamps.
HICON LampIcon(COLORREF colour) {
  const int size = GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a bitmap compatible with the fresh memory DC would be monochrome.
  HBITMAP colour_bits = CreateCompatibleBitmap(screen, size, size);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  ReleaseDC(nullptr, screen);
  // The mask: white (transparent) around, black where the lamp is.
  HGDIOBJ old = SelectObject(dc, mask);
  PatBlt(dc, 0, 0, size, size, WHITENESS);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  // The right and bottom edges are exclusive, so at size 16 the lamp spans pixels 1 to 14 and
  // leaves a one-pixel margin.
  Ellipse(dc, 1, 1, size - 1, size - 1);
  SelectObject(dc, colour_bits);
  // The ground must be black in the colour bitmap, because colour pixels under the white part of
  // the mask are XORed with the screen.
  PatBlt(dc, 0, 0, size, size, BLACKNESS);
  HBRUSH brush = CreateSolidBrush(colour);
  SelectObject(dc, brush);
  // Same bounds as in the mask, so that shape and colour coincide; the black pen is still selected
  // and draws the rim.
  Ellipse(dc, 1, 1, size - 1, size - 1);
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour_bits;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are freed here while the caller owns the
  // returned icon.
  DeleteObject(mask);
  DeleteObject(colour_bits);
  return icon;
}

// Copies `text` into a fixed buffer of the notification data, cut to fit.
template <size_t N>
void Put(wchar_t (&buffer)[N], const std::wstring& text) {
  // One place is kept for the terminator: with N = 64, a text of 80 characters is cut to 63.
  const size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = L'\0';
}

// One line of the read-back text: newlines inside a field become " / ".
std::wstring Field(const std::string& utf8) {
  std::wstring w = Wide(utf8);
  std::wstring out;
  for (wchar_t c : w) {
    // Carriage returns are dropped, so "A\r\nB" becomes "A / B".
    if (c == L'\n') {
      out += L" / ";
    } else if (c != L'\r') {
      out += c;
    }
  }
  return out;
}

class TrayWindow : public BaseWindow<TrayWindow> {
 public:
  static HWND Create(TrayWindow* self, HWND owner, int id) {
    return CreateFor(self, 0, L"", WS_CHILD, 0, 0, 0, 0, owner,
                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)));
  }

  void Show(const AttentionSummary& summary);
  void Balloon(const Alert& alert);
  // The tray's menu: the main window's commands.
  void ShowMenu();

 private:
  friend class BaseWindow<TrayWindow>;
  static WindowClass Class() { return WindowClass{kTrayClass}; }
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  void OnError() {}
  void OnNcDestroy() { delete this; }
  NOTIFYICONDATAW Data(UINT flags) const;
  void Remove();
  void UpdateText();

  bool added_ = false;
  HICON icon_ = nullptr;
  COLORREF colour_ = CLR_INVALID;
  std::wstring tip_;
  std::wstring balloons_;  // one line per balloon asked for
};

// The shell identifies the icon by hWnd and uID together, so every call starts from here. It reads
// only the fields named in flags; a caller that passes a text flag fills that text itself.
NOTIFYICONDATAW TrayWindow::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd_;
  data.uID = kIconId;
  data.uFlags = flags;
  data.uCallbackMessage = kTrayCallback;
  data.hIcon = icon_;
  return data;
}

void TrayWindow::Show(const AttentionSummary& summary) {
  if (!summary.enabled) {
    Remove();
    UpdateText();
    return;
  }
  const COLORREF colour = ColourOf(summary.worst);
  // The lamp is redrawn only when its colour changes or no icon exists yet.
  if (colour != colour_ || !icon_) {
    HICON old = icon_;
    icon_ = LampIcon(colour);
    colour_ = colour;
    if (old && !added_) DestroyIcon(old);
    if (added_) {
      NOTIFYICONDATAW data = Data(NIF_ICON);
      Shell_NotifyIconW(NIM_MODIFY, &data);
      // The old icon is freed only after the shell has been given the new one.
      if (old) DestroyIcon(old);
    }
  }
  tip_ = Wide(summary.text);
  // Carries the full set of fields because the same data may serve for NIM_ADD.
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  Put(data.szTip, tip_);
  // Explorer may have restarted since (no icon then): adding again is the
  // remedy a failed modify asks for.
  if (!added_ || !Shell_NotifyIconW(NIM_MODIFY, &data)) added_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  UpdateText();
}

void TrayWindow::Balloon(const Alert& alert) {
  // Recorded before the check of added_, so the read-back text lists a balloon even when no icon
  // is there to show it.
  balloons_ += L"Balloon\t" + Field(alert.title) + L"\t" + Field(alert.text) + L"\n";
  if (added_) {
    NOTIFYICONDATAW data = Data(NIF_INFO);
    Put(data.szInfoTitle, Wide(alert.title));
    Put(data.szInfo, Wide(alert.text));
    data.dwInfoFlags = alert.level == AttentionLevel::kAlarm ? NIIF_ERROR : NIIF_WARNING;
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }
  UpdateText();
}

void TrayWindow::Remove() {
  // Makes a repeated call harmless, as when WM_DESTROY follows a Show that switched the icon off.
  // The drawn icon_ stays for a later Show.
  if (!added_) return;
  NOTIFYICONDATAW data = Data(0);
  Shell_NotifyIconW(NIM_DELETE, &data);
  added_ = false;
}

void TrayWindow::UpdateText() {
  std::wstring tip;
  for (wchar_t c : tip_) tip += c == L'\n' ? std::wstring(L" / ") : std::wstring(1, c);
  const std::wstring text =
      std::wstring(L"Icon\t") + (added_ ? L"shown" : L"none") + L"\nTip\t" + tip + L"\n" + balloons_;
  // Goes straight to the default procedure, which stores the text and later answers WM_GETTEXT
  // with it.
  DefWindowProcW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT TrayWindow::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case kTrayCallback:
      if (LOWORD(lparam) == WM_LBUTTONUP || LOWORD(lparam) == WM_LBUTTONDBLCLK) {
        HWND owner = GetParent(hwnd_);
        // Bringing a minimized window to the foreground would not restore it.
        if (IsIconic(owner)) ShowWindow(owner, SW_RESTORE);
        SetForegroundWindow(owner);
      } else if (LOWORD(lparam) == WM_RBUTTONUP || LOWORD(lparam) == WM_CONTEXTMENU) {
        ShowMenu();
      }
      return 0;
    case WM_DESTROY:
      // Must run while hwnd_ still names the icon's owner, and before the icon's handle is
      // destroyed.
      Remove();
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

void TrayWindow::ShowMenu() {
  // The main window's own menu, owned by it so that its commands reach it
  // as the context menu's do. The menu closes when the operator clicks
  // elsewhere only while its owner is the foreground window.
  HWND owner = GetParent(hwnd_);
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(owner);
  HMENU menu = MainMenu::Build();
  // Returns once the menu has closed; the chosen command is posted to owner as WM_COMMAND, so the
  // menu can be destroyed right after.
  TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, owner, nullptr);
  DestroyMenu(menu);
  PostMessageW(owner, WM_NULL, 0, 0);
}

TrayWindow* Of(HWND tray) { return tray ? TrayWindow::From(tray) : nullptr; }

}  // namespace

// Once the window exists it owns the object, which OnNcDestroy deletes.
HWND CreateTrayIcon(HWND owner, int id) { return TrayWindow::Create(new TrayWindow, owner, id); }

void ShowTrayIcon(HWND tray, const AttentionSummary& summary) {
  if (TrayWindow* t = Of(tray)) t->Show(summary);
}

void ShowTrayBalloon(HWND tray, const Alert& alert) {
  if (TrayWindow* t = Of(tray)) t->Balloon(alert);
}

}  // namespace tovane::win32
