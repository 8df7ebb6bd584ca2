#pragma once
// PaperForecast: how long the active roll lasts at the rate the printer has
// been using it, from the printer state readings and the times they were
// seen; and, where it has learned how much paper a copy of a format takes on
// a channel, whether the copies waiting fit on the roll.
//
// The rate of a channel is the paper its remaining length lost over the time
// it took, summed over the recent intervals between readings while the
// channel printed (the newest ones, up to kWindow of printing time). What
// must not skew it:
//  - idle gaps: an interval longer than kIdleGap held a pause of unknown
//    length, so neither its paper nor its time counts; readings that show no
//    loss move nothing (the next loss is measured from the last one);
//  - roll changes: a remaining length that rises by more than kRollRise, or
//    a new emulsion, is a new roll: measuring starts again from it (the rate,
//    the printer's pace on that channel, is kept);
//  - channel switches: each channel is measured against its own readings
//    only, so one roll's length is never taken from another's. The time the
//    printer spent on other channels in between counts as the channel's own:
//    a roll lasts in hours on the wall, whatever else the printer does
//    meanwhile (an interval past kIdleGap still counts for nothing);
//  - noise: a reading that is no number is passed over; a small rise is
//    passed over; a loss far faster than the channel's recent rate
//    (kOutlierFactor times its median) is held as suspect and taken only when
//    the next reading confirms it;
//  - the clock: a reading older than the one before (the clock went back), or
//    more than kClockJump after it, forgets every rate: nothing measured
//    across such a jump means anything.
//
// Paper per copy is learned from the log: between two looks at the day's
// print log, when exactly one format gained copies and the active channel and
// its roll stayed the same, that loss over those copies.
//
// Threads: one thread (the UI thread). Times are Unix milliseconds.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attention/alert.h"

namespace tovane {

struct PaperReading {
  AttentionTime seen = 0;
  int channel = 0;                    // 0: no active channel
  std::optional<double> remaining_m;  // nullopt: the field is no number
  std::string remaining_text;         // as the label shows it ("6.52")
  std::string emulsion;
};

// The active roll as the forecast sees it.
struct PaperOutlook {
  int channel = 0;
  double remaining_m = 0;
  std::string remaining_text;
  std::optional<double> metres_per_minute;  // nullopt: no rate measured yet
  std::optional<double> minutes_left;

  // "6.52 m, about 25 min at the present rate"; "6.52 m, no rate measured yet".
  std::string Text() const;
};

// Whether the copies waiting fit on the roll, as far as paper per copy is
// known for the formats they are of.
struct PaperFit {
  int64_t copies = 0;          // waiting copies of formats learned on the channel
  double metres_needed = 0;    // their paper
  int64_t unknown_copies = 0;  // waiting copies of formats not learned there
  bool fits = true;
  // "the 58 copies waiting need about 7.30 m: they fit"; empty when no
  // waiting copy is of a learned format.
  std::string Text() const;
};

// What a reading did to the channel it names.
enum class ReadingEffect { kNone, kNewRoll, kClockReset, kIgnored };

class PaperForecast {
 public:
  static constexpr AttentionTime kIdleGap = 5 * 60 * 1000;
  static constexpr AttentionTime kWindow = 30 * 60 * 1000;
  static constexpr AttentionTime kClockJump = 12 * 3600 * 1000LL;
  static constexpr double kRollRise = 1.0;  // metres
  static constexpr double kOutlierFactor = 4.0;
  static constexpr int kMinSamples = 2;

  ReadingEffect Add(const PaperReading& reading);
  // The copies each format gained in the print log since the last call (the
  // first call only sets the starting point).
  void LogGained(const std::vector<std::pair<std::string, int64_t>>& copies);

  // The active channel's roll; nullopt before a reading with a channel and a
  // length.
  std::optional<PaperOutlook> Outlook() const;
  // Metres per copy of `format` on `channel`, when learned.
  std::optional<double> PaperPerCopy(int channel, const std::string& format) const;
  // The waiting copies per format against the active roll.
  PaperFit Fit(const std::vector<std::pair<std::string, int64_t>>& waiting) const;

 private:
  struct Sample {
    double metres = 0;
    AttentionTime ms = 0;
  };
  struct Channel {
    bool anchored = false;
    AttentionTime anchor_time = 0;
    double anchor_m = 0;
    std::string emulsion;
    std::optional<PaperReading> suspect;
    std::deque<Sample> samples;
    PaperReading latest;
    bool has_latest = false;
  };
  struct Learned {
    double metres = 0;
    int64_t copies = 0;
  };

  std::optional<double> Rate(const Channel& channel) const;
  void AddSample(Channel& channel, double metres, AttentionTime ms);

  std::map<int, Channel> channels_;
  std::optional<AttentionTime> last_seen_;
  int active_ = 0;
  // Where the paper of the log's next gain is measured from: the channel and
  // its remaining length at the last look at the log.
  std::optional<std::pair<int, double>> learn_from_;
  // The copies gained since then, by format, waiting for their loss.
  std::map<std::string, int64_t> pending_;
  bool log_started_ = false;
  std::map<std::pair<int, std::string>, Learned> learned_;
};

}  // namespace tovane
