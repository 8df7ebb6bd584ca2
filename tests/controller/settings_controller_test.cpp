// The settings window's behaviour with a fake view, the controller's real
// check threads and real files.
#include "controller/settings_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>

#include "controller/fake_ui.h"
#include "controller/settings_fields.h"
#include "controller/settings_world.h"

namespace tovane::testing {
namespace {

using namespace std::chrono_literals;

// Drives a real TSettingsController through opening, typing, leaving a field, OK and Cancel, and
// compares what it shows, hands on and writes with real files in a temporary folder. The fake view
// only records: it keeps the last value of each kind and counts the verdicts and closings. Dialog
// joins that view, the fake UI services and the controller, and catches the settings handed on by
// OK. Verdicts of started checks arrive as posted tasks, so a test must pump them with Settle or
// WaitUntil before reading them, while the effects of an edit or a click are read straight after
// the call.
class FakeSettingsView final : public ISettingsView {
 public:
  void ShowValue(SettingsField field, const std::string& value) override { values[field] = value; }
  void ShowAttention(bool enabled) override { attention = enabled; }
  void ShowMinutes(MinutesField field, const std::string& text) override { minutes[field] = text; }
  // A verdict ends the "checking" state, so the two are never on at once for a field. The counter
  // also rises for the verdict of an emptied field, which no check stands behind; ShownOrDropped
  // has to take those off again.
  void ShowCheck(SettingsField field, const Verdict& verdict) override {
    checks[field] = verdict;
    checking[field] = false;
    ++checks_shown[field];
  }
  void ShowChecking(SettingsField field) override { checking[field] = true; }
  void ShowGeneralCheck(const Verdict& verdict) override {
    general = verdict;
    ++general_shown;
  }
  void ShowRefusal(const std::string& reason) override { refusal = reason; }
  void CloseSettings() override { ++closed; }

  std::map<SettingsField, std::string> values;
  // Stays empty until the controller shows the switch, so a test can tell "shown as off" from
  // "never shown".
  std::optional<bool> attention;
  std::map<MinutesField, std::string> minutes;
  std::map<SettingsField, Verdict> checks;
  std::map<SettingsField, int> checks_shown;
  std::map<SettingsField, bool> checking;
  Verdict general;
  int general_shown = 0;
  std::string refusal;
  int closed = 0;
};

// One settings window for one test step. The member order matters: view, ui and applied are built
// before the controller, which is given the first two and a callback that writes the third, and
// they are destroyed after it. Without `current` the settings are loaded from the world's
// Config.ini at that moment, so a test must change the file before it builds a Dialog.
struct Dialog {
  explicit Dialog(const SettingsWorld& world, std::optional<Settings> current = {})
      : controller(view, ui, world.WorkDir(), current ? *current : world.Loaded(),
                   [this](const Settings& s) { applied = s; }) {
    ui.today = CalendarDate{2016, 3, 5};
  }
  // Pumps the UI thread until every started check was shown or dropped.
  bool Settle() {
    // The limit turns a check that never reports into a failed assertion instead of a test that
    // hangs.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ShownOrDropped() < controller.ChecksStarted()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Waiting in short slices brings the loop back to the deadline and to both counts, which can
      // change with each task run.
      ui.WaitAndRunPosted(20ms);
    }
    return true;
  }
  // Verdicts shown for the checks started: an emptied field's verdict is
  // shown with no check started, and would otherwise let Settle return while
  // a check still runs.
  int ShownOrDropped() const {
    // Example: two checks started, one shown and one dropped, and one field emptied. The view
    // counted 2 verdicts, so 1 - 1 + 2 = 2, which matches the two started.
    int n = controller.ChecksDropped() - shown_without_check;
    for (const auto& [field, count] : view.checks_shown) n += count;
    return n;
  }
  // The test raises this by hand, once for each FieldEdited with an empty text that shows its
  // verdict without a check.
  int shown_without_check = 0;

  FakeSettingsView view;
  FakeUiServices ui;
  std::optional<Settings> applied;
  TSettingsController controller;
};

// Config.ini's own faults belong to no field: the window shows them on a
// line of their own.
template <class Pred>
bool WaitUntil(Dialog& d, Pred done) {
  // Serves conditions Settle does not cover: the general verdict raises only general_shown, which
  // ShownOrDropped leaves out, so Settle may return before it has come.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    d.ui.WaitAndRunPosted(20ms);
  }
  return true;
}

TEST(SettingsController, OpenShowsWhatConfigIniItselfSuffersFrom) {
  SettingsWorld world;
  {
    // The inner scope ends this window and its controller before Config.ini is rewritten for the
    // second one.
    Dialog d(world);
    d.controller.Open();
    ASSERT_TRUE(d.Settle());
    ASSERT_TRUE(WaitUntil(d, [&] { return d.view.general_shown == 1; }));
    EXPECT_EQ(d.view.general.state, CheckState::kFine);
    EXPECT_EQ(d.view.general.sentence, "");
  }
  std::string config = ReadBytes(world.Config());
  // The 8 is the length of the old text, not of the new one, which is a byte longer. Only
  // [ColWidth] has Col2=120; [TotalColWidth] holds Col2=35, so the search cannot hit the wrong
  // section.
  config.replace(config.find("Col2=120"), 8, "Col2=wide");
  WriteBytes(world.Config(), config);
  Dialog d(world);
  d.controller.Open();
  ASSERT_TRUE(WaitUntil(d, [&] { return d.view.general_shown == 1; }));
  EXPECT_EQ(d.view.general.state, CheckState::kWarning);
  EXPECT_NE(d.view.general.sentence.find("ColWidth.Col2 in Config.ini is not a number"), std::string::npos)
      << d.view.general.sentence;
  ASSERT_TRUE(d.Settle());
}

TEST(SettingsController, OpenShowsEveryValueAndItsCheck) {
  SettingsWorld world;
  Dialog d(world);
  d.controller.Open();
  ASSERT_TRUE(d.Settle());
  for (SettingsField field : SettingsFields()) {
    SCOPED_TRACE(SettingsKeyOf(field));
    EXPECT_EQ(d.view.values[field], d.controller.Value(field));
    // A field never shown would read as 0 here, because the map's operator[] creates the missing
    // entry; a field checked twice fails too.
    EXPECT_EQ(d.view.checks_shown[field], 1);
  }
  EXPECT_EQ(d.view.values[SettingsField::kStorage], world.dir.str() + "storage/");
  EXPECT_EQ(d.view.checks[SettingsField::kStorage].state, CheckState::kFine);
}

// Typing runs ahead of the checks: only the newest text's check is shown.
TEST(SettingsController, ATypedPathIsCheckedAndOlderChecksAreDropped) {
  SettingsWorld world;
  Dialog d(world);
  d.controller.Open();
  ASSERT_TRUE(d.Settle());
  const std::string storage = world.dir.str() + "storage/";
  // The added "x" keeps every one of these texts different from the real storage path, even the
  // last, "storage/x". No posted task is run between the edits, so each check is already outdated
  // when Settle starts pumping.
  for (size_t n = 1; n <= storage.size(); ++n) d.controller.FieldEdited(SettingsField::kStorage, storage.substr(0, n) + "x");
  d.controller.FieldEdited(SettingsField::kStorage, world.dir.str() + "nowhere/");
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(d.view.checks_shown[SettingsField::kStorage], 2) << "the opening check and the newest one";
  EXPECT_EQ(d.view.checks[SettingsField::kStorage].state, CheckState::kMissing);
  EXPECT_NE(d.view.checks[SettingsField::kStorage].sentence.find(world.dir.str() + "nowhere/ does not exist"),
            std::string::npos);
  d.controller.FieldEdited(SettingsField::kStorage, storage);
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(d.view.checks[SettingsField::kStorage].state, CheckState::kFine);
}

// A verdict stands only under the text it was made for: an edit takes the
// old one away at once; a field emptied says so rather than naming no path;
// and a folder typed key by key, which starts as "/" (the whole file
// system), holds up no later check of the field.
TEST(SettingsController, AVerdictStandsOnlyUnderItsOwnText) {
  SettingsWorld world;
  Dialog d(world);
  d.controller.Open();
  ASSERT_TRUE(d.Settle());
  const std::string storage = world.dir.str() + "storage/";
  ASSERT_EQ(d.view.checks[SettingsField::kStorage].state, CheckState::kFine);

  d.controller.FieldEdited(SettingsField::kStorage, world.dir.str() + "nowhere/");
  // Read before anything is pumped: the view must be told within FieldEdited itself, not when the
  // new check gets its turn.
  EXPECT_TRUE(d.view.checking[SettingsField::kStorage]) << "the green verdict stood under another path";
  ASSERT_TRUE(d.Settle());
  EXPECT_FALSE(d.view.checking[SettingsField::kStorage]);
  EXPECT_EQ(d.view.checks[SettingsField::kStorage].state, CheckState::kMissing);

  const struct {
    SettingsField field;
    const char* says;
  } empties[] = {{SettingsField::kOrder, "No folder given"},
                 {SettingsField::kStorage, "No folder given"},
                 {SettingsField::kMachineNetworkName, "No name given"}};
  for (const auto& e : empties) {
    SCOPED_TRACE(SettingsKeyOf(e.field));
    const int started = d.controller.ChecksStarted();
    d.controller.FieldEdited(e.field, "");
    // Keeps the sum in ShownOrDropped right for the Settle further down.
    ++d.shown_without_check;
    EXPECT_EQ(d.view.checks[e.field].state, CheckState::kMissing);
    // rfind with position 0 can match only at the start, so this tests for a prefix and leaves the
    // rest of the sentence open.
    EXPECT_EQ(d.view.checks[e.field].sentence.rfind(e.says, 0), 0u) << d.view.checks[e.field].sentence;
    EXPECT_EQ(d.controller.ChecksStarted(), started) << "nothing to look for";
  }

  const std::string order = world.dir.str() + "order/";
  // Unlike the loop with the added "x", these prefixes include folders that exist, such as the
  // parents of the order folder. The last round types the whole path, and its verdict has to
  // arrive within Settle's five seconds.
  for (size_t n = 1; n <= order.size(); ++n) d.controller.FieldEdited(SettingsField::kOrder, order.substr(0, n));
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(d.view.checks[SettingsField::kOrder].state, CheckState::kFine);
  EXPECT_NE(d.view.checks[SettingsField::kOrder].sentence.find(order), std::string::npos)
      << d.view.checks[SettingsField::kOrder].sentence;
}

TEST(SettingsController, ALeftFieldGetsItsClosingSeparator) {
  SettingsWorld world;
  // The separator added follows the one already used in the path, "/" or "\"; a path that is
  // closed already gets no second one, and the machine name is no folder and stays as typed.
  const struct {
    SettingsField field;
    std::string typed;
    std::string kept;
  } cases[] = {
      {SettingsField::kStorage, "/srv/lab/storage", "/srv/lab/storage/"},
      {SettingsField::kOrder, "D:\\Order", "D:\\Order\\"},
      {SettingsField::kOrder, "D:\\Order\\", "D:\\Order\\"},
      {SettingsField::kMachineNetworkName, "LAB", "LAB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog d(world);
    d.controller.Open();
    d.controller.FieldEdited(c.field, c.typed);
    d.controller.FieldFinished(c.field);
    EXPECT_EQ(d.controller.Value(c.field), c.kept);
    // The field shows the separator added; what was typed it shows already.
    if (c.kept != c.typed) {
      EXPECT_EQ(d.view.values[c.field], c.kept);
    }
    ASSERT_TRUE(d.Settle());
  }
}

TEST(SettingsController, OkWritesThePathsAndKeepsEverythingElse) {
  SettingsWorld world;
  std::filesystem::create_directories(world.dir / "M\xC3\xBCller");
  const std::string before = ReadBytes(world.Config());
  Dialog d(world);
  d.controller.Open();
  d.controller.FieldEdited(SettingsField::kStorage, world.dir.str() + "M\xC3\xBCller/");
  // No check has been pumped yet, so this also shows that OK does not wait for the verdicts.
  ASSERT_TRUE(d.controller.OkClick());
  EXPECT_EQ(d.view.closed, 1);
  const std::string storage = world.dir.str() + "M\xFCller/";  // Windows-1252
  std::string expected = before;
  const std::string old_line = "Storage=" + world.dir.str() + "storage/";
  // Swapping this one line in the old bytes and comparing the whole file proves that the note, the
  // unknown [Shop] section and the line ends survive the save.
  expected.replace(expected.find(old_line), old_line.size(), "Storage=" + storage);
  EXPECT_EQ(ReadBytes(world.Config()), expected);
  ASSERT_TRUE(d.applied.has_value());
  // The settings handed on stay in UTF-8; only the file holds the name in Windows-1252.
  EXPECT_EQ(d.applied->storage_path, world.dir.str() + "M\xC3\xBCller/");
  EXPECT_EQ(d.applied->order_path, world.dir.str() + "order/");
  ASSERT_TRUE(d.Settle());
}

TEST(SettingsController, AFirstStartsOkCreatesConfigIni) {
  SettingsWorld world;
  std::filesystem::remove(world.Config());
  Settings defaults;
  LoadSettings(world.Config().string(), defaults);
  Dialog d(world, defaults);
  d.controller.Open();
  EXPECT_EQ(d.view.values[SettingsField::kStorage], kDefaultStoragePath);
  d.controller.FieldEdited(SettingsField::kStorage, world.dir.str() + "storage/");
  ASSERT_TRUE(d.controller.OkClick());
  const Settings written = world.Loaded();
  EXPECT_EQ(written.storage_path, world.dir.str() + "storage/");
  EXPECT_EQ(written.order_path, kDefaultOrderPath);
  ASSERT_TRUE(d.Settle());
}

TEST(SettingsController, CancelAndARefusedOkLeaveConfigIniByteForByte) {
  SettingsWorld world;
  const std::string before = ReadBytes(world.Config());
  {
    Dialog d(world);
    d.controller.Open();
    d.controller.FieldEdited(SettingsField::kOrder, world.dir.str() + "elsewhere/");
    d.controller.CancelClick();
    EXPECT_EQ(d.view.closed, 1);
    EXPECT_FALSE(d.applied.has_value());
    EXPECT_FALSE(d.controller.OkClick()) << "nothing after Cancel";
    // Checks started before Cancel must still be counted as shown or dropped after it, or this
    // would time out.
    ASSERT_TRUE(d.Settle());
  }
  EXPECT_EQ(ReadBytes(world.Config()), before);
  // A letter Windows-1252 lacks: Config.ini could only hold it as '?', or
  // in another encoding the shop's other programs do not read.
  Dialog d(world);
  d.controller.Open();
  // The literal is split because a hex escape takes every hex digit that follows: joined up, the
  // "d" would become part of \xB3.
  d.controller.FieldEdited(SettingsField::kMachineNetworkName, "\xC5\x81\xC3\xB3" "d\xC5\xBA");
  EXPECT_FALSE(d.controller.OkClick());
  EXPECT_EQ(d.view.closed, 0);
  // The bytes between the curly quotes are the first letter of the name, the first one that
  // Windows-1252 lacks; the second letter, \xC3\xB3, does exist there.
  EXPECT_NE(d.view.refusal.find("MachineNetworkName holds \xE2\x80\x9C\xC5\x81\xE2\x80\x9D"), std::string::npos)
      << d.view.refusal;
  EXPECT_FALSE(d.applied.has_value());
  EXPECT_EQ(ReadBytes(world.Config()), before);
  d.controller.FieldEdited(SettingsField::kMachineNetworkName, "LAB");
  EXPECT_EQ(d.view.refusal, "") << "an edit clears the refusal";
  ASSERT_TRUE(d.Settle());
}

// The warnings' switch and thresholds: shown as Config.ini holds them (a
// fraction from a hand edit included), written with the paths in one save,
// handed on, and left alone by Cancel.
TEST(SettingsController, TheWarningsAreShownAndOkWritesThemWithThePaths) {
  SettingsWorld world;
  // The stream is a temporary that closes at the end of this statement, so the section is on disk
  // before ReadBytes. Binary mode keeps the \r\n as written.
  std::ofstream(world.Config(), std::ios::binary | std::ios::app)
      << "[Attention]\r\nEnabled=1\r\nIdleMinutes=0,5\r\nPaperMinutes=15\r\nTroubleSeconds=3\r\n";
  const std::string before = ReadBytes(world.Config());
  {
    Dialog d(world);
    d.controller.Open();
    EXPECT_TRUE(d.view.attention.has_value() && *d.view.attention);
    EXPECT_EQ(d.view.minutes[MinutesField::kIdle], "0.5");
    EXPECT_EQ(d.view.minutes[MinutesField::kPaper], "15");
    d.controller.AttentionSwitched(false);
    d.controller.MinutesEdited(MinutesField::kPaper, "20");
    d.controller.CancelClick();
    EXPECT_FALSE(d.applied.has_value());
    ASSERT_TRUE(d.Settle());
  }
  EXPECT_EQ(ReadBytes(world.Config()), before) << "Cancel wrote something";

  Dialog d(world);
  d.controller.Open();
  d.controller.FieldEdited(SettingsField::kOrder, world.dir.str() + "storage/");
  d.controller.AttentionSwitched(false);
  d.controller.MinutesEdited(MinutesField::kPaper, "20");
  ASSERT_TRUE(d.controller.OkClick()) << d.view.refusal;
  EXPECT_EQ(d.view.closed, 1);
  const Settings written = world.Loaded();
  EXPECT_EQ(written.order_path, world.dir.str() + "storage/");
  // The idle threshold was not touched: its value stands as it was.
  EXPECT_EQ(written.attention, (Settings::Attention{false, 0.5, 20, 3}));
  // The section is written anew from the values: the untouched "0,5" comes back as "0.5".
  const std::string after = ReadBytes(world.Config());
  EXPECT_NE(
      after.find("[Attention]\r\nEnabled=0\r\nIdleMinutes=0.5\r\nPaperMinutes=20\r\nTroubleSeconds=3\r\n"),
      std::string::npos)
      << after;
  EXPECT_NE(after.find("[Shop]\r\nOwner=Ann Berg\r\nLamp=on\r\n"), std::string::npos) << after;
  ASSERT_TRUE(d.applied.has_value());
  EXPECT_EQ(d.applied->attention, written.attention);
  EXPECT_EQ(d.applied->order_path, written.order_path);
  ASSERT_TRUE(d.Settle());
}

// A threshold typed that is no whole number of minutes from 1 to 1440 keeps
// the window open with the reason and writes nothing; an edit clears the
// reason; spaces around the digits are no fault.
TEST(SettingsController, ABadThresholdIsRefusedAndWritesNothing) {
  SettingsWorld world;
  const std::string before = ReadBytes(world.Config());
  const struct {
    MinutesField field;
    const char* typed;
    const char* says;  // "" when it is taken
  } cases[] = {
      {MinutesField::kIdle, "abc",
       "IdleMinutes takes a whole number of minutes from 1 to 1440, not \xE2\x80\x9C"
       "abc"},
      {MinutesField::kIdle, "0", "IdleMinutes takes"},
      {MinutesField::kPaper, "1441", "PaperMinutes takes"},
      {MinutesField::kPaper, "12.5", "PaperMinutes takes"},
      {MinutesField::kPaper, "-3", "PaperMinutes takes"},
      {MinutesField::kIdle, "", "IdleMinutes is empty: enter a whole number of minutes from 1 to 1440."},
      {MinutesField::kIdle, " 7 ", ""},
      {MinutesField::kPaper, "1440", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // An earlier round may have saved its threshold, so each case starts from the same bytes.
    WriteBytes(world.Config(), before);
    Dialog d(world);
    d.controller.Open();
    d.controller.MinutesEdited(c.field, c.typed);
    if (*c.says) {
      EXPECT_FALSE(d.controller.OkClick());
      EXPECT_EQ(d.view.refusal.rfind(c.says, 0), 0u) << d.view.refusal;
      EXPECT_EQ(d.view.closed, 0);
      EXPECT_FALSE(d.applied.has_value());
      EXPECT_EQ(ReadBytes(world.Config()), before);
      // The same window goes on to the OK below, which shows that a refusal leaves the controller
      // usable and that 30 is then saved.
      d.controller.MinutesEdited(c.field, "30");
      EXPECT_EQ(d.view.refusal, "") << "an edit clears the refusal";
    }
    ASSERT_TRUE(d.controller.OkClick()) << d.view.refusal;
    // stod runs only for the accepted texts; "abc" would make it throw. It skips the leading blank
    // and stops at the trailing one, so " 7 " gives 7.
    const double want = *c.says ? 30 : std::stod(c.typed);
    // RowOf(c.field).value is a pointer to a member and is evaluated before .* applies it, so one
    // line reads whichever threshold the case names.
    EXPECT_EQ(world.Loaded().attention.*RowOf(c.field).value, want);
    ASSERT_TRUE(d.applied.has_value());
    EXPECT_EQ(d.applied->attention.*RowOf(c.field).value, want);
    ASSERT_TRUE(d.Settle());
  }
}

}  // namespace
}  // namespace tovane::testing
