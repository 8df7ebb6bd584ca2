#pragma once
// The window on a test shop, as the commands' tests need it beside the
// command: the controller over a fake view, working in the shop's folder on
// 2016-03-01, started. `clock_ms`, when given, is the window's clock.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "cli_world.h"
#include "controller/fake_ui.h"
#include "controller/monitor_controller.h"

namespace tovane::test {

struct ShopWindow {
  explicit ShopWindow(const TestShop& shop, std::function<int64_t()> clock_ms = {}) {
    ui.today = {2016, 3, 1};
    view.picked = ui.today;
    ControllerOptions options;
    options.app_dir = shop.work_dir() + "/";
    if (clock_ms) options.clock_ms = std::move(clock_ms);
    controller.emplace(view, ui, options);
    controller->Start();
  }

  tovane::testing::FakeView view;
  tovane::testing::FakeUiServices ui;
  std::optional<TMonitorController> controller;
};

}  // namespace tovane::test
