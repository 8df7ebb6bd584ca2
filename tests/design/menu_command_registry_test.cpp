#include "design/menu_command_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tovane {
namespace {

// A registry of this test's own: a view's registry has its own action type.
std::string g_ran;
using TestAction = void (*)(int);
using TestRegistry = MenuCommandRegistry<TestAction>;

// Registered as a window's file registers its command: from an initialiser.
[[maybe_unused]] const bool kRegistered =
    TestRegistry::Register(MainMenuCommand::kAlerts, [](int n) { g_ran = "alerts " + std::to_string(n); });

TEST(MenuCommandRegistryTest, ACommandRunsTheActionItsFileRegistered) {
  TestRegistry::Of(MainMenuCommand::kAlerts)(3);
  EXPECT_EQ(g_ran, "alerts 3");
}

// A command nobody registered, or one registered twice, is the program's
// mistake and says so, never a menu item that silently does nothing or
// the wrong thing.
TEST(MenuCommandRegistryTest, AMissingOrDoubleRegistrationIsAnError) {
  EXPECT_THROW(TestRegistry::Of(MainMenuCommand::kAbout), std::logic_error);
  EXPECT_THROW(TestRegistry::Register(MainMenuCommand::kAlerts, [](int) {}), std::logic_error);
  EXPECT_THROW(TestRegistry::Register(MainMenuCommand::kAbout, nullptr), std::logic_error);
  // The first registration stands.
  TestRegistry::Of(MainMenuCommand::kAlerts)(4);
  EXPECT_EQ(g_ran, "alerts 4");
}

}  // namespace
}  // namespace tovane
