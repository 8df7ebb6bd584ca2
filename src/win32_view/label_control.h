#pragma once
// The window's painted little controls: labels (a text in a font and colour
// on a background, aligned in their box, optionally a link that acts on a
// left click released over it) and lamps (a filled 10x9 rectangle with a
// black outline whose fill shows a watcher's state). Both are child windows,
// so each has its control ID, its tooltip and its text for WM_GETTEXT.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace tovane::win32 {

struct LabelStyle {
  HFONT font = nullptr;  // not owned; lives as long as the window
  COLORREF text = 0;
  COLORREF background = 0;  // painted behind the text (the parent's colour for a transparent label)
  UINT align = DT_CENTER | DT_VCENTER;  // DrawText alignment flags
  bool wrap = false;                    // breaks its text into lines at words (else one line)
  std::function<void()> on_click;       // set: a link with a hand cursor
  std::function<void()> on_double_click;  // set: a double click with the left button acts
};

HWND CreateLabel(HWND parent, int id, const std::wstring& text, LabelStyle style);
// What a left click released over the label does (it becomes a link, with a
// hand cursor), and what a double click does; the callers guard them.
void SetLabelClick(HWND label, std::function<void()> on_click);
void SetLabelDoubleClick(HWND label, std::function<void()> on_double_click);
// Changes a label's background (the remaining length's colour).
void SetLabelBackground(HWND label, COLORREF background);
// Changes a label's text colour.
void SetLabelColour(HWND label, COLORREF text);
// A new font (the window's DPI changed); the old one may be deleted after.
void SetLabelFont(HWND label, HFONT font);
// Sets the text and repaints when it changed.
void SetLabelText(HWND label, const std::wstring& text);

// A lamp's click reaches its parent as WM_COMMAND with STN_CLICKED.
// `outline`: the colour around its fill (the lamp's designed text colour).
HWND CreateLamp(HWND parent, int id, const std::wstring& hint, COLORREF outline);
// The lamp's tooltip in `tooltips` (registered for it with `owner`) and its
// window text, so that it reads back with WM_GETTEXT; lines end in '\n'.
void SetLampHint(HWND lamp, HWND tooltips, HWND owner, const std::wstring& hint);
// The lamp's fill follows the state as the design's lamp fills give it
// (LampFillOf); a code they lack keeps the fill. kLampUnreported until the
// first state.
void ShowLampState(HWND lamp, uint8_t state);

}  // namespace tovane::win32
