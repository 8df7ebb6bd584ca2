/*
 * Feeds timed paper readings to PaperForecast and compares the outlook it gives with figures
 * worked out by hand. The compact R rows are turned into PaperReading values by Reading, added in
 * clock order or deliberately out of it, and the state built up by those calls is then read
 * through Outlook, PaperPerCopy and Fit. The order of calls therefore matters within a test, while
 * each test, and each row of the case table, starts with a forecast of its own. The later tests
 * cover the length of the rate's window, the effect Add reports, and the paper used per copy once
 * log gains are set against metres lost.
 */
#include "attention/paper_forecast.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace tovane {
namespace {

// A reading: seconds on the clock, channel, metres (negative: no number),
// emulsion.
struct R {
  long long s;
  int channel;
  double metres;
  // Rows that name no emulsion all share "A", so a roll change by emulsion appears only where a
  // row says "B".
  const char* emulsion = "A";
};

PaperReading Reading(const R& r) {
  PaperReading p;
  // The rows count in seconds, while seen is in milliseconds: 60 becomes 60000.
  p.seen = r.s * 1000;
  p.channel = r.channel;
  char buf[32];
  // to_chars writes the shortest form that reads back the same (19.5 gives "19.5") and no
  // terminating null, so the string below must be built from the range buf to end.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, r.metres);
  p.remaining_text = r.metres < 0 ? "abc" : std::string(buf, end);
  // For a negative length remaining_m stays unset beside the text "abc", which is how a row stands
  // for a reading without a number.
  if (r.metres >= 0) p.remaining_m = r.metres;
  p.emulsion = r.emulsion;
  return p;
}

constexpr long long kHour = 3600;

struct Case {
  const char* name;
  std::vector<R> readings;
  int channel;       // the active channel at the end
  double rate;       // metres per minute; 0: none measured
  const char* text;  // the outlook's text
};

// Every figure worked by hand: the rate is the metres lost over the seconds
// counted, times 60; the time left the last length over the rate.
const std::vector<Case>& Cases() {
  // Minutes in the expected texts are rounded to the nearest whole one: 18.4 m at 0.5 is 36.8 and
  // reads 37, 18.7 m is 37.4 and also reads 37. Longer times switch to hours: 174 m at 0.75 is 232
  // min, written 3 h 52 min, whereas 88 min stays in minutes.
  static const std::vector<Case> cases = {
      {"steady printing: 0.5 m a minute",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {180, 1, 18.5}},
       1,
       0.5,
       "18.5 m, about 37 min at the present rate"},
      {"one interval is no rate yet", {{0, 1, 20}, {60, 1, 19.5}}, 1, 0, "19.5 m, no rate measured yet"},
      {"an idle gap of 20 min between two prints counts for nothing",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {1320, 1, 18.5}, {1380, 1, 18}},
       1,
       0.5,
       "18 m, about 36 min at the present rate"},
      {"idle readings that show no loss do not stretch the next interval",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {600, 1, 19}, {1200, 1, 19}, {1260, 1, 18.5}, {1320, 1, 18}},
       1,
       0.5,
       "18 m, about 36 min at the present rate"},
      {"a roll change: the rise is no negative use, the pace is kept",
       // 0.5 + 0.5 before, 1 + 1 after: 3 m over 240 s.
       {{0, 1, 1.5}, {60, 1, 1}, {120, 1, 0.5}, {180, 1, 176, "B"}, {240, 1, 175, "B"}, {300, 1, 174, "B"}},
       1,
       0.75,
       "174 m, about 3 h 52 min at the present rate"},
      {"a roll change seen by its emulsion alone (the old roll was not yet low)",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {180, 1, 19.2, "B"}, {240, 1, 18.7, "B"}},
       1,
       0.5,
       "18.7 m, about 37 min at the present rate"},
      {"a channel switch: no length taken from the other roll; channel 1 lost 1.6 m in 460 s on the wall",
       {{0, 1, 20},
        {60, 1, 19.5},
        {120, 1, 19},
        {180, 2, 50},
        {240, 2, 49},
        {300, 2, 48},
        {400, 1, 18.9},
        {460, 1, 18.4}},
       1,
       1.6 / 460 * 60,
       "18.4 m, about 88 min at the present rate"},
      {"a switch away for longer than an idle gap counts for nothing",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {180, 2, 50}, {600, 2, 40}, {700, 1, 18.9}, {760, 1, 18.4}},
       1,
       0.5,
       "18.4 m, about 37 min at the present rate"},
      {"the other channel's own rate",
       {{0, 1, 20}, {60, 1, 19.5}, {180, 2, 50}, {240, 2, 49}, {300, 2, 48}},
       2,
       1.0,
       "48 m, about 48 min at the present rate"},
      {"noise: no number, a wild low reading, a small rise",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {130, 1, -1}, {150, 1, 0}, {180, 1, 18.5}, {185, 1, 18.51}},
       1,
       0.5,
       "18.5 m, about 37 min at the present rate"},
      {"a sudden loss that the next reading confirms is taken, without a rate of its own",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {150, 1, 9}, {160, 1, 9}, {220, 1, 8.5}, {280, 1, 8}},
       1,
       0.5,
       "8 m, about 16 min at the present rate"},
      {"the clock goes back: the rate is forgotten",
       {{1000, 1, 20}, {1060, 1, 19.5}, {1120, 1, 19}, {500, 1, 18.5}, {560, 1, 18}},
       1,
       0,
       "18 m, no rate measured yet"},
      {"after the clock went back, two intervals give a rate again",
       {{1000, 1, 20}, {1060, 1, 19.5}, {1120, 1, 19}, {500, 1, 18.5}, {560, 1, 18}, {620, 1, 17.5}},
       1,
       0.5,
       "17.5 m, about 35 min at the present rate"},
      {"the clock jumps 13 h forward: the rate is forgotten",
       {{0, 1, 20}, {60, 1, 19.5}, {120, 1, 19}, {120 + 13 * kHour, 1, 18.5}, {180 + 13 * kHour, 1, 18}},
       1,
       0,
       "18 m, no rate measured yet"},
      {"under a minute left: 1.8 m over 3 min, 0.2 m left",
       {{0, 1, 2}, {60, 1, 1.5}, {120, 1, 1}, {180, 1, 0.2}},
       1,
       0.6,
       "0.2 m, less than a minute at the present rate"},
  };
  return cases;
}

TEST(PaperForecast, CasesAgainstHandWorkedFigures) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    PaperForecast forecast;
    for (const R& r : c.readings) forecast.Add(Reading(r));
    const std::optional<PaperOutlook> outlook = forecast.Outlook();
    ASSERT_TRUE(outlook.has_value());
    EXPECT_EQ(outlook->channel, c.channel);
    // Zero is the table's mark for no rate, set as a literal, so the exact comparison holds.
    if (c.rate == 0) {
      EXPECT_FALSE(outlook->metres_per_minute.has_value());
    } else {
      // A failed ASSERT leaves the whole test, so the cases after this one would not run; it has
      // to come before the optional is dereferenced.
      ASSERT_TRUE(outlook->metres_per_minute.has_value());
      EXPECT_NEAR(*outlook->metres_per_minute, c.rate, 1e-4);
      // Divides by the expected rate, not the measured one. It relies on minutes_left being set
      // whenever the rate is.
      EXPECT_NEAR(*outlook->minutes_left, outlook->remaining_m / c.rate, 1e-2);
    }
    EXPECT_EQ(outlook->Text(), c.text);
  }
}

TEST(PaperForecast, TheRateIsTheRecentHalfHour) {
  // 40 minutes at 0.5 m a minute, then 10 at 1 m: the window holds the last
  // 30 minutes, 20 x 0.5 + 10 x 1 = 20 m, 0.667 m a minute; 70 m left.
  PaperForecast forecast;
  double metres = 100;
  long long s = 0;
  forecast.Add(Reading({s, 1, metres}));
  for (int i = 0; i < 50; ++i) {
    s += 60;
    // Steps 0 to 39 lose 20 m and steps 40 to 49 lose 10 m, which leaves 70 m. A rate over all 50
    // minutes would be 0.6 and give 117 min instead of 105.
    metres -= i < 40 ? 0.5 : 1.0;
    forecast.Add(Reading({s, 1, metres}));
  }
  const std::optional<PaperOutlook> outlook = forecast.Outlook();
  ASSERT_TRUE(outlook && outlook->metres_per_minute);
  EXPECT_NEAR(*outlook->metres_per_minute, 20.0 / 30.0, 1e-9);
  EXPECT_EQ(outlook->Text(), "70 m, about 105 min at the present rate");
}

TEST(PaperForecast, ReadingEffects) {
  PaperForecast forecast;
  // The ignored reading must leave nothing behind: there is no outlook after it, and the next one,
  // at the same second, counts as a first reading.
  EXPECT_EQ(forecast.Add(Reading({0, 0, 20})), ReadingEffect::kIgnored);  // no channel
  EXPECT_FALSE(forecast.Outlook().has_value());
  EXPECT_EQ(forecast.Add(Reading({0, 1, 20})), ReadingEffect::kNone);
  // The emulsion is still "A" here, so the rise from 20 m to 176 m alone marks the new roll.
  EXPECT_EQ(forecast.Add(Reading({60, 1, 176})), ReadingEffect::kNewRoll);
  // Second 30 comes after second 60, so the clock has gone back; the small loss of 1 m plays no
  // part in the result.
  EXPECT_EQ(forecast.Add(Reading({30, 1, 175})), ReadingEffect::kClockReset);
}

TEST(PaperForecast, PaperPerCopyLearnedFromTheLogAndTheFitOfWhatWaits) {
  PaperForecast forecast;
  forecast.Add(Reading({0, 1, 20}));
  forecast.LogGained({});  // the starting point
  // One format gained: 1 m over 10 copies.
  forecast.Add(Reading({60, 1, 19}));
  // The loss from 20 m to 19 m is already known when the gain arrives, so 1 m is shared by 10
  // copies.
  forecast.LogGained({{"10x15", 10}});
  EXPECT_NEAR(*forecast.PaperPerCopy(1, "10x15"), 0.1, 1e-9);
  // The log shows the gain before the state shows its loss: 0.9 m over 5.
  forecast.LogGained({{"13x18", 5}});
  forecast.Add(Reading({120, 1, 18.1}));
  // Nothing new was printed, but this call follows the late loss of 0.9 m, which is then matched
  // with the 5 copies reported earlier.
  forecast.LogGained({});
  EXPECT_NEAR(*forecast.PaperPerCopy(1, "13X18"), 0.18, 1e-9);  // formats without regard to case
  // Two formats at once cannot be told apart: nothing learned.
  forecast.Add(Reading({180, 1, 17.5}));
  // The 0.6 m lost belongs to both formats together, so 9x13 stays unknown and 10x15 keeps its 0.1
  // m.
  forecast.LogGained({{"10x15", 2}, {"9x13", 3}});
  EXPECT_FALSE(forecast.PaperPerCopy(1, "9x13").has_value());
  EXPECT_NEAR(*forecast.PaperPerCopy(1, "10x15"), 0.1, 1e-9);
  // Learned on channel 1 only.
  EXPECT_FALSE(forecast.PaperPerCopy(2, "10x15").has_value());

  // 30 x 0.1 + 10 x 0.18 = 4.8 m of 17.5.
  const PaperFit fit = forecast.Fit({{"10x15", 30}, {"13x18", 10}, {"20x30", 4}});
  // Only formats with a learned length are counted here, 30 and 10; the 4 copies of 20x30 go to
  // unknown_copies and add nothing to the metres.
  EXPECT_EQ(fit.copies, 40);
  EXPECT_EQ(fit.unknown_copies, 4);
  EXPECT_TRUE(fit.fits);
  EXPECT_EQ(fit.Text(),
            "the 40 copies waiting need about 4.80 m: they fit on the roll (4 more of other formats)");
  const PaperFit short_roll = forecast.Fit({{"10x15", 200}});
  EXPECT_FALSE(short_roll.fits);
  EXPECT_EQ(short_roll.Text(), "the 200 copies waiting need about 20.00 m: they do not fit on the roll");
  // With no format of known length there is no need to state, so the text is empty rather than a
  // claim that 0 m fits.
  EXPECT_EQ(forecast.Fit({{"20x30", 4}}).Text(), "");
}

}  // namespace
}  // namespace tovane
