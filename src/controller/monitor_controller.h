#pragma once
// TMonitorController: everything the main window does that is not drawing or
// widget handling. The application state and its pending flags, the 3-second
// tick and its steps in their fixed order, start-up and shut-down, the three
// monitors and their restart cycle, Config.ini, the printer state read, the
// orders rebuild, the group totals, the daily report and its timing, the
// selection check, SPLIT, DEL and the name box. It drives an IMonitorView and
// knows the platform only through IUiServices, so the Qt window, the Win32
// window and the tests share one behaviour.
//
// Threads. Every public method runs on the UI thread. File work (the printer
// state read and the orders rebuild) runs on one worker thread owned by the
// controller; the UI thread only applies finished results, so no share, no
// latency and no size of the day blocks the window. The rules that the
// single-threaded design had still hold:
//  - one rebuild at a time; a request that arrives while one runs stays
//    pending and gives exactly one more rebuild after it;
//  - a tick's rebuild is applied, then the group totals, then the report;
//  - a change of day or REFRESH makes the result of a rebuild in flight
//    stale: it is dropped, never shown, and the rebuild stops reading at
//    once (the requests in flight end, no new one starts); a stale rebuild
//    still waiting for the worker never starts, so REFRESH clicked twenty
//    times gives one rebuild;
//  - the date picker stays disabled until its day's table has arrived;
//  - shut-down waits at most a second for a rebuild in flight, then cancels
//    it, and writes the report only from a table that was built.
//
// The report of a day is written only once that day's table was built
// successfully in this run (the start-up table and a table that failed to
// build are never the shop's record of a day).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "attention/attention.h"
#include "common/config.h"
#include "common/file_system_identity.h"
#include "controller/monitor_lamps.h"
#include "controller/monitor_view.h"
#include "controller/posting_worker.h"
#include "controller/record_writer.h"
#include "controller/ui_services.h"
#include "monitoring/mon_dir_thread.h"
#include "orders/daily_report.h"
#include "orders/day_figures.h"
#include "orders/orders_context.h"
#include "orders/orders_table.h"
#include "orders/selection.h"
#include "orders/storage_rebuild_cache.h"
#include "orders/storage_update.h"

namespace tovane {

struct ControllerOptions {
  // AppDir: where Config.ini and the reports live, ending in a separator.
  std::string app_dir;
  // The locale's decimal separator, for the remaining roll length.
  char decimal_separator = '.';
  // How long the operator may pause typing in the date picker before the
  // typed day counts as picked.
  int pick_settle_ms = 700;
  // Watcher backend (tests force one); kAuto in the windows.
  WatchBackendKind watch_backend = WatchBackendKind::kAuto;
  // The time now in Unix milliseconds, for what attention measures (the
  // paper's rate, the idle printer, a lamp red too long); the system clock
  // when empty. Tests step it by hand.
  std::function<int64_t()> clock_ms = nullptr;
  // How long a write to the shop's record waits for another program's lock.
  int record_busy_timeout_ms = ShopRecord::kBusyTimeoutMs;
};

class TMonitorController {
 public:
  static constexpr int kUpdateIntervalMs = 3000;
  static constexpr int kReportIntervalMs = 10000;
  static constexpr char kKeyEscape = 27;
  static constexpr char kKeyEnter = 13;

  TMonitorController(IMonitorView& view, IUiServices& ui, ControllerOptions options);
  // Runs Shutdown if it has not run yet.
  ~TMonitorController();
  TMonitorController(const TMonitorController&) = delete;
  TMonitorController& operator=(const TMonitorController&) = delete;

  // --- Life cycle -----------------------------------------------------------
  // The start-up sequence (FormCreate): cleared panel, StorageDirPrefix,
  // LoadCFG, header rows, today in the picker, DateText, the three restart
  // requests and the state read request; then both timers start. An error ends
  // the sequence at its step and is dropped (the window still opens).
  void Start();
  // The shut-down sequence (FormDestroy): the report (if its day was built),
  // the watchers detached and stopped (storage, orders, state), SaveCFG, and
  // the 1000 ms pause unless `pause` is false (tests). Runs once.
  void Shutdown(bool pause = true);

  // New paths from the settings window, already written to Config.ini: the
  // table of the old folders is dropped and the three monitors and the state
  // read restart at once with the new ones, as a start starts them.
  void ApplyPaths(const Settings& paths);
  // The paths in use (the [Path] members only).
  Settings Paths() const;
  // What the settings window edits: the paths and the warnings' settings in
  // use.
  Settings SettingsInUse() const;
  // The settings window's OK, Config.ini already written: the warnings take
  // their new switch and thresholds at once (the tray shows it before the
  // next tick; a threshold counts from the next reading), then the paths as
  // ApplyPaths takes them.
  void ApplySettings(const Settings& settings);
  // Whether the paths were never confirmed in the settings window: Config.ini
  // held none of them at Start (a first start, or one whose settings were
  // cancelled). The settings window then opens by itself, once the main
  // window is up, and the paths in use (the defaults) are not written to
  // Config.ini until the operator confirms them with OK.
  bool FirstStart() const { return first_start_; }
  // A click on a lamp: a red one opens the settings window with the focus in
  // that lamp's field.
  void LampClicked(MonitorKind monitor);
  // "Open the working folder": shown in the file manager, or a notice says
  // that it could not be.
  void OpenWorkingFolder();
  // A double click on the total counter, or History… in the context menu:
  // the history window opens on the month of the day shown.
  void lbTotalCountDblClick();
  void HistoryMenuClick() { lbTotalCountDblClick(); }
  // Where the history finds the days' files, as the window reads them now.
  HistoryPlace HistoryPlaceNow() const;
  // `listener` hears of every table built successfully, with the place it
  // was read from and its day (the history window follows them). Returns
  // the id that RemoveTableListener takes.
  using TableListener = std::function<void(const HistoryPlace& place, const CalendarDate& day)>;
  // The figures of the table last built successfully, as the history reads
  // a day (FiguresOfTable), when it holds orders; nullopt otherwise (a day
  // without orders may take its figures from its report, which only a read
  // of the day tells).
  std::optional<DayFigures> BuiltFigures() const;
  int AddTableListener(TableListener listener);
  void RemoveTableListener(int id);
  // The About box: the version, the working folder and the paths as this
  // machine reaches them.
  std::string AboutText(const std::string& version) const;

  // The desktop session is ending (logout, shut-down of the PC): the report
  // (if its day was built) and Config.ini are written now, as shut-down
  // writes them, in case the session's end leaves no time for a normal close.
  // The window stays open. Errors are dropped.
  void SaveSession();

  // --- The scheduler -------------------------------------------------------
  void tmUpdateTimer();
  void Timer1Timer();
  void CreateUpdateOrders();
  bool TestOnline() const;
  void btRefreshClick();

  // --- The date picker -----------------------------------------------------
  // The picker's day changed by typing, arrows or the wheel: it counts as
  // picked after a pause of pick_settle_ms without further change.
  void dtOrdersEdited();
  // The operator committed the picker's day (a day chosen in the calendar,
  // Enter, focus leaving the picker): it counts as picked now.
  void dtOrdersCommitted();
  // A picked day: rebuild for the picker's day when it differs from the day
  // shown (DateText). Disables the picker until that day's table arrives.
  void dtOrdersChange();

  // --- Selection -----------------------------------------------------------
  // The selection check, run after every painted cell and after every
  // selection or current-row change: recomputes the labels, SPLIT/DEL and the
  // group totals when the selection's top, bottom or current row moved.
  void TestAndSelected();
  void UpdateSelectedCount();
  void CalcTotalInSelectedSplitter();
  int GetCurrentSortFromRow() const;

  // --- Splitters -----------------------------------------------------------
  // Throw FileError when Break.txt cannot be written (the window drops it).
  void btCreateBreakClick();
  void btDeleteBreakClick();
  // Esc (27) empties the name box, Enter (13) acts as SPLIT; other keys do
  // nothing here.
  void edBreakNameKeyPress(char key);

  // --- Storage info ---------------------------------------------------------
  // A double click on grid row `row` (the row under the mouse when it was
  // clicked): that row becomes current and its order's storage info window
  // opens. Nothing opens without a sort.
  void sgOrdersDblClick(int row);

  // --- The monitors (public for tests) -------------------------------------
  void OrderMonitorCreate();
  void StorageMonitorCreate();
  void StateMonitorCreate();
  void cnOrderMonitorState(uint8_t state);
  void cnStorageMonitorState(uint8_t state);
  void cnStateMonitorState(uint8_t state);
  void cnOrderMonitorChange() { CreateUpdateOrders(); }
  void cnStorageMonitorChange() { CreateUpdateOrders(); }
  void cnStateMonitorChange() { StateUpdatePending = true; }

  // The error hook: an error that escaped a handler is dropped and the window
  // paints what waits. The views route every handler's error here.
  void AEException();

  // --- Read access (views, storage windows, tests) ------------------------
  const OrdersTable& Table() const { return table_; }
  const OrdersContext& Context() const { return ctx_; }
  const std::string& TotalText() const { return total_text_; }
  const std::string& MachineNetworkName() const { return machine_network_name_; }
  const std::string& AppDir() const { return options_.app_dir; }
  uint8_t LampState(MonitorKind monitor) const { return lamps_.State(monitor); }
  // A lamp's tooltip as shown now (the diagnosis' sentence while it is red).
  const std::string& LampHint(MonitorKind monitor) const { return lamps_.Hint(monitor); }
  bool RebuildInFlight() const;
  // Rebuilds started / results applied so far, and errors dropped (tests).
  int StorageUpdateRuns() const { return storage_update_runs_; }
  int AppliedRebuilds() const { return applied_rebuilds_; }
  int DroppedErrors() const { return dropped_errors_; }
  // Rebuilds that read the day to its end, neither cancelled nor skipped as
  // stale (counted on the worker thread).
  int CompletedRebuilds() const { return rebuilds_->completed.load(); }
  // The day whose table was last built successfully, or empty.
  std::string BuiltDay() const { return built_date_ ? DateTextOf(*built_date_) : std::string(); }
  const TMonDirThread* Monitor(MonitorKind monitor) const;
  const Attention& AttentionNow() const { return *attention_; }
  // The day the clock gave at the last tick (the alerts window lists its
  // alerts).
  const CalendarDate& Today() const { return today_; }
  // `listener` hears of every alert that started, changed or ended (the
  // alerts window follows them). Returns the id RemoveAlertsListener takes.
  int AddAlertsListener(std::function<void()> listener);
  void RemoveAlertsListener(int id);
  // Waits on the UI thread until no file work is queued or running, then
  // applies what finished (tests and shut-down only). False on timeout.
  bool WaitForWorkerIdle(int timeout_ms);
  // The shop's record (Tovane.db in the working folder): each table built
  // and each state reading are written to it on a thread of its own, after
  // they were applied. Why it is not kept, or "" while it is (or nothing
  // was written yet).
  const std::string& RecordReason() const { return record_reason_; }
  // Waits until the record's writes queued so far are done (tests).
  bool WaitForRecordIdle(int timeout_ms);

  // The application state's pending flags.
  bool OrdersUpdatePending = false;
  bool StateUpdatePending = false;
  bool OrderMonitorRestartPending = false;
  bool StorageMonitorRestartPending = false;
  bool StateMonitorRestartPending = false;

 private:
  using Apply = std::function<void()>;
  enum class RebuildCause { kTick, kRefresh, kDayChange };
  struct RebuildDone;

  void LoadCFG();
  void SaveCFG();
  void DateTextUpdate();
  // Runs `job` on the worker; the closure it returns, if any, applies its
  // result on the UI thread.
  void SubmitWork(std::function<Apply()> job);
  void StartStateRead();
  void StartRebuild(RebuildCause cause);
  void ApplyRebuild(RebuildDone done);
  void CreateReportFile();
  // The grid holds the table last built, and it is of the day shown: only
  // then may it be written as that day's report.
  bool ShowsBuiltDay() const;
  void FollowToday();
  void CreatePendingMonitors();
  void MonitorState(MonitorKind monitor, uint8_t state);
  void ReplaceMonitor(MonitorKind monitor, std::string folder, std::string subfolder_prefix,
                      TRootCheck root_check = {});
  void StopMonitor(MonitorKind monitor);
  // The folder a monitor watches, as stored.
  std::string MonitorFolder(MonitorKind monitor) const;
  template <class F>
  void Guarded(F&& f);
  // Feeds attention with `feed`, then tells the view what started and a
  // summary that changed. Attention is the operator's extra: its errors
  // never reach the behaviour that fed it.
  void Attend(const std::function<void(Attention&)>& feed);
  // A lamp's state or tooltip changed: attention follows it.
  void LampChanged(MonitorKind monitor);

  IMonitorView& view_;
  IUiServices& ui_;
  ControllerOptions options_;
  std::unique_ptr<IUiTimer> tmUpdate_;
  std::unique_ptr<IUiTimer> Timer1_;
  std::unique_ptr<IUiTimer> pick_timer_;
  PostingWorker worker_;
  // What earlier rebuilds read from the day's order folders; only the worker
  // thread touches it. REFRESH and a change of day rebuild in full.
  std::shared_ptr<StorageRebuildCache> rebuild_cache_ = std::make_shared<StorageRebuildCache>();

  // The application state.
  std::string machine_network_name_;
  std::string network_root_;
  OrdersContext ctx_;
  OrdersTable table_;
  std::string total_text_ = " 00000 ";
  SelectionTracker selection_tracker_;
  int last_current_row_ = 0;  // with LastSelection: the current row acted on
  ReportTimer report_timer_;
  CalendarDate shown_date_{};  // the day of ctx_.DateText
  std::optional<CalendarDate> built_date_;  // the day of the table last built successfully
  int64_t built_total_ = 0;    // and its printed total
  std::map<int, TableListener> table_listeners_;
  std::map<int, std::function<void()>> alerts_listeners_;
  int next_listener_ = 0;
  bool last_build_ok_ = false;  // the newest rebuild applied succeeded
  // The file system the storage folder lay on when a table with orders was
  // last built from it. A rebuild, or a storage watcher, that finds the
  // folder on another one (a share unmounted, its mount point showing) fails
  // instead of taking the empty folder underneath for a day without orders.
  std::optional<FileSystemIdentity> storage_fs_;
  // The same for the print log folder, when a day's log was last found in it.
  std::optional<FileSystemIdentity> log_fs_;
  // What the day's print log recorded when the table shown was built: the
  // report's guard and the history's reprints need it.
  LogPrints built_log_;
  // Created at Start, once the working folder is known.
  std::unique_ptr<RecordWriter> record_writer_;
  std::string record_reason_;
  CalendarDate today_{};                // the day the clock gave at the last tick
  MonitorLamps lamps_;
  std::shared_ptr<TMonDirThread> monitors_[3];
  std::unique_ptr<Attention> attention_;
  std::optional<AttentionSummary> attention_shown_;

  // Rebuilds: the generation of the newest one started; results of older ones
  // are stale. A tick's request that comes while one runs waits in
  // OrdersUpdatePending.
  uint64_t generation_ = 0;
  // The generation of the newest rebuild, for the worker's rebuilds to see
  // whether they are stale (0 once shut down: every one is).
  struct RebuildShared {
    std::atomic<uint64_t> newest{0};
    std::atomic<int> completed{0};
  };
  std::shared_ptr<RebuildShared> rebuilds_ = std::make_shared<RebuildShared>();
  bool rebuild_in_flight_ = false;
  bool picker_waiting_ = false;  // disabled until the new day's table arrives
  // The storage watcher was replaced because the day changed, while its lamp
  // was green and the day's table was being built: its return to watching
  // asks for no second rebuild.
  bool storage_follows_day_ = false;

  int storage_update_runs_ = 0;
  int applied_rebuilds_ = 0;
  int dropped_errors_ = 0;
  bool started_ = false;
  bool shut_down_ = false;
  bool first_start_ = false;
};

}  // namespace tovane
