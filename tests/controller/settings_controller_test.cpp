// The settings window's behaviour with a fake view, the controller's real
// check threads and real files.
#include "controller/settings_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>

#include "controller/fake_ui.h"
#include "controller/settings_world.h"

namespace tovane::testing {
namespace {

using namespace std::chrono_literals;

class FakeSettingsView final : public ISettingsView {
 public:
  void ShowValue(SettingsField field, const std::string& value) override { values[field] = value; }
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
  std::map<SettingsField, Verdict> checks;
  std::map<SettingsField, int> checks_shown;
  std::map<SettingsField, bool> checking;
  Verdict general;
  int general_shown = 0;
  std::string refusal;
  int closed = 0;
};

struct Dialog {
  explicit Dialog(const SettingsWorld& world, std::optional<Settings> current = {})
      : controller(view, ui, world.WorkDir(), current ? *current : world.Loaded(),
                   [this](const Settings& s) { applied = s; }) {
    ui.today = CalendarDate{2016, 3, 5};
  }
  // Pumps the UI thread until every started check was shown or dropped.
  bool Settle() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ShownOrDropped() < controller.ChecksStarted()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ui.WaitAndRunPosted(20ms);
    }
    return true;
  }
  // Verdicts shown for the checks started: an emptied field's verdict is
  // shown with no check started, and would otherwise let Settle return while
  // a check still runs.
  int ShownOrDropped() const {
    int n = controller.ChecksDropped() - shown_without_check;
    for (const auto& [field, count] : view.checks_shown) n += count;
    return n;
  }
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
    Dialog d(world);
    d.controller.Open();
    ASSERT_TRUE(d.Settle());
    ASSERT_TRUE(WaitUntil(d, [&] { return d.view.general_shown == 1; }));
    EXPECT_EQ(d.view.general.state, CheckState::kFine);
    EXPECT_EQ(d.view.general.sentence, "");
  }
  std::string config = ReadBytes(world.Config());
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
    ++d.shown_without_check;
    EXPECT_EQ(d.view.checks[e.field].state, CheckState::kMissing);
    EXPECT_EQ(d.view.checks[e.field].sentence.rfind(e.says, 0), 0u) << d.view.checks[e.field].sentence;
    EXPECT_EQ(d.controller.ChecksStarted(), started) << "nothing to look for";
  }

  const std::string order = world.dir.str() + "order/";
  for (size_t n = 1; n <= order.size(); ++n) d.controller.FieldEdited(SettingsField::kOrder, order.substr(0, n));
  ASSERT_TRUE(d.Settle());
  EXPECT_EQ(d.view.checks[SettingsField::kOrder].state, CheckState::kFine);
  EXPECT_NE(d.view.checks[SettingsField::kOrder].sentence.find(order), std::string::npos)
      << d.view.checks[SettingsField::kOrder].sentence;
}

TEST(SettingsController, ALeftFieldGetsItsClosingSeparator) {
  SettingsWorld world;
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
  ASSERT_TRUE(d.controller.OkClick());
  EXPECT_EQ(d.view.closed, 1);
  const std::string storage = world.dir.str() + "M\xFCller/";  // Windows-1252
  std::string expected = before;
  const std::string old_line = "Storage=" + world.dir.str() + "storage/";
  expected.replace(expected.find(old_line), old_line.size(), "Storage=" + storage);
  EXPECT_EQ(ReadBytes(world.Config()), expected);
  ASSERT_TRUE(d.applied.has_value());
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
    ASSERT_TRUE(d.Settle());
  }
  EXPECT_EQ(ReadBytes(world.Config()), before);
  // A letter Windows-1252 lacks: Config.ini could only hold it as '?', or
  // in another encoding the shop's other programs do not read.
  Dialog d(world);
  d.controller.Open();
  d.controller.FieldEdited(SettingsField::kMachineNetworkName, "\xC5\x81\xC3\xB3" "d\xC5\xBA");
  EXPECT_FALSE(d.controller.OkClick());
  EXPECT_EQ(d.view.closed, 0);
  EXPECT_NE(d.view.refusal.find("MachineNetworkName holds \xE2\x80\x9C\xC5\x81\xE2\x80\x9D"), std::string::npos)
      << d.view.refusal;
  EXPECT_FALSE(d.applied.has_value());
  EXPECT_EQ(ReadBytes(world.Config()), before);
  d.controller.FieldEdited(SettingsField::kMachineNetworkName, "LAB");
  EXPECT_EQ(d.view.refusal, "") << "an edit clears the refusal";
  ASSERT_TRUE(d.Settle());
}

}  // namespace
}  // namespace tovane::testing
