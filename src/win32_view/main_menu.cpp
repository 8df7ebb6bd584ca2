/*
 * Offers the design's commands in the window's system menu and in a right-click menu, and turns a
 * pick from either back into its command. Both menus are filled from the same list with the same
 * IDs, so Handle needs one lookup for WM_COMMAND and WM_SYSCOMMAND. The actions for three commands
 * are registered while the program's statics are built, before any window exists.
 */
#include "win32_view/main_menu.h"

#include <shellapi.h>

#include "common/paths.h"
#include "win32_view/view_messages.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {

namespace {

// The commands that open no window of their own.
[[maybe_unused]] const bool kRegistered =
    MenuCommands::Register(MainMenuCommand::kHistory,
                           [](const MainWindowParts& main) { main.controller.HistoryMenuClick(); }) &&
    MenuCommands::Register(MainMenuCommand::kOpenWorkingFolder,
                           [](const MainWindowParts& main) { main.controller.OpenWorkingFolder(); }) &&
    MenuCommands::Register(MainMenuCommand::kAbout, [](const MainWindowParts& main) {
      MessageBoxW(main.window, Wide(main.controller.AboutText(TOVANE_VERSION)).c_str(),
                  Wide(kAboutTitle).c_str(), MB_OK | MB_ICONINFORMATION);
    });

// IDs lie 16 apart because Windows uses the low four bits of a WM_SYSCOMMAND ID itself: a command
// of value 2 gets kIdMenuFirst + 32. kIdMenuFirst must be a multiple of 16 too, or the mask in
// Handle would change the ID.
UINT IdOf(MainMenuCommand command) { return kIdMenuFirst + 16 * static_cast<UINT>(command); }

// False for a greyed item as well as for an unknown ID, so `command` counts only when this returns
// true.
bool CommandOf(UINT id, MainMenuCommand& command) {
  for (const MenuItemDesign& item : MainMenuDesign()) {
    if (IdOf(item.command) == id) {
      command = item.command;
      return item.enabled;
    }
  }
  return false;
}

void AddItems(HMENU menu) {
  for (const MenuItemDesign& item : MainMenuDesign()) {
    AppendMenuW(menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), IdOf(item.command),
                Wide(item.caption).c_str());
  }
}

bool IsClass(HWND hwnd, const wchar_t* cls) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return lstrcmpW(name, cls) == 0;
}

}  // namespace

MainMenu::MainMenu(HWND window, Callbacks callbacks) : window_(window), callbacks_(std::move(callbacks)) {
  if (HMENU system = GetSystemMenu(window_, FALSE)) {
    AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
    AddItems(system);
  }
}

MainMenu::Callbacks MainMenu::For(HWND window, IUiServices& ui, TMonitorController& controller) {
  Callbacks c;
  // The parts are captured with references inside: `ui` and `controller` must outlive these
  // callbacks.
  c.run = [main = MainWindowParts{window, ui, controller}](MainMenuCommand command) {
    MenuCommands::Of(command)(main);
  };
  c.grid_empty_at = [](HWND grid, POINT client) {
    const LRESULT rows = SendMessageW(grid, kGmRowCount, 0, 0);
    const LRESULT last_top = SendMessageW(grid, kGmRowTop, static_cast<WPARAM>(rows - 1), 0);
    // The empty area begins one row height below the last row's top. The height is scaled from 96
    // DPI, so at 144 it is one and a half times kGridRowHeight. A negative top answers false.
    return last_top >= 0 && client.y >= last_top + MulDiv(kGridRowHeight, DpiOf(grid), 96);
  };
  return c;
}

// The caller owns the menu and must destroy it.
HMENU MainMenu::Build() {
  HMENU menu = CreatePopupMenu();
  AddItems(menu);
  return menu;
}

bool MainMenu::MenuWanted(HWND clicked, POINT screen) const {
  // The form's own area (the printer panel and the status line are painted
  // on it), its labels and lamps, and a grid below its last row; a row, a
  // button, the name box and the picker keep their right click.
  if (clicked == window_ || IsClass(clicked, kLabelClass) || IsClass(clicked, kLampClass)) return true;
  if (IsClass(clicked, kGridClass) && callbacks_.grid_empty_at) {
    POINT client = screen;
    ScreenToClient(clicked, &client);
    return callbacks_.grid_empty_at(clicked, client);
  }
  return false;
}

bool MainMenu::Handle(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  MainMenuCommand command{};
  switch (msg) {
    case WM_CONTEXTMENU: {
      // Signed, as a screen left of or above the primary one has negative coordinates.
      POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      const HWND clicked = reinterpret_cast<HWND>(wparam);
      if (lparam == -1) {
        // From the keyboard: at the window's top left corner.
        at = POINT{0, 0};
        ClientToScreen(window_, &at);
      } else if (!MenuWanted(clicked, at)) {
        return false;
      }
      HMENU menu = Build();
      // Without TPM_RETURNCMD the pick is posted to window_ as WM_COMMAND and comes back through
      // Handle, after this menu has been destroyed.
      TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
      DestroyMenu(menu);
      result = 0;
      return true;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // A menu sends zero here and a control its window handle, so a control's notification is not
      // mistaken for a menu pick.
      if (lparam == 0 && CommandOf(static_cast<UINT>(id), command)) {
        callbacks_.run(command);
        result = 0;
        return true;
      }
      return false;
    }
    case WM_SYSCOMMAND:
      // Windows' own commands, such as closing or moving, match no item and go on to the window.
      if (CommandOf(static_cast<UINT>(wparam & 0xFFF0), command)) {
        callbacks_.run(command);
        result = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace tovane::win32
