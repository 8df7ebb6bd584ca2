#pragma once
// Test doubles for the controller: a view that keeps what it is shown as plain
// values, and UI services whose timers fire when the test says so and whose
// posted tasks run when the test pumps them, on the test's thread (the
// test's "UI thread"). Files, folders, watcher threads and the controller's
// worker thread are real.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/monitor_view.h"
#include "design/window_design.h"
#include "controller/ui_services.h"
#include "monitoring/ui_dispatcher.h"

namespace tovane::testing {

class FakeTimer final : public IUiTimer {
 public:
  FakeTimer(int interval, bool single, std::function<void()> callback)
      : interval_ms(interval), single_shot(single), on_timeout(std::move(callback)) {}
  void Start() override {
    active = true;
    ++starts;
  }
  void Stop() override { active = false; }
  bool Active() const override { return active; }
  // What the platform's timer does when its interval has passed.
  void Fire() {
    if (!active) return;
    if (single_shot) active = false;
    on_timeout();
  }

  int interval_ms;
  bool single_shot;
  std::function<void()> on_timeout;
  bool active = false;
  int starts = 0;
};

class FakeUiServices final : public IUiServices {
 public:
  std::unique_ptr<IUiTimer> CreateTimer(int interval_ms, bool single_shot,
                                        std::function<void()> on_timeout) override {
    auto timer = std::make_unique<FakeTimer>(interval_ms, single_shot, std::move(on_timeout));
    timers.push_back(timer.get());
    return timer;
  }
  void Post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      posted_.push_back(std::move(task));
    }
    arrived_.notify_all();
  }
  std::shared_ptr<IUiDispatcher> WatcherDispatcher() override { return dispatcher; }
  void CloseWatcherDispatcher() override { dispatcher->Close(); }
  CalendarDate Today() const override { return today; }

  // Runs the tasks posted so far; the number run.
  size_t RunPosted() {
    std::deque<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }
  // Waits up to `timeout` for a posted task, then runs what is there.
  size_t WaitAndRunPosted(std::chrono::milliseconds timeout) {
    {
      std::unique_lock lock(mutex_);
      arrived_.wait_for(lock, timeout, [&] { return !posted_.empty(); });
    }
    return RunPosted();
  }
  // The first timer created with this interval (the controller's tmUpdate is
  // 3000 ms, Timer1 10000 ms, the picker's pause 700 ms).
  FakeTimer* Timer(int interval_ms) const {
    for (FakeTimer* t : timers) {
      if (t->interval_ms == interval_ms) return t;
    }
    return nullptr;
  }

  CalendarDate today{2024, 1, 15};
  std::shared_ptr<TUiTaskQueue> dispatcher = std::make_shared<TUiTaskQueue>();
  std::vector<FakeTimer*> timers;

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> posted_;
};

// A view that remembers. The grid's selection is top..bottom with `current`
// one of its ends, as a string grid keeps it.
class FakeView final : public IMonitorView {
 public:
  void ShowPrinterState(const PrinterStatePanel& p) override { panel = p; }
  void ShowLamp(MonitorKind m, uint8_t state) override {
    lamps[static_cast<int>(m)] = state;
    lamp_log[static_cast<int>(m)].push_back(state);
  }
  // As the Qt grid does on a model reset: no row is current and nothing is
  // selected until the controller sets them (read back as row 1).
  void ShowOrdersTable(const OrdersTable& t) override {
    table = t;
    current = top = bottom = 0;
    ++tables_shown;
  }
  void SetCurrentRow(int row) override {
    current = top = bottom = row;
    ++current_rows_set;
  }
  // What the operator's selecting does to the grid (tests only).
  void SetSelection(int c, int t, int b) {
    current = c;
    top = t;
    bottom = b;
  }
  void ScrollToRow(int row) override {
    top_row = row;
    ++scrolls;
  }
  void RepaintOrdersNow() override { ++repaints_now; }
  int VisibleRows() const override { return visible_rows; }
  int TopRow() const override { return top_row; }
  int CurrentRow() const override { return current > 0 ? current : 1; }
  GridSelection Selection() const override {
    if (current <= 0) return GridSelection{CurrentRow(), CurrentRow()};
    return GridSelection{top, bottom};
  }
  // Only a label of the window's design can be set: a name the real views
  // would not find fails the test here (DesignOf throws for an unknown name).
  void ShowLabelText(std::string_view label, const std::string& text) override {
    if (DesignOf(MainWindowDesign(), label).kind != ControlKind::kLabel) {
      throw std::logic_error("not a label: " + std::string(label));
    }
    labels[std::string(label)] = text;
  }
  void ShowSelectedCount(const SelectedCount& c) override {
    count = c;
    ++counts_shown;
  }
  void ShowSplitterTotals(const SplitterTotals& t) override {
    totals = t;
    ++totals_shown;
  }
  std::string BreakName() const override { return break_name; }
  void SetBreakName(const std::string& name) override { break_name = name; }
  CalendarDate PickedDate() const override { return picked; }
  void SetPickedDate(const CalendarDate& d) override { picked = d; }
  void SetDatePickerEnabled(bool e) override {
    picker_enabled = e;
    if (on_picker_enabled) on_picker_enabled(e);
  }
  void ReadLayout(Settings& s) const override { s = layout_now; }
  void ApplyLayout(const Settings& s) override { layout_applied = s; }
  void OpenStorageInfo(int sort, const OrdersContext& ctx) override {
    opened.push_back(sort);
    opened_folder = OrderStorageFolder(ctx, static_cast<uint16_t>(sort));
  }
  void RepaintAll() override { ++repaints_all; }
  void ShowLampHint(MonitorKind m, const std::string& hint) override { lamp_hints[static_cast<int>(m)] = hint; }
  void OpenSettings(SettingsField field) override {
    ++settings_opened;
    settings_focus = field;
  }
  bool OpenFolder(const std::string& folder) override {
    folders_opened.push_back(folder);
    return folder_opens;
  }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void OpenHistory(const CalendarDate& day) override { history_opened.push_back(day); }
  void ShowAttention(const AttentionSummary& s) override {
    attention = s;
    ++attention_shown;
  }
  void NotifyAlert(const Alert& alert) override { alerts.push_back(alert); }

  PrinterStatePanel panel;
  uint8_t lamps[3] = {255, 255, 255};
  // Every state each lamp was shown, in order.
  std::vector<uint8_t> lamp_log[3];
  OrdersTable table;
  int current = 1, top = 1, bottom = 1;
  int top_row = 1;
  int visible_rows = 30;
  int tables_shown = 0;
  int repaints_now = 0;
  int repaints_all = 0;
  std::map<std::string, std::string, std::less<>> labels;  // by design name
  SelectedCount count;
  SplitterTotals totals;
  std::string break_name = "Untitled";
  CalendarDate picked{};
  bool picker_enabled = true;
  // What the toolkit does when the picker is enabled or disabled (a focused
  // picker that loses its focus may report its day as committed).
  std::function<void(bool)> on_picker_enabled;
  Settings layout_now;
  Settings layout_applied;
  std::vector<int> opened;
  std::string opened_folder;
  std::string lamp_hints[3];
  int settings_opened = 0;
  SettingsField settings_focus = SettingsField::kOrder;
  bool folder_opens = true;  // whether the system has a file manager
  std::vector<std::string> folders_opened;
  std::vector<std::string> notices;
  int current_rows_set = 0;
  int scrolls = 0;
  int counts_shown = 0;
  int totals_shown = 0;
  std::vector<CalendarDate> history_opened;
  AttentionSummary attention;
  int attention_shown = 0;
  std::vector<Alert> alerts;  // notified, in order
};

}  // namespace tovane::testing
