// Tovane Monitor on Windows: the window an operator keeps open beside the
// minilab. No command line: everything comes from Config.ini in the working
// directory, as with the Linux window.
// windows.h first: the other system headers build on its types.
// clang-format off
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <commctrl.h>
// clang-format on

#include "win32_view/designed_window.h"
#include "win32_view/monitor_window.h"
#include "win32_view/win32_ui_services.h"
#include "win32_view/win32_util.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  tovane::win32::DeclareDpiAware();
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_DATE_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);

  tovane::win32::Win32UiServices ui;
  int result = 0;
  {
    tovane::win32::MonitorWindow window(ui, show);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      // Tab moves between the controls as in a dialog, in every window that
      // takes the dialog keys (the main window, the settings' Enter and
      // Escape, the history's switch and Escape).
      if (tovane::win32::DesignedWindow::TakeDialogKeys(msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    result = static_cast<int>(msg.wParam);
    // Watchers still waiting for a report are released; nothing more runs.
    ui.Close();
  }  // the controller's shut-down has run at the close; this only releases
  // Threads that nobody waits for may still run (a rebuild over a slow share
  // that shut-down gave up on, a listing, a watcher opening an unreachable
  // path). A normal exit would destroy the program's statics under them
  // before the system ends them; everything we write is already on the disk.
  std::fflush(nullptr);
  std::_Exit(result);
}
