/*
 * Judges panel readings, log and order counts, lamp states and write failures as they arrive, and
 * keeps the resulting alerts in book_. New alerts pass through Raise, which enters them in the
 * book and queues those that started for TakeStarted; later news of the same condition can update
 * or end the book's entry. Idle and trouble alerts also depend on time passing, so Evaluate has to
 * be called regularly for them to start without a new event. Summary reads the same state and
 * changes nothing.
 */
#include "attention/attention.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "printer_state/remaining_length.h"

namespace tovane {

namespace {

constexpr uint8_t kStarting = 0;
constexpr uint8_t kWatching = 1;
constexpr uint8_t kNoReport = 255;

bool IsRedState(uint8_t state) { return state == 2 || state == 3; }

AttentionTime MinutesMs(double minutes) {
  return static_cast<AttentionTime>(std::llround(minutes * 60000.0));
}

// "12 min", "2 h 5 min", "less than a minute".
std::string Span(AttentionTime ms) {
  // Minutes round down, a negative span (the clock set back) counts as zero, and hours start at
  // 120: 119 minutes stay "119 min".
  const long long minutes = std::max<long long>(0, ms / 60000);
  if (minutes < 1) return "less than a minute";
  if (minutes < 120) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

std::string Copies(int64_t n) { return std::to_string(n) + (n == 1 ? " copy" : " copies"); }

// The reading of a panel: its channel, its length as a number (the label
// writes the locale's separator, a point or a comma), its emulsion.
PaperReading ReadingOf(const PrinterStatePanel& panel, AttentionTime now) {
  PaperReading r;
  r.seen = now;
  int channel = 0;
  const std::string& c = panel.paper_channel;
  const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), channel);
  // The whole text has to be a number: "2a" gives channel 0, which StateRead drops.
  r.channel = ec == std::errc() && end == c.data() + c.size() ? channel : 0;
  std::string length = panel.remain_length;
  // std::from_chars accepts only a point, whatever the locale. "12,5" becomes 12.5; "1.234,5" ends
  // up with two points, is not read to its end and leaves remaining_m at its default.
  std::replace(length.begin(), length.end(), ',', '.');
  double metres = 0;
  const auto [lend, lec] = std::from_chars(length.data(), length.data() + length.size(), metres);
  if (!length.empty() && lec == std::errc() && lend == length.data() + length.size()) r.remaining_m = metres;
  r.remaining_text = panel.remain_length;
  r.emulsion = panel.emulse_number;
  return r;
}

}  // namespace

Attention::Attention(Settings::Attention settings, Clock clock)
    : settings_(settings), clock_(std::move(clock)) {}

void Attention::Configure(const Settings::Attention& settings) {
  settings_ = settings;
  // Drops notifications not yet taken; alerts already in the book stay and can still be ended.
  if (!settings_.enabled) started_.clear();
}

void Attention::Raise(Alert alert) {
  // While off, nothing new enters the book, so a condition that still holds is raised at its next
  // check after switching on.
  if (!settings_.enabled) return;
  if (book_.Raise(alert)) started_.push_back(std::move(alert));
}

std::vector<Alert> Attention::TakeStarted() {
  std::vector<Alert> started;
  started.swap(started_);
  return started;
}

// --- Paper -------------------------------------------------------------------

void Attention::StateRead(const PrinterStatePanel& panel) {
  const AttentionTime now = clock_();
  const PaperReading reading = ReadingOf(panel, now);
  if (reading.channel <= 0) return;
  // Add comes before CheckPaper, which judges the forecast's outlook. Ending the old alert lets
  // the new roll start one of its own.
  if (forecast_.Add(reading) == ReadingEffect::kNewRoll) {
    // A new roll: the episode of the old one is over.
    book_.End(AlertKind::kPaper, std::to_string(reading.channel), now);
  }
  CheckPaper(panel.remain_length_colour == kLengthLowColour);
}

void Attention::CheckPaper(bool red) {
  paper_red_ = red;
  const std::optional<PaperOutlook> outlook = forecast_.Outlook();
  if (!outlook) return;
  // With no time estimate, only the red length label can start an alert.
  const bool low = outlook->minutes_left && *outlook->minutes_left < settings_.paper_minutes;
  const std::string subject = std::to_string(outlook->channel);
  const AttentionLevel level = red ? AttentionLevel::kAlarm : AttentionLevel::kWarning;
  std::string text = "Channel " + subject + ": " + outlook->Text() + ".";
  const std::string fit = forecast_.Fit(waiting_.by_format).Text();
  if (!fit.empty())
    text += " " + std::string(1, static_cast<char>(std::toupper(fit[0]))) + fit.substr(1) + ".";
  // An active alert is refreshed before the limits are tested, so it lasts until a new roll even
  // if the estimate climbs back over paper_minutes, and its level can go down as well as up.
  if (book_.ActiveOf(AlertKind::kPaper, subject)) {
    book_.Update(AlertKind::kPaper, subject, text, level);
    return;
  }
  if (!low && !red) return;
  Alert alert;
  alert.kind = AlertKind::kPaper;
  alert.subject = subject;
  alert.title = red ? "Paper almost out on channel " + subject : "Paper running out on channel " + subject;
  alert.text = text;
  alert.level = level;
  alert.start = clock_();
  Raise(std::move(alert));
}

// --- Work waiting and the idle printer ----------------------------------------

void Attention::TableBuilt(const CalendarDate& day, const OrdersTable& table, const LogPrints& log) {
  const AttentionTime now = clock_();
  std::map<std::string, int64_t> copies;
  for (const LogFormatPrints& f : log.formats) copies[f.name] = f.printed + f.reprinted;
  if (day_ != day) {
    // A new day: what waits and when it last printed start again; the
    // idle printer of yesterday is no alert of today.
    day_ = day;
    day_seen_since_ = now;
    last_print_.reset();
    book_.EndAll(AlertKind::kIdle, now);
    // What the log already holds becomes the baseline, so only later growth counts as printing;
    // the first table takes this path too, as day_ is still empty.
    log_records_ = log.records;
    log_copies_ = copies;
    forecast_.LogGained({});
  } else {
    if (log.records > log_records_) {
      // The time is that of the build that saw the log grow, not of the print itself.
      last_print_ = now;
      book_.End(AlertKind::kIdle, "", now);
    }
    std::vector<std::pair<std::string, int64_t>> gained;
    for (const auto& [format, n] : copies) {
      const auto it = log_copies_.find(format);
      const int64_t before = it == log_copies_.end() ? 0 : it->second;
      // A format at 40 copies before and 43 now gains 3; one not seen before counts from 0, and a
      // count that fell gives nothing but still becomes the new baseline.
      if (n > before) gained.emplace_back(format, n - before);
    }
    forecast_.LogGained(gained);
    log_records_ = log.records;
    log_copies_ = std::move(copies);
  }
  waiting_ = CopiesWaiting(table);
  if (waiting_.copies == 0) book_.End(AlertKind::kIdle, "", now);
  CheckIdle(now);
}

void Attention::CheckIdle(AttentionTime now) {
  if (!day_ || waiting_.copies == 0) return;
  // Without a print today the wait counts from the day's first table. With idle_minutes at 30 and
  // the last print at 10:00, the alert starts at the first check from 10:30 on. Later checks raise
  // it again, but the book refuses while it is active, so its text keeps the first span.
  const AttentionTime since = last_print_.value_or(day_seen_since_);
  if (now - since < MinutesMs(settings_.idle_minutes)) return;
  Alert alert;
  alert.kind = AlertKind::kIdle;
  alert.title = "The printer is idle with work waiting";
  alert.text = (last_print_ ? "Nothing printed for " + Span(now - since)
                            : "Nothing printed since the monitor started " + Span(now - since) + " ago") +
               ", while " + Copies(waiting_.copies) + " of today's orders wait.";
  alert.level = AttentionLevel::kWarning;
  alert.start = now;
  Raise(std::move(alert));
}

// --- Trouble --------------------------------------------------------------------

void Attention::LampState(int lamp, const std::string& name, uint8_t state) {
  if (lamp < 0 || lamp >= kLamps) return;
  Lamp& l = lamps_[static_cast<size_t>(lamp)];
  const AttentionTime now = clock_();
  l.name = name;
  l.state = state;
  if (IsRedState(state)) {
    // Red at 0 s, yellow at 20 s and red again at 25 s is one spell counted from 0 s.
    if (!l.red_since) l.red_since = now;
  } else if (state == kWatching || state == kNoReport) {
    // Green, or a new folder whose watcher has not reported: the spell is
    // over. Yellow is the restart cycle's, between two reds: it goes on.
    l.red_since.reset();
    l.diagnosis.clear();
    book_.End(AlertKind::kTrouble, name, now);
  }
  CheckTrouble(now);
}

void Attention::LampHint(int lamp, const std::string& hint) {
  if (lamp < 0 || lamp >= kLamps) return;
  Lamp& l = lamps_[static_cast<size_t>(lamp)];
  l.hint = hint;
  // The tooltip of a red lamp is its folder first, then (once the check of
  // the folder answered) the sentence that says what is wrong.
  if (l.red_since && hint.find('\n') != std::string::npos) {
    // Once kept, the diagnosis outlives later one-line hints until the lamp turns green or has no
    // report.
    l.diagnosis = hint;
    if (book_.ActiveOf(AlertKind::kTrouble, l.name))
      book_.Update(AlertKind::kTrouble, l.name, hint, AttentionLevel::kAlarm);
  }
  CheckTrouble(clock_());
}

void Attention::CheckTrouble(AttentionTime now) {
  const auto trouble = static_cast<AttentionTime>(std::llround(settings_.trouble_seconds * 1000.0));
  for (const Lamp& l : lamps_) {
    // A lamp that is yellow between two reds still has red_since and can start an alert here.
    if (!l.red_since || now - *l.red_since < trouble) continue;
    // The alert waits a little for the sentence that says why.
    if (l.diagnosis.empty() && now - *l.red_since < trouble + kDiagnosisWait) continue;
    Alert alert;
    alert.kind = AlertKind::kTrouble;
    alert.subject = l.name;
    alert.title = l.name + " lamp red for " + Span(now - *l.red_since);
    // Span would say "less than a minute" here, so the title leaves the duration out.
    if (now - *l.red_since < 60000) alert.title = l.name + " lamp red";
    alert.text = l.diagnosis.empty() ? l.hint : l.diagnosis;
    alert.level = AttentionLevel::kAlarm;
    alert.start = now;
    Raise(std::move(alert));
  }
}

// --- The daily report ------------------------------------------------------------

void Attention::ReportWritten() { book_.End(AlertKind::kReport, "", clock_()); }

void Attention::ReportFailed(const std::string& why) {
  WriteFailed(AlertKind::kReport, "The daily report was not written", why);
}

void Attention::RecordKept() { book_.End(AlertKind::kRecord, "", clock_()); }

void Attention::RecordNotKept(const std::string& why) {
  WriteFailed(AlertKind::kRecord, "The shop's record is not kept", why);
}

void Attention::WriteFailed(AlertKind kind, const char* title, const std::string& why) {
  Alert alert;
  alert.kind = kind;
  alert.title = title;
  alert.text = why;
  alert.level = AttentionLevel::kWarning;
  alert.start = clock_();
  // A repeated failure is refused while the first is active, so the first reason stays until
  // ReportWritten or RecordKept ends it.
  Raise(std::move(alert));
}

void Attention::Evaluate() {
  const AttentionTime now = clock_();
  CheckIdle(now);
  CheckTrouble(now);
  // A day's alerts are what a look back wants; older ended ones go.
  book_.ForgetEndedBefore(now - 24 * 3600 * 1000LL);
}

// --- The summary ---------------------------------------------------------------------

std::string Attention::LampsLine() const {
  std::string odd;
  bool any = false;
  for (const Lamp& l : lamps_) {
    // A lamp has no name until LampState first reports it; if none has one, the line says "not
    // started".
    if (l.name.empty()) continue;
    any = true;
    if (l.state == kWatching) continue;
    const char* colour = IsRedState(l.state) ? "red" : l.state == kStarting ? "yellow" : "white";
    odd += (odd.empty() ? "" : ", ") + l.name + " " + colour;
  }
  if (!any) return "Lamps: not started";
  return odd.empty() ? "Lamps: all green" : "Lamps: " + odd;
}

AttentionSummary Attention::Summary() const {
  AttentionSummary s;
  s.enabled = settings_.enabled;
  const AttentionTime now = clock_();
  const std::optional<PaperOutlook> outlook = forecast_.Outlook();
  if (outlook) {
    s.paper = outlook->Text();
    const std::string fit = forecast_.Fit(waiting_.by_format).Text();
    if (!fit.empty())
      s.paper += "\n" + std::string(1, static_cast<char>(std::toupper(fit[0]))) + fit.substr(1);
  }
  s.text = outlook ? "Paper ch " + std::to_string(outlook->channel) + ": " + outlook->Text()
                   : "Paper: not read yet";
  if (last_print_) {
    s.text += "\nLast print " + Span(now - *last_print_) + " ago";
  } else if (day_) {
    s.text += "\nNo print seen for " + Span(now - day_seen_since_);
  }
  if (day_) s.text += "\n" + Copies(waiting_.copies) + " waiting";
  s.text += "\n" + LampsLine();
  // Alerts still active from before the switch went off must not colour the tray.
  s.worst = settings_.enabled ? book_.Worst() : AttentionLevel::kQuiet;
  if (!settings_.enabled) s.text += "\nWarnings are off";
  return s;
}

}  // namespace tovane
