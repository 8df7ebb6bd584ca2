#pragma once
// What the monitor has to tell an operator who is not looking at it: an alert
// (a condition with its start and, once over, its end) and the summary that
// the tray shows. Plain values, shared by the attention unit, the controller
// and both views.
#include <cstdint>
#include <optional>
#include <string>

namespace tovane {

// Times are Unix milliseconds as the monitor's clock gave them.
using AttentionTime = int64_t;

enum class AlertKind {
  kPaper,    // the active roll runs short (once per roll)
  kIdle,     // the print log has not grown for a while with copies waiting
  kTrouble,  // a lamp stayed red
  kReport,   // the daily report could not be written
  kRecord,   // the shop's record could not be written
};

// How bad a condition is; the tray takes its colour from the worst one
// active. Ordered: a greater value is worse.
enum class AttentionLevel { kQuiet = 0, kWarning = 1, kAlarm = 2 };

struct Alert {
  AlertKind kind = AlertKind::kPaper;
  // What the condition is about, so that one condition has one alert at a
  // time: the channel for paper, the lamp's name for trouble, empty otherwise.
  std::string subject;
  std::string title;  // a few words: "Paper running out on channel 1"
  std::string text;   // the sentence an operator acts on
  AttentionLevel level = AttentionLevel::kWarning;
  AttentionTime start = 0;
  std::optional<AttentionTime> end;  // nullopt while it lasts

  bool Active() const { return !end.has_value(); }
  bool operator==(const Alert&) const = default;
};

// "paper", "idle", "trouble", "report", "record": the kind as the record and the
// alerts listing name it.
const char* AlertKindName(AlertKind kind);

struct AttentionSummary {
  bool enabled = true;
  // The tray's tooltip: paper and time left, last print, copies waiting,
  // lamps, one short line each.
  std::string text;
  // The remaining length label's tooltip: the roll and its time left.
  std::string paper;
  AttentionLevel worst = AttentionLevel::kQuiet;
  bool operator==(const AttentionSummary&) const = default;
};

}  // namespace tovane
