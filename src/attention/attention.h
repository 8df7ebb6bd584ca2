#pragma once
// Attention: what an operator who is not looking at the window must hear of,
// derived from what the monitor sees. The controller feeds it (state
// readings, the day's tables with their print log, the lamps and their
// tooltips, the daily report's writes) and asks it, every tick, what started;
// each platform's view shows the summary in its tray and each started alert
// as a desktop notification.
//
// Conditions, one alert per episode (alert_book.h):
//  - paper: the active roll's forecast (paper_forecast.h) falls under
//    PaperMinutes, or its length turns red; once per roll: only a new roll
//    on that channel ends it;
//  - idle: today's print log has not grown for IdleMinutes (since the
//    monitor first saw the day, when it has not grown yet) while copies
//    wait; it ends when the log grows or nothing waits;
//  - trouble: a lamp red for TroubleSeconds (the restart cycle's yellow in
//    between does not end it), carrying the lamp's tooltip with its
//    diagnosis; green ends it;
//  - report: the daily report could not be written; the next write ends it.
// Disabled, it raises nothing and its summary says so; what it learned is
// kept.
//
// The clock is injected: tests step it by hand. Threads: the UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "attention/alert.h"
#include "attention/alert_book.h"
#include "attention/paper_forecast.h"
#include "attention/work_waiting.h"
#include "common/calendar_date.h"
#include "common/config.h"
#include "orders/log_prints.h"
#include "orders/orders_table.h"
#include "printer_state/printer_state_panel.h"

namespace tovane {

class Attention {
 public:
  using Clock = std::function<AttentionTime()>;
  static constexpr int kLamps = 3;
  // The extra time a red lamp's alert waits for its diagnosis to arrive
  // (the check reads the folder on the worker, which a dead share slows).
  static constexpr AttentionTime kDiagnosisWait = 15000;

  Attention(Settings::Attention settings, Clock clock);

  void Configure(const Settings::Attention& settings);
  const Settings::Attention& Configuration() const { return settings_; }

  // A printer state read that gave a panel (a read that failed gives the
  // cleared panel, which names no channel and is passed over).
  void StateRead(const PrinterStatePanel& panel);
  // A table of `day` built successfully, with the print log it was built
  // from; only tables of today are fed.
  void TableBuilt(const CalendarDate& day, const OrdersTable& table, const LogPrints& log);
  // Lamp `lamp` (0..2) named `name` shows `state` (0 starting, 1 watching,
  // 2 stopped, 3 failed, 255 no report yet).
  void LampState(int lamp, const std::string& name, uint8_t state);
  void LampHint(int lamp, const std::string& hint);
  void ReportWritten();
  void ReportFailed(const std::string& why);
  // The shop's record written again, or why it is not kept.
  void RecordKept();
  void RecordNotKept(const std::string& why);
  // The clock moved: the conditions that time alone brings (idle, trouble).
  void Evaluate();

  // The alerts started since the last call, oldest first.
  std::vector<Alert> TakeStarted();
  // The alerts started, changed or ended since the last call (AlertBook).
  std::vector<Alert> TakeChanges() { return book_.TakeChanges(); }
  AttentionSummary Summary() const;

  const AlertBook& Book() const { return book_; }
  const PaperForecast& Forecast() const { return forecast_; }
  std::optional<AttentionTime> LastPrint() const { return last_print_; }
  const WorkWaiting& Waiting() const { return waiting_; }

 private:
  // A file the shop keeps could not be written: one alert a spell.
  void WriteFailed(AlertKind kind, const char* title, const std::string& why);
  void Raise(Alert alert);
  void CheckPaper(bool red);
  void CheckIdle(AttentionTime now);
  void CheckTrouble(AttentionTime now);
  std::string LampsLine() const;

  Settings::Attention settings_;
  Clock clock_;
  AlertBook book_;
  std::vector<Alert> started_;
  PaperForecast forecast_;
  bool paper_red_ = false;

  // Today's table as last built.
  std::optional<CalendarDate> day_;
  AttentionTime day_seen_since_ = 0;  // when the monitor first saw the day
  WorkWaiting waiting_;
  size_t log_records_ = 0;
  std::map<std::string, int64_t> log_copies_;  // by format: printed and reprinted
  std::optional<AttentionTime> last_print_;

  struct Lamp {
    std::string name;
    uint8_t state = 255;
    std::optional<AttentionTime> red_since;
    std::string hint;
    std::string diagnosis;  // the tooltip that said why, during this red spell
  };
  std::array<Lamp, kLamps> lamps_;
};

}  // namespace tovane
