/*
 * Keeps active and ended alerts in one list in the order they were raised, and copies an alert to
 * a second list whenever it starts, changes or ends. Raise, Update and End look the condition up
 * through FindActive, which can stop at the first match because Raise refuses a second active
 * alert. TakeChanges empties the second list without touching the first.
 */
#include "attention/alert_book.h"

#include <algorithm>

namespace tovane {

const char* AlertKindName(AlertKind kind) {
  switch (kind) {
    case AlertKind::kPaper:
      return "paper";
    case AlertKind::kIdle:
      return "idle";
    case AlertKind::kTrouble:
      return "trouble";
    case AlertKind::kReport:
      return "report";
    case AlertKind::kRecord:
      break;
  }
  return "record";
}

Alert* AlertBook::FindActive(AlertKind kind, const std::string& subject) {
  for (Alert& a : alerts_)
    if (a.Active() && a.kind == kind && a.subject == subject) return &a;
  return nullptr;
}

const Alert* AlertBook::ActiveOf(AlertKind kind, const std::string& subject) const {
  return const_cast<AlertBook*>(this)->FindActive(kind, subject);
}

bool AlertBook::Raise(const Alert& alert) {
  if (FindActive(alert.kind, alert.subject)) return false;
  Alert started = alert;
  // Whatever end the caller passed, the alert starts active; otherwise FindActive would miss it
  // and a second one could start.
  started.end.reset();
  alerts_.push_back(std::move(started));
  Changed(alerts_.back());
  return true;
}

void AlertBook::Update(AlertKind kind, const std::string& subject, const std::string& text,
                       AttentionLevel level) {
  if (Alert* a = FindActive(kind, subject); a && (a->text != text || a->level != level)) {
    a->text = text;
    a->level = level;
    Changed(*a);
  }
}

bool AlertBook::End(AlertKind kind, const std::string& subject, AttentionTime at) {
  Alert* a = FindActive(kind, subject);
  if (!a) return false;
  // An end is never before its start, even if the clock was set back: start 5000 and at 4000 give
  // end 5000.
  a->end = std::max(at, a->start);
  Changed(*a);
  return true;
}

void AlertBook::EndAll(AlertKind kind, AttentionTime at) {
  for (Alert& a : alerts_) {
    if (a.Active() && a.kind == kind) {
      a.end = std::max(at, a.start);
      Changed(a);
    }
  }
}

std::vector<Alert> AlertBook::Active() const {
  std::vector<Alert> active;
  for (const Alert& a : alerts_)
    if (a.Active()) active.push_back(a);
  return active;
}

AttentionLevel AlertBook::Worst() const {
  AttentionLevel worst = AttentionLevel::kQuiet;
  for (const Alert& a : alerts_)
    if (a.Active() && a.level > worst) worst = a.level;
  return worst;
}

std::vector<Alert> AlertBook::TakeChanges() {
  // The entries are copies from the moment of each change, so an alert raised and then updated
  // between two calls comes out twice.
  std::vector<Alert> changes;
  changes.swap(changes_);
  return changes;
}

void AlertBook::ForgetEndedBefore(AttentionTime before) {
  std::erase_if(alerts_, [before](const Alert& a) { return a.end && *a.end < before; });
}

}  // namespace tovane
