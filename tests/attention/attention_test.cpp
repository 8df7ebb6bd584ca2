#include "attention/attention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer_state/remaining_length.h"

namespace tovane {
namespace {

constexpr AttentionTime kMin = 60000;
const CalendarDate kDay{2026, 12, 18};

PrinterStatePanel Panel(const std::string& metres, const std::string& emulsion = "100200", int channel = 1) {
  PrinterStatePanel p;
  p.paper_channel = std::to_string(channel);
  p.remain_length = metres;
  const double m = std::stod(metres);
  p.remain_length_colour = m <= 5 ? kLengthLowColour : m <= 10 ? kLengthMediumColour : kLengthHighColour;
  p.emulse_number = emulsion;
  return p;
}

OrdersRow Row(const char* sort, const char* format, const char* printed, const char* ordered) {
  return OrdersRow{sort, "F", format, printed, ordered};
}

// Two orders: 1 printed in full, 2 waiting for 7 of 10x15 and 3 of 13x18;
// a splitter row whose sums must not count; a row printed beyond its order.
OrdersTable Table(const char* printed_of_2 = "3") {
  OrdersTable t = StartupOrdersTable();
  t.rows.pop_back();
  t.rows.push_back(OrdersRow{"*Morning", " ", " ", "13", "24"});
  t.rows.push_back(Row("1", "10x15", "10", "10"));
  t.rows.push_back(Row("2", "10x15", printed_of_2, "10"));
  t.rows.push_back(Row(" ", "13x18", "0", "3"));
  t.rows.push_back(Row("3", "9x13", "4", "2"));
  t.rows.push_back(Row(" ", " ", " ", " "));
  return t;
}

LogPrints Log(size_t records, int64_t copies_10x15) {
  LogPrints log;
  log.found = true;
  log.records = records;
  log.formats.push_back(LogFormatPrints{"10x15", copies_10x15, 0});
  return log;
}

struct World {
  AttentionTime now = 1'800'000'000'000;
  Settings::Attention settings;
  Attention attention{settings, [this] { return now; }};
};

TEST(CopiesWaiting, OrderedMinusPrintedPerRowWithoutSplitterSums) {
  const WorkWaiting w = CopiesWaiting(Table());
  EXPECT_EQ(w.copies, 10);  // 7 + 3; the row printed beyond its order waits for nothing
  const std::vector<std::pair<std::string, int64_t>> by_format = {{"10x15", 7}, {"13x18", 3}};
  EXPECT_EQ(w.by_format, by_format);
  EXPECT_EQ(CopiesWaiting(StartupOrdersTable()).copies, 0);
}

TEST(Attention, PaperWarnsOncePerRollUnderTheThresholdOrOnRed) {
  World w;  // PaperMinutes 15
  Attention& a = w.attention;
  // 0.5 m a minute: 15 minutes are 7.5 m.
  const std::vector<std::string> lengths = {"9", "8.5", "8", "7.5", "7"};
  for (size_t i = 0; i < lengths.size(); ++i) {
    SCOPED_TRACE(lengths[i]);
    a.StateRead(Panel(lengths[i]));
    const std::vector<Alert> started = a.TakeStarted();
    if (lengths[i] != "7") {
      EXPECT_TRUE(started.empty());  // 7.5 m is 15 min: not under
    } else {
      ASSERT_EQ(started.size(), 1u);
      EXPECT_EQ(started[0].kind, AlertKind::kPaper);
      EXPECT_EQ(started[0].subject, "1");
      EXPECT_EQ(started[0].title, "Paper running out on channel 1");
      EXPECT_EQ(started[0].text, "Channel 1: 7 m, about 14 min at the present rate.");
      EXPECT_EQ(started[0].level, AttentionLevel::kWarning);
    }
    w.now += kMin;
  }
  // Lower and red: the same episode, now an alarm, no second notification.
  for (const char* m : {"6", "5", "4"}) {
    a.StateRead(Panel(m));
    w.now += kMin;
  }
  EXPECT_TRUE(a.TakeStarted().empty());
  EXPECT_EQ(a.Summary().worst, AttentionLevel::kAlarm);
  EXPECT_EQ(a.Book().All().size(), 1u);
  // A new roll ends it; the new roll's own low spell is a new episode.
  a.StateRead(Panel("176", "555555"));
  ASSERT_EQ(a.Book().All().size(), 1u);
  EXPECT_EQ(a.Book().All()[0].end, w.now);
  EXPECT_EQ(a.Summary().worst, AttentionLevel::kQuiet);
  w.now += kMin;
  a.StateRead(Panel("2", "555555"));  // red at once (a short roll put in)
  const std::vector<Alert> again = a.TakeStarted();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].title, "Paper almost out on channel 1");
  EXPECT_EQ(again[0].level, AttentionLevel::kAlarm);
}

TEST(Attention, IdleWithCopiesWaitingUntilTheLogGrows) {
  World w;
  w.settings.idle_minutes = 10;
  Attention a(w.settings, [&w] { return w.now; });
  a.TableBuilt(kDay, Table(), Log(5, 13));
  w.now += 10 * kMin - 1;
  a.Evaluate();
  EXPECT_TRUE(a.TakeStarted().empty());
  w.now += 1;
  a.Evaluate();
  std::vector<Alert> started = a.TakeStarted();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].kind, AlertKind::kIdle);
  EXPECT_EQ(started[0].text,
            "Nothing printed since the monitor started 10 min ago, while 10 copies of today's orders wait.");
  // Ticks and rebuilds of the same log repeat nothing.
  for (int i = 0; i < 5; ++i) {
    w.now += kMin;
    a.Evaluate();
    a.TableBuilt(kDay, Table(), Log(5, 13));
  }
  EXPECT_TRUE(a.TakeStarted().empty());
  // The log grows: printing resumed, the alert ends.
  a.TableBuilt(kDay, Table("5"), Log(6, 15));
  ASSERT_EQ(a.Book().All().size(), 1u);
  EXPECT_EQ(a.Book().All()[0].end, w.now);
  EXPECT_EQ(a.LastPrint(), w.now);
  // Idle again: a new episode that counts from the last print.
  w.now += 12 * kMin;
  a.Evaluate();
  started = a.TakeStarted();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].text, "Nothing printed for 12 min, while 8 copies of today's orders wait.");
  // Nothing waiting: no idle printer.
  World quiet;
  quiet.attention.TableBuilt(kDay, Table("10"), Log(5, 13));
  EXPECT_EQ(quiet.attention.Waiting().copies, 3);
  OrdersTable done = Table("10");
  done.rows[4][kColPrinted] = "3";
  quiet.attention.TableBuilt(kDay, done, Log(5, 13));
  quiet.now += 60 * kMin;
  quiet.attention.Evaluate();
  EXPECT_TRUE(quiet.attention.TakeStarted().empty());
}

TEST(Attention, ALampRedForThirtySecondsCarriesItsDiagnosisGreenEndsIt) {
  World w;
  Attention& a = w.attention;
  const std::string hint = "Storage: /mnt/PRN/Storage/";
  const std::string why = hint + "\nThe folder /mnt/PRN/Storage/ is not there: the share is not mounted.";
  a.LampState(1, "Storage", 1);
  a.LampState(1, "Storage", 3);
  a.LampHint(1, hint);
  w.now += 1000;
  a.LampHint(1, why);
  // The restart cycle: yellow, red, yellow... is one red spell.
  for (int i = 0; i < 9; ++i) {
    w.now += 3000;
    a.LampState(1, "Storage", i % 2 == 0 ? 0 : 3);
    a.LampHint(1, hint);
    a.Evaluate();
  }
  EXPECT_TRUE(a.TakeStarted().empty());  // 28 s
  w.now += 2000;
  a.Evaluate();
  std::vector<Alert> started = a.TakeStarted();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].kind, AlertKind::kTrouble);
  EXPECT_EQ(started[0].title, "Storage lamp red");
  EXPECT_EQ(started[0].text, why);
  EXPECT_EQ(a.Summary().worst, AttentionLevel::kAlarm);
  for (int i = 0; i < 5; ++i) {
    w.now += 3000;
    a.LampState(1, "Storage", i % 2 == 0 ? 0 : 3);
    a.Evaluate();
  }
  EXPECT_TRUE(a.TakeStarted().empty());
  a.LampState(1, "Storage", 1);
  EXPECT_EQ(a.Book().All()[0].end, w.now);
  EXPECT_EQ(a.Summary().worst, AttentionLevel::kQuiet);
}

TEST(Attention, ARedLampWaitsForItsDiagnosisButNotForever) {
  World w;
  Attention& a = w.attention;
  a.LampState(2, "State", 3);
  a.LampHint(2, "State: \\\\PRN\\QDWatch\\");
  w.now += 30000;
  a.Evaluate();
  EXPECT_TRUE(a.TakeStarted().empty());
  w.now += Attention::kDiagnosisWait;
  a.Evaluate();
  const std::vector<Alert> started = a.TakeStarted();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].text, "State: \\\\PRN\\QDWatch\\");
}

// The daily report and the shop's record: a write that fails raises one
// alert per spell, whatever the failures in between; a write that succeeds
// ends it, and the next failure starts another.
TEST(Attention, AReportOrRecordThatCannotBeWrittenOncePerSpell) {
  struct Case {
    AlertKind kind;
    void (Attention::*fail)(const std::string&);
    void (Attention::*written)();
  };
  for (const Case c : {Case{AlertKind::kReport, &Attention::ReportFailed, &Attention::ReportWritten},
                       Case{AlertKind::kRecord, &Attention::RecordNotKept, &Attention::RecordKept}}) {
    SCOPED_TRACE(AlertKindName(c.kind));
    World w;
    Attention& a = w.attention;
    (a.*c.fail)("cannot write /app/2026-12-18.QRNLog: read-only file system");
    (a.*c.fail)("cannot write /app/2026-12-18.QRNLog: read-only file system");
    std::vector<Alert> started = a.TakeStarted();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].kind, c.kind);
    EXPECT_EQ(started[0].text, "cannot write /app/2026-12-18.QRNLog: read-only file system");
    (a.*c.written)();
    EXPECT_TRUE(a.Book().Active().empty());
    (a.*c.fail)("disk full");
    EXPECT_EQ(a.TakeStarted().size(), 1u);
  }
}

TEST(Attention, SummaryForTheTray) {
  World w;
  Attention& a = w.attention;
  EXPECT_EQ(a.Summary().text, "Paper: not read yet\nLamps: not started");
  for (int lamp = 0; lamp < 3; ++lamp)
    a.LampState(lamp, std::vector<std::string>{"Orders", "Storage", "State"}[lamp], 1);
  a.TableBuilt(kDay, Table(), Log(5, 13));
  for (const char* m : {"20", "19.5", "19"}) {
    a.StateRead(Panel(m));
    w.now += kMin;
  }
  a.TableBuilt(kDay, Table(), Log(6, 13));
  w.now += 3 * kMin;
  a.LampState(0, "Orders", 3);
  const AttentionSummary s = a.Summary();
  EXPECT_EQ(s.text,
            "Paper ch 1: 19 m, about 38 min at the present rate\nLast print 3 min ago\n10 copies waiting\n"
            "Lamps: Orders red");
  EXPECT_EQ(s.paper, "19 m, about 38 min at the present rate");
  EXPECT_EQ(s.worst, AttentionLevel::kQuiet);  // red for less than its 30 s
  EXPECT_TRUE(s.enabled);
}

TEST(Attention, SwitchedOffItRaisesNothing) {
  World w;
  w.settings.enabled = false;
  w.settings.idle_minutes = 1;
  Attention a(w.settings, [&w] { return w.now; });
  a.TableBuilt(kDay, Table(), Log(5, 13));
  a.ReportFailed("disk full");
  a.LampState(0, "Orders", 3);
  w.now += 30 * kMin;
  a.Evaluate();
  EXPECT_TRUE(a.TakeStarted().empty());
  EXPECT_TRUE(a.Book().All().empty());
  EXPECT_FALSE(a.Summary().enabled);
  EXPECT_EQ(a.Summary().worst, AttentionLevel::kQuiet);
  // Switched on, what lasts is heard of.
  w.settings.enabled = true;
  a.Configure(w.settings);
  a.Evaluate();
  EXPECT_EQ(a.TakeStarted().size(), 2u);  // idle and the red lamp
}

}  // namespace
}  // namespace tovane
