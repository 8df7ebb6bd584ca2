#pragma once
// The monitor in the notification area: an icon coloured by the worst
// condition attention has active (green nothing, amber a warning, red an
// alarm), the summary as its tooltip, an alert as its balloon; a click
// brings the main window forward.
//
// The tray is owned by a hidden child window of the main window (class
// kTrayClass, ID kIdTray), which receives the icon's clicks and removes the
// icon when it is destroyed with its parent. Its WM_GETTEXT tells another
// program what the icon was asked to show (view_messages.h), since the
// notification area itself cannot be read back.
#include <windows.h>

#include "attention/alert.h"

namespace tovane::win32 {

HWND CreateTrayIcon(HWND owner, int id);
// The icon shown (added at the first call) or, switched off, removed.
void ShowTrayIcon(HWND tray, const AttentionSummary& summary);
// A balloon over the icon with the alert's title and text.
void ShowTrayBalloon(HWND tray, const Alert& alert);

}  // namespace tovane::win32
