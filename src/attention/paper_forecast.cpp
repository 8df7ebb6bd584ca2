#include "attention/paper_forecast.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tovane {

namespace {

// Two decimals and a point, as a length of paper reads.
std::string Metres(double metres) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, metres, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string AboutMinutes(double minutes) {
  const long long m = std::llround(minutes);
  if (m < 1) return "less than a minute";
  if (m < 120) return "about " + std::to_string(m) + " min";
  return "about " + std::to_string(m / 60) + " h " + std::to_string(m % 60) + " min";
}

// An emulsion the panel could not read is no emulsion to compare.
bool KnownEmulsion(const std::string& e) { return !e.empty() && e != "-"; }

// Formats are matched as the log merges them, without regard to case (ASCII
// letters suffice: the keys only join the log's names with the table's).
std::string FormatKey(std::string format) {
  for (char& c : format)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return format;
}

}  // namespace

std::string PaperOutlook::Text() const {
  if (!minutes_left) return remaining_text + " m, no rate measured yet";
  return remaining_text + " m, " + AboutMinutes(*minutes_left) + " at the present rate";
}

std::string PaperFit::Text() const {
  if (copies == 0) return "";
  std::string text = "the " + std::to_string(copies) + (copies == 1 ? " copy" : " copies") +
                     " waiting need about " + Metres(metres_needed) +
                     " m: " + (fits ? "they fit on the roll" : "they do not fit on the roll");
  if (unknown_copies > 0) text += " (" + std::to_string(unknown_copies) + " more of other formats)";
  return text;
}

ReadingEffect PaperForecast::Add(const PaperReading& reading) {
  if (reading.channel <= 0 || !reading.remaining_m) return ReadingEffect::kIgnored;
  ReadingEffect effect = ReadingEffect::kNone;
  if (last_seen_ && (reading.seen < *last_seen_ || reading.seen - *last_seen_ > kClockJump)) {
    // Across a jump of the clock no interval means anything: every rate and
    // every measuring starts again. Paper per copy holds no time: it stays.
    channels_.clear();
    learn_from_.reset();
    effect = ReadingEffect::kClockReset;
  }
  last_seen_ = reading.seen;
  const bool switched = active_ != reading.channel;
  active_ = reading.channel;
  Channel& ch = channels_[reading.channel];
  const double r = *reading.remaining_m;
  const auto anchor = [&] {
    ch.anchored = true;
    ch.anchor_time = reading.seen;
    ch.anchor_m = r;
    if (KnownEmulsion(reading.emulsion)) ch.emulsion = reading.emulsion;
    ch.suspect.reset();
    ch.latest = reading;
    ch.has_latest = true;
  };
  if (switched) learn_from_.reset();
  if (!ch.anchored) {
    anchor();
    return effect;
  }
  const bool new_emulsion =
      KnownEmulsion(reading.emulsion) && KnownEmulsion(ch.emulsion) && reading.emulsion != ch.emulsion;
  if (new_emulsion || r > ch.anchor_m + kRollRise) {
    anchor();
    learn_from_.reset();
    return effect == ReadingEffect::kNone ? ReadingEffect::kNewRoll : effect;
  }
  if (r > ch.anchor_m) return ReadingEffect::kIgnored;  // a small rise: the reading wobbles
  if (r == ch.anchor_m) {
    // Nothing used: idle, or the same state seen again. The next loss is
    // measured from the last one, so this time is not counted as printing
    // unless paper was lost by the end of it.
    ch.latest = reading;
    return effect;
  }
  const double loss = ch.anchor_m - r;
  const AttentionTime dt = reading.seen - ch.anchor_time;
  if (dt > kIdleGap || dt <= 0) {
    anchor();
    return effect;
  }
  if (ch.samples.size() >= static_cast<size_t>(kMinSamples)) {
    std::vector<double> rates;
    for (const Sample& s : ch.samples) rates.push_back(s.metres / static_cast<double>(s.ms));
    std::nth_element(rates.begin(), rates.begin() + static_cast<long>(rates.size() / 2), rates.end());
    const double median = rates[rates.size() / 2];
    if (loss / static_cast<double>(dt) > kOutlierFactor * median) {
      // Far faster than the channel has ever gone: a bad reading, unless
      // the next one agrees with it.
      const bool confirmed = ch.suspect && std::abs(r - *ch.suspect->remaining_m) <= kRollRise;
      if (!confirmed) {
        ch.suspect = reading;
        return ReadingEffect::kIgnored;
      }
      anchor();
      learn_from_.reset();
      return effect;
    }
  }
  AddSample(ch, loss, dt);
  anchor();
  return effect;
}

void PaperForecast::AddSample(Channel& channel, double metres, AttentionTime ms) {
  channel.samples.push_back(Sample{metres, ms});
  AttentionTime total = 0;
  for (const Sample& s : channel.samples) total += s.ms;
  // The newest intervals, up to the window's printing time.
  while (channel.samples.size() > static_cast<size_t>(kMinSamples) &&
         total - channel.samples.front().ms >= kWindow) {
    total -= channel.samples.front().ms;
    channel.samples.pop_front();
  }
}

std::optional<double> PaperForecast::Rate(const Channel& channel) const {
  if (channel.samples.size() < static_cast<size_t>(kMinSamples)) return std::nullopt;
  double metres = 0;
  AttentionTime ms = 0;
  for (const Sample& s : channel.samples) {
    metres += s.metres;
    ms += s.ms;
  }
  if (ms <= 0 || metres <= 0) return std::nullopt;
  return metres / static_cast<double>(ms) * 60000.0;
}

std::optional<PaperOutlook> PaperForecast::Outlook() const {
  const auto it = channels_.find(active_);
  if (it == channels_.end() || !it->second.has_latest) return std::nullopt;
  const PaperReading& latest = it->second.latest;
  PaperOutlook outlook;
  outlook.channel = active_;
  outlook.remaining_m = *latest.remaining_m;
  outlook.remaining_text = latest.remaining_text;
  outlook.metres_per_minute = Rate(it->second);
  if (outlook.metres_per_minute)
    outlook.minutes_left = std::max(0.0, outlook.remaining_m) / *outlook.metres_per_minute;
  return outlook;
}

void PaperForecast::LogGained(const std::vector<std::pair<std::string, int64_t>>& copies) {
  const auto it = channels_.find(active_);
  const bool have_now = it != channels_.end() && it->second.has_latest;
  const double now = have_now ? it->second.latest.remaining_m.value_or(0) : 0;
  const auto restart = [&] {
    pending_.clear();
    if (have_now) {
      learn_from_ = std::make_pair(active_, now);
    } else {
      learn_from_.reset();
    }
  };
  if (!log_started_ || !learn_from_ || learn_from_->first != active_ || !have_now) {
    log_started_ = true;
    restart();
    return;
  }
  for (const auto& [format, n] : copies)
    if (n > 0) pending_[FormatKey(format)] += n;
  const double loss = learn_from_->second - now;
  // The log and the state are read one after the other: a gain may show
  // before its loss or after it. Both are kept until there is one of each.
  if (loss <= 0 || pending_.empty()) return;
  if (pending_.size() == 1) {
    Learned& l = learned_[{active_, pending_.begin()->first}];
    l.metres += loss;
    l.copies += pending_.begin()->second;
  }
  restart();
}

std::optional<double> PaperForecast::PaperPerCopy(int channel, const std::string& format) const {
  const auto it = learned_.find({channel, FormatKey(format)});
  if (it == learned_.end() || it->second.copies <= 0) return std::nullopt;
  return it->second.metres / static_cast<double>(it->second.copies);
}

PaperFit PaperForecast::Fit(const std::vector<std::pair<std::string, int64_t>>& waiting) const {
  PaperFit fit;
  for (const auto& [format, n] : waiting) {
    if (n <= 0) continue;
    if (const std::optional<double> per = PaperPerCopy(active_, format)) {
      fit.copies += n;
      fit.metres_needed += per.value() * static_cast<double>(n);
    } else {
      fit.unknown_copies += n;
    }
  }
  if (const std::optional<PaperOutlook> outlook = Outlook())
    fit.fits = fit.metres_needed <= outlook->remaining_m;
  return fit;
}

}  // namespace tovane
