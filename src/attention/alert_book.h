#pragma once
// AlertBook: the alerts of a run, each a condition with its start and end.
// One condition (kind and subject) has at most one alert active at a time:
// raising it again while it lasts changes nothing and notifies nobody, so an
// operator hears of each episode once.
//
// Threads: one thread (the UI thread).
#include <optional>
#include <string>
#include <vector>

#include "attention/alert.h"

namespace tovane {

class AlertBook {
 public:
  // Starts `alert` unless its condition is active already. True when it
  // started (the caller notifies); false leaves the active one as it was.
  bool Raise(const Alert& alert);
  // The active alert of the condition takes `text` and `level` (a paper
  // warning that turns red): no new episode, no new notification.
  void Update(AlertKind kind, const std::string& subject, const std::string& text, AttentionLevel level);
  // Ends the active alert of the condition at `at`; true when one was active.
  bool End(AlertKind kind, const std::string& subject, AttentionTime at);
  // Ends every active alert of `kind`.
  void EndAll(AlertKind kind, AttentionTime at);

  const Alert* ActiveOf(AlertKind kind, const std::string& subject) const;
  // Every alert, oldest first, ended ones included.
  const std::vector<Alert>& All() const { return alerts_; }
  std::vector<Alert> Active() const;
  AttentionLevel Worst() const;
  // Alerts that ended before `before` are forgotten (the book keeps a day).
  void ForgetEndedBefore(AttentionTime before);
  // The alerts started, changed or ended since the last call, as they are
  // now, in the order it happened (the shop's record keeps them).
  std::vector<Alert> TakeChanges();

 private:
  Alert* FindActive(AlertKind kind, const std::string& subject);
  void Changed(const Alert& alert) { changes_.push_back(alert); }
  std::vector<Alert> alerts_;
  std::vector<Alert> changes_;
};

}  // namespace tovane
