#pragma once
// What each command of the main window's menu does in a view: one action per
// MainMenuCommand, registered by the file that implements it (a window
// registers the command that opens it from its own file), so that no menu
// switches on the commands and a new window's command touches no other
// view file.
//
// `Action` is the view's own callable type (a plain function pointer taking
// what the view's main window offers); each view has its own registry.
// Registration happens during static initialisation, from a namespace-scope
// initialiser:
//
//   [[maybe_unused]] const bool kRegistered = Registry::Register(command, action);
//
// A view library whose windows register themselves must be linked whole (an
// object library): nothing else refers to such a file.
#include <map>
#include <stdexcept>
#include <string>

#include "design/window_design.h"

namespace tovane {

template <class Action>
class MenuCommandRegistry {
 public:
  // Registers `action` for `command`; returns true so that a file can
  // register from an initialiser. A command registered twice is a mistake of
  // the program: throws std::logic_error.
  static bool Register(MainMenuCommand command, Action action) {
    if (!action || !Actions().emplace(command, action).second) {
      throw std::logic_error("menu command " + std::to_string(static_cast<int>(command)) +
                             " registered twice or with no action");
    }
    return true;
  }

  // The action of `command`. A command of the menu's design that no file
  // registered is a mistake of the program, never a dead menu item: throws
  // std::logic_error.
  static Action Of(MainMenuCommand command) {
    const auto found = Actions().find(command);
    if (found == Actions().end()) {
      throw std::logic_error("menu command " + std::to_string(static_cast<int>(command)) + " has no action");
    }
    return found->second;
  }

 private:
  // Made on first use: registrations run during static initialisation, in
  // no order across files.
  static std::map<MainMenuCommand, Action>& Actions() {
    static std::map<MainMenuCommand, Action> actions;
    return actions;
  }
};

}  // namespace tovane
