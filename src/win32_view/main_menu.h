#pragma once
// What the main window offers beyond its designed controls: the context menu
// (right click on the printer panel, the status line or the grids' empty
// area), the same commands in the window's system menu, and the lamps'
// clicks. It reads the main window's messages before the window does, so the
// window's own handling stays as it was.
//
// Each command runs the action its file registered in MenuCommands: the
// commands that open no window of their own in main_menu.cpp, a window's
// command in the window's own file.
#include <windows.h>

#include <functional>

#include "controller/monitor_controller.h"
#include "controller/monitor_view.h"
#include "design/menu_command_registry.h"
#include "design/window_design.h"

namespace tovane::win32 {

// What a menu command's action gets of the main window.
struct MainWindowParts {
  HWND window;
  IUiServices& ui;
  TMonitorController& controller;
};
// The Win32 view's menu commands.
using MenuCommands = MenuCommandRegistry<void (*)(const MainWindowParts& main)>;

class MainMenu {
 public:
  struct Callbacks {
    std::function<void(MainMenuCommand)> run;
    // Whether a right click at `client` (the grid's client coordinates) falls
    // below the grid's last row.
    std::function<bool(HWND grid, POINT client)> grid_empty_at;
  };

  // Adds the commands to `window`'s system menu.
  MainMenu(HWND window, Callbacks callbacks);

  // What the main window's commands do with its controller: each runs its
  // registered action.
  static Callbacks For(HWND window, IUiServices& ui, TMonitorController& controller);

  // Handles `msg` when it is one of ours; false leaves it to the window.
  bool Handle(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);

  // The menu's texts, as a test reads the open menu.
  static HMENU Build();

 private:
  bool MenuWanted(HWND clicked, POINT screen) const;

  HWND window_;
  Callbacks callbacks_;
};

}  // namespace tovane::win32
