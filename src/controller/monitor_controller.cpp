#include "controller/monitor_controller.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

#include "common/file_access.h"
#include "common/ini_file.h"
#include "common/numbers.h"
#include "common/paths.h"
#include "diagnosis/diagnosis.h"
#include "controller/monitor_kinds.h"
#include "design/window_design.h"
#include "orders/day_record.h"
#include "orders/history_reader.h"
#include "orders/print_log_folder_check.h"
#include "orders/splitters.h"
#include "orders/storage_root_check.h"
#include "printer_state/printer_state_panel.h"

namespace tovane {

struct TMonitorController::RebuildDone {
  uint64_t generation = 0;
  RebuildCause cause = RebuildCause::kTick;
  CalendarDate date;
  StorageUpdateResult result;
  // Set when the storage folder itself failed the rebuild (missing, or on
  // another file system than expected).
  std::optional<StorageRootFault::Kind> root_fault;
  // The storage folder's file system, when the table has orders and the
  // folder lay on the same one before and after it was read.
  std::optional<FileSystemIdentity> root_identity;
  // The same for the print log folder: set when it failed the rebuild, and
  // its file system when the day's log was found in it and it stayed there.
  std::optional<PrintLogFolderFault::Kind> log_fault;
  std::optional<FileSystemIdentity> log_identity;
  // The day as the record keeps it, when the table has orders.
  std::optional<RecordedDay> recorded;
};

namespace {

// Whether Config.ini holds paths the operator has confirmed: the program
// writes them only then (OK in the settings window), so a file that has none
// comes from a start whose settings were never confirmed.
bool PathsConfirmed(const std::string& config) {
  if (!FileExists(config)) return false;
  const IniFile ini(config);
  for (const char* key : {"Order", "Storage", "MachineNetworkName"}) {
    if (ini.KeyExists("Path", key)) return true;
  }
  return false;
}


}  // namespace

template <class F>
void TMonitorController::Guarded(F&& f) {
  try {
    f();
  } catch (...) {
    AEException();
  }
}

TMonitorController::TMonitorController(IMonitorView& view, IUiServices& ui, ControllerOptions options)
    : view_(view),
      ui_(ui),
      options_(std::move(options)),
      worker_(ui),
      lamps_(
          view, [this](std::function<Apply()> job) { SubmitWork(std::move(job)); },
          [this](MonitorKind monitor) { return MonitorFolder(monitor); },
          [this] {
            DiagnosisInput input;
            input.settings = Paths();
            input.app_dir = options_.app_dir;
            input.config_path = options_.app_dir + "Config.ini";
            input.day = today_;
            return input;
          },
          [this](MonitorKind monitor) { LampChanged(monitor); }) {
  if (!options_.clock_ms) {
    options_.clock_ms = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  attention_ = std::make_unique<Attention>(Settings::Attention{}, options_.clock_ms);
  tmUpdate_ = ui_.CreateTimer(kUpdateIntervalMs, false, [this] { Guarded([this] { tmUpdateTimer(); }); });
  Timer1_ = ui_.CreateTimer(kReportIntervalMs, false, [this] { Guarded([this] { Timer1Timer(); }); });
  pick_timer_ =
      ui_.CreateTimer(options_.pick_settle_ms, true, [this] { Guarded([this] { dtOrdersChange(); }); });
}

TMonitorController::~TMonitorController() {
  Shutdown(false);
  rebuilds_->newest = 0;
  worker_.Close();
}

void TMonitorController::Attend(const std::function<void(Attention&)>& feed) {
  try {
    feed(*attention_);
    for (const Alert& alert : attention_->TakeStarted()) view_.NotifyAlert(alert);
    const std::vector<Alert> changes = attention_->TakeChanges();
    for (const Alert& alert : changes) {
      if (!record_writer_) continue;
      const auto seconds = [](AttentionTime ms) { return ms / 1000; };
      record_writer_->RecordAlert(
          RecordedAlert{seconds(alert.start), AlertKindName(alert.kind), alert.subject, alert.text,
                        alert.end ? std::optional<int64_t>(seconds(*alert.end)) : std::nullopt});
    }
    AttentionSummary summary = attention_->Summary();
    if (attention_shown_ != summary) {
      view_.ShowAttention(summary);
      attention_shown_ = std::move(summary);
    }
    if (!changes.empty()) {
      // A listener may remove itself (its window closing) while it is told.
      const std::map<int, std::function<void()>> listeners = alerts_listeners_;
      for (const auto& [id, listener] : listeners) listener();
    }
  } catch (...) {
  }
}

void TMonitorController::LampChanged(MonitorKind monitor) {
  // Called by the lamps from the constructor's first explanations on, when
  // attention exists already.
  if (!attention_) return;
  Attend([&](Attention& a) {
    const int lamp = static_cast<int>(monitor);
    a.LampState(lamp, DesignOf(MainWindowDesign(), RowOf(monitor).lamp).hint, lamps_.State(monitor));
    a.LampHint(lamp, lamps_.Hint(monitor));
  });
}

void TMonitorController::AEException() {
  ++dropped_errors_;
  view_.RepaintAll();
}

// --- Life cycle --------------------------------------------------------------

void TMonitorController::Start() {
  if (started_) return;
  started_ = true;
  // An error ends the sequence at its step; the window still opens with
  // whatever the earlier steps set up.
  Guarded([this] {
    view_.ShowPrinterState(PrinterStatePanel{});
    ctx_.StorageDirPrefix = "01";
    first_start_ = !PathsConfirmed(options_.app_dir + "Config.ini");
    record_writer_ = std::make_unique<RecordWriter>(
        ui_, ShopRecord::PathIn(options_.app_dir),
        [this](const std::string& reason) {
          if (reason == record_reason_) return;
          record_reason_ = reason;
          // The operator hears of it like a report that cannot be written:
          // what the monitor sees from now on is not kept.
          Attend([&reason](Attention& a) { reason.empty() ? a.RecordKept() : a.RecordNotKept(reason); });
        },
        options_.record_busy_timeout_ms);
    LoadCFG();
    table_ = StartupOrdersTable();
    view_.ShowOrdersTable(table_);
    view_.SetCurrentRow(1);
    view_.ShowSplitterTotals(SplitterTotals{"", {TotalsRow{}}});
    today_ = ui_.Today();
    view_.SetPickedDate(today_);
    DateTextUpdate();
    StorageMonitorRestartPending = true;
    OrderMonitorRestartPending = true;
    StateMonitorRestartPending = true;
    StateUpdatePending = true;
  });
  for (const MonitorRow& row : kMonitorRows) {
    Guarded([&] { lamps_.Explain(row.kind); });
  }
  tmUpdate_->Start();
  Timer1_->Start();
  if (first_start_) {
    // Through the worker, so that it opens over the main window once that is
    // up, and never after the controller is gone.
    SubmitWork([this]() -> Apply {
      return [this] {
        if (!shut_down_) Guarded([this] { view_.OpenSettings(SettingsField::kOrder); });
      };
    });
  }
}

void TMonitorController::ApplyPaths(const Settings& paths) {
  ctx_.OrderPath = paths.order_path;
  ctx_.StoragePath = paths.storage_path;
  machine_network_name_ = paths.machine_network_name;
#if !defined(_WIN32)
  network_root_ = paths.network_root;
  SetNetworkRoot(network_root_);
#endif
  first_start_ = false;
  if (!started_ || shut_down_) return;
  // Whatever was read from the old folders is of no use now: a rebuild in
  // flight is stale, what the cache and the file system check remember
  // belongs to other folders, and no report may be written from the old table.
  rebuilds_->newest = ++generation_;
  rebuild_in_flight_ = false;
  rebuild_cache_ = std::make_shared<StorageRebuildCache>();
  storage_fs_.reset();
  log_fs_.reset();
  if (picker_waiting_) {
    picker_waiting_ = false;
    view_.SetDatePickerEnabled(true);
  }
  table_ = StartupOrdersTable();
  built_date_.reset();
  last_build_ok_ = false;
  view_.ShowOrdersTable(table_);
  view_.SetCurrentRow(1);
  total_text_ = " 00000 ";
  view_.ShowLabelText("lbTotalCount", total_text_);
  UpdateSelectedCount();
  CalcTotalInSelectedSplitter();
  view_.ShowPrinterState(PrinterStatePanel{});
  for (const MonitorRow& row : kMonitorRows) {
    StopMonitor(row.kind);
    lamps_.Reset(row.kind);
  }
  OrdersUpdatePending = false;
  OrderMonitorRestartPending = true;
  StorageMonitorRestartPending = true;
  StateMonitorRestartPending = true;
  StateUpdatePending = true;
  // The restart runs now, not a tick later: the lamps answer the OK.
  tmUpdateTimer();
}

Settings TMonitorController::Paths() const {
  Settings s;
  s.order_path = ctx_.OrderPath;
  s.storage_path = ctx_.StoragePath;
  s.machine_network_name = machine_network_name_;
  s.network_root = network_root_;
  s.share_requests = ctx_.ShareRequests;
  return s;
}

Settings TMonitorController::SettingsInUse() const {
  Settings s = Paths();
  s.attention = attention_->Configuration();
  return s;
}

void TMonitorController::ApplySettings(const Settings& settings) {
  Attend([&settings](Attention& a) { a.Configure(settings.attention); });
  ApplyPaths(settings);
}

void TMonitorController::lbTotalCountDblClick() { view_.OpenHistory(shown_date_); }

HistoryPlace TMonitorController::HistoryPlaceNow() const {
  return HistoryPlace{ctx_, options_.app_dir, storage_fs_, log_fs_};
}

int TMonitorController::AddTableListener(TableListener listener) {
  table_listeners_.emplace(++next_listener_, std::move(listener));
  return next_listener_;
}

void TMonitorController::RemoveTableListener(int id) { table_listeners_.erase(id); }

int TMonitorController::AddAlertsListener(std::function<void()> listener) {
  alerts_listeners_.emplace(++next_listener_, std::move(listener));
  return next_listener_;
}

void TMonitorController::RemoveAlertsListener(int id) { alerts_listeners_.erase(id); }

std::optional<DayFigures> TMonitorController::BuiltFigures() const {
  // A table without orders is not what the history reads for the day (its
  // report or its log stands in), nor one built without the day's log while
  // its report records prints (the report stands in).
  if (!last_build_ok_ || !built_date_ || !TableHasOrders(table_)) return std::nullopt;
  if (!built_log_.found && ReportRecordsPrints(ReportFilePath(options_.app_dir, *built_date_))) return std::nullopt;
  DayFigures figures = FiguresOfTable(*built_date_, table_, built_total_);
  AddReprints(figures, built_log_);
  return figures;
}

void TMonitorController::LampClicked(MonitorKind monitor) {
  if (lamps_.IsRed(monitor)) view_.OpenSettings(RowOf(monitor).field);
}

void TMonitorController::OpenWorkingFolder() {
  const std::string folder = ToSystemPath(options_.app_dir);
  if (view_.OpenFolder(folder)) return;
  // The menu closed and nothing came up: without a word the operator would
  // take the click for lost and try again.
  view_.ShowNotice("The working folder " + folder +
                   " could not be shown: no file manager could be started for it. The reports and "
                   "Config.ini are there.");
}

std::string TMonitorController::AboutText(const std::string& version) const {
  std::string text =
      "Tovane Monitor " + version + "\n\nWorking folder: " + ToSystemPath(options_.app_dir) + "\n";
  for (const MonitorRow& row : kMonitorRows) {
    text += std::string(DesignOf(MainWindowDesign(), row.lamp).hint) + ": " + ToSystemPath(MonitorFolder(row.kind)) +
            "\n";
  }
  text += "Record: " + ShopRecord::PathIn(options_.app_dir) + "\n";
  if (!record_reason_.empty()) text += record_reason_ + "\n";
  return text;
}

void TMonitorController::Shutdown(bool pause) {
  if (shut_down_ || !started_) {
    shut_down_ = true;
    return;
  }
  shut_down_ = true;
  tmUpdate_->Stop();
  Timer1_->Stop();
  pick_timer_->Stop();
  // A rebuild in flight gets one second to finish, so that the report is
  // written from the newest table; after that the report is written from the
  // table shown, which was built, or not at all.
  if (!worker_.Idle()) WaitForWorkerIdle(1000);
  // Whatever still reads is stale now: it stops.
  rebuilds_->newest = 0;
  bool ok = true;
  try {
    CreateReportFile();
  } catch (...) {
    ok = false;
  }
  // Detached first, so none of their later reports reaches us; they end and
  // release themselves, nobody waits for them.
  ui_.CloseWatcherDispatcher();
  StopMonitor(MonitorKind::kStorage);
  StopMonitor(MonitorKind::kOrders);
  StopMonitor(MonitorKind::kState);
  worker_.Close();
  // The record's writes queued so far get a second; what they committed
  // stays whatever becomes of the rest.
  if (record_writer_) record_writer_->Close();
  if (!ok) return;
  try {
    SaveCFG();
  } catch (...) {
    return;
  }
  // One watcher wait: the detached watchers end and release themselves.
  if (pause) std::this_thread::sleep_for(std::chrono::milliseconds(1000));
}

void TMonitorController::SaveSession() {
  if (!started_ || shut_down_) return;
  try {
    CreateReportFile();
  } catch (...) {
  }
  try {
    SaveCFG();
  } catch (...) {
  }
}

// --- Configuration -------------------------------------------------------------

void TMonitorController::LoadCFG() {
  Settings s;
  view_.ReadLayout(s);
  LoadSettings(options_.app_dir + "Config.ini", s);
  view_.ApplyLayout(s);
  ctx_.OrderPath = s.order_path;
  ctx_.StoragePath = s.storage_path;
  ctx_.ShareRequests = s.share_requests;
  machine_network_name_ = s.machine_network_name;
  network_root_ = s.network_root;
  SetNetworkRoot(s.network_root);
  Attend([&s](Attention& a) { a.Configure(s.attention); });
}

void TMonitorController::SaveCFG() {
  Settings s;
  view_.ReadLayout(s);
  s.order_path = ctx_.OrderPath;
  s.storage_path = ctx_.StoragePath;
  s.share_requests = ctx_.ShareRequests;
  s.machine_network_name = machine_network_name_;
  s.network_root = network_root_;
  s.attention = attention_->Configuration();
  // Paths the operator never confirmed (the defaults of a first start whose
  // settings he cancelled) are not written: the next start asks again.
  SaveSettings(options_.app_dir + "Config.ini", s, !first_start_);
}

// --- Scheduler -------------------------------------------------------------------

namespace {

// One step of a tick: the flag is cleared before its work, so a request
// raised meanwhile is kept for the next tick and failed work is not retried
// until asked again; an error ends the step silently and the tick goes on.
template <typename Work>
void RunPending(bool& flag, Work work) {
  if (!flag) return;
  flag = false;
  try {
    work();
  } catch (...) {
  }
}

}  // namespace

void TMonitorController::tmUpdateTimer() {
  tmUpdate_->Stop();
  try {
    FollowToday();
  } catch (...) {
  }
  CreatePendingMonitors();
  RunPending(StateUpdatePending, [this] { StartStateRead(); });
  // One rebuild at a time: a request made while one runs stays pending and
  // is taken by the first tick after it has been applied.
  if (!rebuild_in_flight_) {
    RunPending(OrdersUpdatePending, [this] { StartRebuild(RebuildCause::kTick); });
  }
  // What time alone brings (an idle printer, a lamp red too long).
  Attend([](Attention& a) { a.Evaluate(); });
  tmUpdate_->Start();
}

void TMonitorController::CreatePendingMonitors() {
  RunPending(OrderMonitorRestartPending, [this] { OrderMonitorCreate(); });
  RunPending(StorageMonitorRestartPending, [this] { StorageMonitorCreate(); });
  RunPending(StateMonitorRestartPending, [this] { StateMonitorCreate(); });
}

void TMonitorController::CreateUpdateOrders() { OrdersUpdatePending = TestOnline(); }

bool TMonitorController::TestOnline() const {
  return lamps_.AllWatching();
}

void TMonitorController::btRefreshClick() {
  if (!TestOnline()) return;
  StateUpdatePending = true;
  StartRebuild(RebuildCause::kRefresh);
}

void TMonitorController::dtOrdersEdited() { pick_timer_->Start(); }

void TMonitorController::dtOrdersCommitted() {
  pick_timer_->Stop();
  dtOrdersChange();
}

void TMonitorController::dtOrdersChange() {
  pick_timer_->Stop();
  const CalendarDate picked = view_.PickedDate();
  if (picked.year <= 0 || DateTextOf(picked) == ctx_.DateText) return;
  // The day is taken before anything reaches the view: disabling a focused
  // picker makes some toolkits report the day as committed once more, and
  // that report must find the day already taken.
  DateTextUpdate();
  picker_waiting_ = true;
  try {
    // Disabled until the new day's table has arrived, whatever the outcome.
    view_.SetDatePickerEnabled(false);
    ClearGrid(table_);
    // The grid no longer holds a table that was built: until the new day's
    // table arrives, nothing may be written as any day's report, not even
    // when the operator comes back to the day built last.
    built_date_.reset();
    last_build_ok_ = false;
    view_.ShowOrdersTable(table_);
    view_.SetCurrentRow(1);
    view_.RepaintOrdersNow();
    // The storage watcher follows the day: it watches only the folders the
    // rebuild reads. It is replaced now, before the rebuild reads them, so
    // that a change after that read is heard; its return to watching then
    // needs no second rebuild (which would come seconds later and move the
    // rows under an operator who has started working on the new day).
    if (monitors_[static_cast<int>(MonitorKind::kStorage)]) {
      const bool was_green = lamps_.State(MonitorKind::kStorage) == kMonWatching;
      StorageMonitorRestartPending = false;
      try {
        StorageMonitorCreate();
        storage_follows_day_ = was_green;
      } catch (...) {
        // The tick tries again, as with any watcher that could not start.
        StorageMonitorRestartPending = true;
      }
    }
    StartRebuild(RebuildCause::kDayChange);
  } catch (...) {
    picker_waiting_ = false;
    view_.SetDatePickerEnabled(true);
    throw;
  }
}

void TMonitorController::DateTextUpdate() {
  shown_date_ = view_.PickedDate();
  ctx_.DateText = DateTextOf(shown_date_);
}

void TMonitorController::FollowToday() {
  const CalendarDate now = ui_.Today();
  if (now == today_) return;
  const CalendarDate was = today_;
  today_ = now;
  // A window left open overnight moves on to the new day as if the operator
  // had picked it, unless he picked another day himself.
  if (view_.PickedDate() == was && ctx_.DateText == DateTextOf(was) && !picker_waiting_) {
    view_.SetPickedDate(now);
    dtOrdersChange();
  }
}

// --- File work off the UI thread ----------------------------------------------------

void TMonitorController::SubmitWork(std::function<Apply()> job) {
  // The result is applied on the UI thread, where the worker runs it only
  // while it is open: the controller closes it before it goes away. An error
  // applying it is dropped like any handler's.
  worker_.Submit([job = std::move(job)](const PostingWorker::Link& link) {
    if (Apply apply = job()) {
      link.Post([apply = std::move(apply)] {
        try {
          apply();
        } catch (...) {
        }
      });
    }
  });
}

bool TMonitorController::RebuildInFlight() const { return rebuild_in_flight_; }

void TMonitorController::StartStateRead() {
  const std::string machine = machine_network_name_;
  const char separator = options_.decimal_separator;
  SubmitWork([this, machine, separator]() -> Apply {
    PrinterStatePanel panel;
    // A reading of the printer only when every status file could be read:
    // a share gone is no state of the printer.
    std::optional<StateReading> reading;
    try {
      const StateUpdate update = tovane::CreateUpdateState(machine, separator);
      panel = update.panel;
      if (!update.stop) reading = StateReadingOfPanel(machine, panel, RecordClockNow());
    } catch (...) {
      // The panel as cleared: the read failed before its first value.
    }
    return [this, panel, reading] {
      view_.ShowPrinterState(panel);
      if (reading && record_writer_) record_writer_->RecordState(*reading);
      Attend([&panel](Attention& a) { a.StateRead(panel); });
    };
  });
}

void TMonitorController::StartRebuild(RebuildCause cause) {
  // A tick reuses what unchanged order folders gave; REFRESH and a change of
  // day read everything again.
  const bool full = cause != RebuildCause::kTick;
  const uint64_t generation = ++generation_;
  // An older rebuild still reading or waiting is stale from here on.
  rebuilds_->newest = generation;
  rebuild_in_flight_ = true;
  ++storage_update_runs_;
  const OrdersContext ctx = ctx_;
  const OrdersTable table = table_;
  // The cache lives as long as the jobs that use it, which may outlive us.
  const std::optional<FileSystemIdentity> expected_fs = storage_fs_;
  const std::optional<FileSystemIdentity> expected_log_fs = log_fs_;
  SubmitWork([this, cache = rebuild_cache_, shared = rebuilds_, generation, cause, full, ctx, table,
              expected_fs, expected_log_fs, date = shown_date_, today = today_,
              app_dir = options_.app_dir]() -> Apply {
    const CancelCheck stale = [&shared = *shared, generation] { return shared.newest.load() != generation; };
    if (stale()) return {};
    RebuildDone done;
    done.generation = generation;
    done.cause = cause;
    done.date = date;
    const auto fail = [&done, &table](const std::string& why, const std::string& folder) {
      done.result = StorageUpdateResult{};
      done.result.outcome = StorageUpdateOutcome::kBuildError;
      done.result.table = table;
      done.result.error_cause = why;
      done.result.error_file = folder;
    };
    // A storage folder that is not there, or is no longer the one that held
    // the day's orders, is a failed build, never a day without orders; so is
    // a print log folder that is gone, unreachable or no longer the one that
    // held the logs, never a day without prints.
    if (const std::optional<StorageRootFault> fault = CheckStorageRoot(ctx, expected_fs)) {
      fail(fault->cause, fault->folder);
      done.root_fault = fault->kind;
    } else if (const std::optional<PrintLogFolderFault> log_fault =
                   CheckPrintLogFolder(ctx, expected_log_fs)) {
      fail(log_fault->cause, log_fault->folder);
      done.log_fault = log_fault->kind;
    } else {
      const std::optional<FileSystemIdentity> before = StorageRootIdentity(ctx);
      const std::optional<FileSystemIdentity> log_before = PrintLogFolderIdentity(ctx);
      // A past day's fingerprint, taken before it is read: a change made
      // while it is read then shows as another fingerprint to the history.
      // Today may still change and is recorded without one.
      std::optional<std::string> print;
      if (date < today) {
        const std::map<CalendarDate, std::string> prints =
            DayFingerprints(HistoryPlace{ctx, app_dir, std::nullopt, std::nullopt}, date, date);
        if (const auto found = prints.find(date); found != prints.end()) print = found->second;
      }
      done.result = cache->Update(ctx, table, full, stale);
      if (done.result.outcome == StorageUpdateOutcome::kCancelled) return {};
      if (done.result.outcome == StorageUpdateOutcome::kSuccess && TableHasOrders(done.result.table) &&
          before && before == StorageRootIdentity(ctx)) {
        done.root_identity = before;
      }
      // The log folder's share dropped while the log was looked up: the
      // table may hold the empty folder's "no log", and must not be shown
      // or written as the day's.
      const std::optional<FileSystemIdentity> log_after = PrintLogFolderIdentity(ctx);
      if (done.result.outcome == StorageUpdateOutcome::kSuccess) {
        if (log_before != log_after) {
          fail("the print log folder " + PrintLogFolder(ctx) +
                   " moved to another file system while it was read",
               PrintLogFolder(ctx));
        } else if (done.result.log.found && log_before) {
          done.log_identity = log_before;
        }
      }
      // Made here, off the UI thread; written only if the result is applied.
      if (done.result.outcome == StorageUpdateOutcome::kSuccess && TableHasOrders(done.result.table)) {
        done.recorded = RecordedDayOfTable(date, done.result.table, done.result.total,
                                           done.result.total_text.value_or(""), "window");
        done.recorded->fingerprint = print;
        done.recorded->place = RecordPlaceOf(ctx);
        // The reprints the log records, which the table never counts.
        AddReprints(done.recorded->figures, done.result.log);
      }
    }
    ++shared->completed;
    return [this, d = std::make_shared<RebuildDone>(std::move(done))] { ApplyRebuild(std::move(*d)); };
  });
}

void TMonitorController::ApplyRebuild(RebuildDone done) {
  // A newer rebuild was started (a change of day, REFRESH): this result is
  // stale and never shown.
  if (done.generation != generation_) return;
  rebuild_in_flight_ = false;
  ++applied_rebuilds_;
  struct Reenable {
    TMonitorController* self;
    ~Reenable() {
      if (self->picker_waiting_) {
        self->picker_waiting_ = false;
        self->view_.SetDatePickerEnabled(true);
      }
    }
  } reenable{this};

  StorageUpdateResult& r = done.result;
  // Whether the grid shows exactly this table already: the rebuild then
  // changes nothing on the screen.
  const bool same_table = r.outcome == StorageUpdateOutcome::kSuccess && r.table.rows == table_.rows;
  if (done.root_identity) storage_fs_ = done.root_identity;
  if (done.log_identity) log_fs_ = done.log_identity;
  if (done.log_fault == PrintLogFolderFault::Kind::kOtherFileSystem &&
      lamps_.State(MonitorKind::kOrders) != kMonFailed) {
    // As for the storage folder: the watcher of the folder underneath may
    // go on watching it; the lamp goes red until the share is back.
    StopMonitor(MonitorKind::kOrders);
    MonitorState(MonitorKind::kOrders, kMonFailed);
  }
  if (done.root_fault == StorageRootFault::Kind::kOtherFileSystem &&
      lamps_.State(MonitorKind::kStorage) != kMonFailed) {
    // Its watcher may not have noticed (it watches the folder underneath
    // just as well): the storage lamp goes red and the restart cycle runs,
    // whose new watchers fail as long as the share is gone.
    StopMonitor(MonitorKind::kStorage);
    MonitorState(MonitorKind::kStorage, kMonFailed);
  }
  if (r.outcome == StorageUpdateOutcome::kBadFolder) {
    last_build_ok_ = false;
    return;
  }
  if (same_table) {
    // Nothing moves, nothing is shown again: the current row, the selection,
    // the scroll position and the group totals are those of this table.
    built_date_ = done.date;
    built_total_ = r.total;
    last_build_ok_ = true;
  } else if (r.outcome == StorageUpdateOutcome::kSuccess) {
    // The operator may have moved while the rebuild ran: the row current
    // now is the one kept, clamped into the new table. It and the scroll
    // position are read before the table is shown, since a view may lose
    // them with its rows.
    const int kept_row = view_.CurrentRow();
    const int kept_top = view_.TopRow();
    // The end (the closing empty row) was in view: the operator is following
    // the day as it prints, and the view follows it to the new end. Scrolled
    // away from it, he is looking at (or aiming at) a row: the view keeps its
    // top row, so that nothing moves under the pointer.
    const bool end_in_view = kept_top + view_.VisibleRows() - 1 >= table_.RowCount() - 1;
    table_ = std::move(r.table);
    view_.ShowOrdersTable(table_);
    built_date_ = done.date;
    built_total_ = r.total;
    built_log_ = r.log;
    last_build_ok_ = true;
    const int last_row = std::max(1, table_.RowCount() - 1);
    view_.SetCurrentRow(std::clamp(kept_row, 1, last_row));
    const int end_top = std::clamp(table_.RowCount() - view_.VisibleRows(), 1, last_row);
    view_.ScrollToRow(end_in_view ? end_top : std::clamp(kept_top, 1, end_top));
  } else {
    // The table stays as it was, and so do the current row and the
    // selection; the total label shows what was added before the error.
    last_build_ok_ = false;
  }
  if (r.outcome == StorageUpdateOutcome::kSuccess && done.date == today_) {
    Attend([&](Attention& a) { a.TableBuilt(done.date, table_, r.log); });
  }
  if (r.total_text && *r.total_text != total_text_) {
    total_text_ = *r.total_text;
    view_.ShowLabelText("lbTotalCount", total_text_);
  }
  // The labels and the group totals follow the new data even when the
  // selection did not move. They are computed once: every way a rebuild is
  // asked for wants the group totals right after it, and nothing changes the
  // table in between. The same table gives the same labels and totals.
  if (!same_table) {
    UpdateSelectedCount();
    CalcTotalInSelectedSplitter();
    selection_tracker_.TestAndSelected(view_.Selection());
    last_current_row_ = view_.CurrentRow();
  }

  // The record follows what was built and shown, never a failed or stale
  // rebuild. The print log is read for its paper use even when the day has
  // no order folders (left): it is what remains of a purged day.
  if (r.outcome == StorageUpdateOutcome::kSuccess && record_writer_) {
    if (done.recorded) record_writer_->RecordDay(std::move(*done.recorded));
    record_writer_->RecordPrintLog(ctx_, done.date);
  }

  if (r.outcome == StorageUpdateOutcome::kSuccess && !table_listeners_.empty()) {
    const HistoryPlace place = HistoryPlaceNow();
    // A listener may remove itself (its window closing) while it is told.
    const std::map<int, TableListener> listeners = table_listeners_;
    for (const auto& [id, listener] : listeners) listener(place, done.date);
  }

  // A tick's rebuild ends with the report; its error ends the tick silently.
  if (done.cause == RebuildCause::kTick) {
    try {
      CreateReportFile();
      Attend([](Attention& a) { a.ReportWritten(); });
    } catch (const ReportKeptError&) {
      // A report kept from a table that lost its orders is no failure.
    } catch (const std::exception& e) {
      Attend([&e](Attention& a) {
        a.ReportFailed(std::string("The daily report was not written: ") + e.what());
      });
    } catch (...) {
    }
  }
}

bool TMonitorController::WaitForRecordIdle(int timeout_ms) {
  return !record_writer_ || record_writer_->WaitIdle(std::chrono::milliseconds(timeout_ms));
}

bool TMonitorController::WaitForWorkerIdle(int timeout_ms) {
  const bool idle = worker_.WaitIdle(std::chrono::milliseconds(timeout_ms));
  worker_.RunPosted();
  return idle;
}

// --- Report --------------------------------------------------------------------------

bool TMonitorController::ShowsBuiltDay() const {
  return last_build_ok_ && built_date_ && *built_date_ == shown_date_;
}

void TMonitorController::CreateReportFile() {
  // The report is the shop's record of the day: it is written only from a
  // table of that day that was built, and built by the newest rebuild (after
  // a failed rebuild the total label holds a partial sum).
  if (!ShowsBuiltDay()) return;
  tovane::CreateReportFile(table_, total_text_, *built_date_, options_.app_dir, built_log_);
}

void TMonitorController::Timer1Timer() {
  if (!ShowsBuiltDay()) return;
  try {
    if (report_timer_.Timer1Timer(table_, total_text_, *built_date_, options_.app_dir, built_log_))
      Attend([](Attention& a) { a.ReportWritten(); });
  } catch (const ReportKeptError&) {
    throw;
  } catch (const std::exception& e) {
    Attend(
        [&e](Attention& a) { a.ReportFailed(std::string("The daily report was not written: ") + e.what()); });
    throw;
  }
}

// --- Selection --------------------------------------------------------------------

void TMonitorController::TestAndSelected() {
  // The toolkits report a new selection and a new current row as separate
  // events, in either order: a move of either is acted on, so the labels are
  // always those of the row that SPLIT and DEL will use.
  const bool moved = selection_tracker_.TestAndSelected(view_.Selection());
  const int current = view_.CurrentRow();
  if (!moved && current == last_current_row_) return;
  last_current_row_ = current;
  UpdateSelectedCount();
  CalcTotalInSelectedSplitter();
}

void TMonitorController::UpdateSelectedCount() {
  view_.ShowSelectedCount(tovane::UpdateSelectedCount(table_, view_.CurrentRow(), view_.Selection()));
}

void TMonitorController::CalcTotalInSelectedSplitter() {
  SplitterTotals totals = tovane::CalcTotalInSelectedSplitter(table_, view_.CurrentRow());
  if (totals.rows.empty()) totals.rows.push_back(TotalsRow{});
  view_.ShowSplitterTotals(totals);
}

int TMonitorController::GetCurrentSortFromRow() const {
  return tovane::GetCurrentSortFromRow(table_, view_.CurrentRow());
}

// --- Splitters ----------------------------------------------------------------------

void TMonitorController::btCreateBreakClick() {
  // A write that fails throws before the rebuild request: the folder is then
  // unchanged anyway.
  CreateBreak(ctx_, table_, view_.CurrentRow(), view_.BreakName());
  CreateUpdateOrders();
}

void TMonitorController::btDeleteBreakClick() {
  DeleteBreak(ctx_, table_, view_.CurrentRow());
  CreateUpdateOrders();
}

void TMonitorController::edBreakNameKeyPress(char key) {
  if (key == kKeyEscape) {
    view_.SetBreakName("");
  } else if (key == kKeyEnter) {
    btCreateBreakClick();
  }
}

// --- Storage info ---------------------------------------------------------------------

void TMonitorController::sgOrdersDblClick(int row) {
  if (row < 1 || row >= table_.RowCount()) return;
  if (view_.CurrentRow() != row) view_.SetCurrentRow(row);
  TestAndSelected();
  const int sort = tovane::GetCurrentSortFromRow(table_, row);
  if (sort <= 0) return;
  view_.OpenStorageInfo(sort, ctx_);
}

// --- Monitors ------------------------------------------------------------------------

const TMonDirThread* TMonitorController::Monitor(MonitorKind monitor) const {
  return monitors_[static_cast<int>(monitor)].get();
}

std::string TMonitorController::MonitorFolder(MonitorKind monitor) const {
  switch (monitor) {
    case MonitorKind::kOrders:
      return ctx_.OrderPath;
    case MonitorKind::kStorage:
      return ctx_.StoragePath;
    case MonitorKind::kState:
      break;
  }
  return StateFolderOf(machine_network_name_);
}

void TMonitorController::MonitorState(MonitorKind monitor, uint8_t state) {
  lamps_.Show(monitor, state);
  if (monitor == MonitorKind::kStorage && storage_follows_day_) {
    // The storage watcher replaced for a new day, whose table is being built
    // from a read that began after it was asked to watch: starting keeps a
    // request that is pending, and watching again asks for nothing. A
    // failure goes the usual way.
    if (state == kMonStarting) return;
    storage_follows_day_ = false;
    if (state == kMonWatching) return;
  }
  if (state == kMonFailed) {
    switch (monitor) {
      case MonitorKind::kOrders:
        OrderMonitorRestartPending = true;
        break;
      case MonitorKind::kStorage:
        StorageMonitorRestartPending = true;
        break;
      case MonitorKind::kState:
        StateMonitorRestartPending = true;
        break;
    }
  }
  CreateUpdateOrders();
}

void TMonitorController::cnOrderMonitorState(uint8_t state) { MonitorState(MonitorKind::kOrders, state); }
void TMonitorController::cnStorageMonitorState(uint8_t state) { MonitorState(MonitorKind::kStorage, state); }
void TMonitorController::cnStateMonitorState(uint8_t state) { MonitorState(MonitorKind::kState, state); }

void TMonitorController::StopMonitor(MonitorKind monitor) {
  std::shared_ptr<TMonDirThread> old = std::move(monitors_[static_cast<int>(monitor)]);
  monitors_[static_cast<int>(monitor)].reset();
  if (!old) return;
  // Detached first, so none of its later reports reaches us; it ends and
  // releases itself, the UI thread never waits for it.
  try {
    old->Detach();
    old->Terminate();
  } catch (...) {
  }
}

void TMonitorController::ReplaceMonitor(MonitorKind monitor, std::string folder, std::string subfolder_prefix,
                                        TRootCheck root_check) {
  StopMonitor(monitor);
  void (TMonitorController::*on_change)() = nullptr;
  void (TMonitorController::*on_state)(uint8_t) = nullptr;
  switch (monitor) {
    case MonitorKind::kOrders:
      on_change = &TMonitorController::cnOrderMonitorChange;
      on_state = &TMonitorController::cnOrderMonitorState;
      break;
    case MonitorKind::kStorage:
      on_change = &TMonitorController::cnStorageMonitorChange;
      on_state = &TMonitorController::cnStorageMonitorState;
      break;
    case MonitorKind::kState:
      on_change = &TMonitorController::cnStateMonitorChange;
      on_state = &TMonitorController::cnStateMonitorState;
      break;
  }
  monitors_[static_cast<int>(monitor)] = TMonDirThread::Create(
      std::move(folder), [this, on_change](TMonDirThread*) { Guarded([&] { (this->*on_change)(); }); },
      [this, on_state](TMonDirThread*, uint8_t state) { Guarded([&] { (this->*on_state)(state); }); },
      ui_.WatcherDispatcher(), options_.watch_backend, WatchScope{std::move(subfolder_prefix)},
      std::move(root_check), ctx_.ShareRequests);
}

void TMonitorController::OrderMonitorCreate() {
  // A log folder on another file system than the one that held the day's
  // log fails the watch, as the storage folder's does.
  TRootCheck root_check;
  if (log_fs_) {
    root_check = [ctx = ctx_, expected = log_fs_]() -> std::string {
      const std::optional<PrintLogFolderFault> fault = CheckPrintLogFolder(ctx, expected);
      return fault && fault->kind == PrintLogFolderFault::Kind::kOtherFileSystem ? fault->cause
                                                                                 : std::string();
    };
  }
  ReplaceMonitor(MonitorKind::kOrders, ctx_.OrderPath, "", std::move(root_check));
}

void TMonitorController::StorageMonitorCreate() {
  storage_follows_day_ = false;
  // Only the folders the rebuild reads: the root's own entries and the
  // selected day's order folders, not months of older ones. A storage folder
  // on another file system than the one that held the day's orders fails
  // the watch, as a vanished folder does, until the share is back.
  TRootCheck root_check;
  if (storage_fs_) {
    root_check = [ctx = ctx_, expected = storage_fs_]() -> std::string {
      const std::optional<StorageRootFault> fault = CheckStorageRoot(ctx, expected);
      return fault && fault->kind == StorageRootFault::Kind::kOtherFileSystem ? fault->cause : std::string();
    };
  }
  ReplaceMonitor(MonitorKind::kStorage, ctx_.StoragePath, ctx_.StorageDirPrefix + ctx_.DateText,
                 std::move(root_check));
}

void TMonitorController::StateMonitorCreate() {
  ReplaceMonitor(MonitorKind::kState, StateFolderOf(machine_network_name_), "");
}

}  // namespace tovane
