// The diagnosis a window shows: each setting's verdict from real folders.
#include "diagnosis/diagnosis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/paths.h"
#include "monitoring/watch_backend.h"
#include "controller/settings_world.h"

namespace tovane::testing {
namespace {

DiagnosisInput InputOf(const SettingsWorld& world, const Settings& settings) {
  return DiagnosisInput{settings, world.WorkDir(), true, world.WorkDir() + "Config.ini", CalendarDate{2016, 3, 5}};
}

TEST(Diagnosis, EachSetupFaultGivesItsSettingItsStateAndSentence) {
  for (const SetupFault& fault : SetupFaults()) {
    SCOPED_TRACE(fault.name);
    if (const std::string why = WhyCaseCannotRunHere(fault); !why.empty()) {
      std::cout << "[ SKIPPED  ] " << fault.name << ": " << why << '\n';
      continue;
    }
    SettingsWorld world;
    fault.spoil(world.Setup());
    const Settings settings = world.Loaded();
    const Verdict verdict = VerdictFor(DiagnoseSetting(fault.subject, InputOf(world, settings)), fault.subject);
    std::error_code ignored;
    std::filesystem::permissions(world.dir / "storage", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    EXPECT_EQ(verdict.state, fault.state) << verdict.sentence;
    EXPECT_NE(verdict.sentence.find(fault.advice_says), std::string::npos) << verdict.sentence;
  }
}

#if !defined(_WIN32)
// The watch count walks the folders' trees; a folder typed as "/" holds the
// whole file system. The walk stops at its bound and says "more than", and
// a check no longer wanted stops walking and says nothing of the count.
TEST(Diagnosis, TheWatchCountWalksABoundedTreeAndStopsWhenCancelled) {
  SettingsWorld world;
  for (int i = 0; i < 30; ++i) std::filesystem::create_directories(world.dir / "order" / ("d" + std::to_string(i)));
  const Settings settings = world.Loaded();
  auto lines = [&](const CheckBounds& bounds) {
    std::string all;
    for (const Finding& f : DiagnoseSetting(CheckSubject::kWatchLimit, InputOf(world, settings), bounds).findings)
      all += f.text + "\n";
    return all;
  };
  if (InotifyWatchLimit() <= 10) GTEST_SKIP() << "the watch limit here is too low to count against";
  CheckBounds bounded;
  bounded.most_folders_counted = 10;
  EXPECT_NE(lines(bounded).find("inotify watches: more than 10 needed (not counted further)"), std::string::npos)
      << lines(bounded);

  const CheckBounds whole;
  EXPECT_NE(lines(whole).find(" needed, the limit is "), std::string::npos) << lines(whole);
  EXPECT_EQ(lines(whole).find("more than"), std::string::npos) << lines(whole);

  CheckBounds cancelled;
  int asked = 0;
  cancelled.cancelled = [&asked] { return ++asked > 3; };
  EXPECT_EQ(lines(cancelled).find("inotify watches"), std::string::npos) << lines(cancelled);
  EXPECT_LT(asked, 10) << "the walk went on after it was cancelled";
}
#endif

TEST(Diagnosis, AHealthySetupIsFineForEverySetting) {
  SettingsWorld world;
  WriteBytes(world.dir / "net/LAB/QDWatch/RDStatus.sts", "h\r\nh\r\n");
  for (const char* name : {"p-table.usr", "p-ch.usr", "M-ch.usr"}) {
    WriteBytes(world.dir / "net/LAB/RDIF/Read/chan" / name, "h\r\nh\r\n");
  }
  const Settings settings = world.Loaded();
  const struct {
    CheckSubject subject;
    const char* says;
  } cases[] = {{CheckSubject::kOrder, "is there and is watched"},
               {CheckSubject::kStorage, "is there and is watched"},
#if !defined(_WIN32)
               {CheckSubject::kMachineNetworkName, "is there and is watched"},
               {CheckSubject::kNetworkRoot, "shares are looked for under"},
#endif
               {CheckSubject::kConfig, "read from the working folder"}};
  for (const auto& c : cases) {
    const Verdict verdict = VerdictFor(DiagnoseSetting(c.subject, InputOf(world, settings)), c.subject);
    EXPECT_EQ(verdict.state, CheckState::kFine) << verdict.sentence;
    EXPECT_NE(verdict.sentence.find(c.says), std::string::npos) << verdict.sentence;
    // Said plainly, without the watcher's name.
    for (const char* jargon : {"windows", "inotify", "polling", "backend"}) {
      EXPECT_EQ(verdict.sentence.find(jargon), std::string::npos) << verdict.sentence;
    }
  }
}

// A folder that cannot be reached gets the system's own words for why and
// advice that fits the kind of trouble: a permissions hint only where access
// was refused, a network hint where the PC cannot be reached, never a bare
// error number.
TEST(Diagnosis, AFolderThatCannotBeReachedGetsAdviceThatFits) {
  SettingsWorld world;
  Settings settings = world.Loaded();
  struct Verdicts {
    CheckState state;
    const char* says;  // in the sentence
  };
  struct Case {
    const char* name;
    std::string order_path;  // what the Order setting names
    std::vector<Verdicts> fits;  // any of these is right
  };
  std::vector<Case> cases;
#if defined(_WIN32)
  // A PC that is not on the network: Windows answers "the network path was
  // not found" (a network fault); Wine, without a network of its own, says
  // the path is not there. Neither is a matter of permissions.
  cases.push_back({"a share of a PC that is not there", "\\\\TOVANE-NO-SUCH-PC\\Order\\",
                   {{CheckState::kUnreadable, "cannot be reached over the network"},
                    {CheckState::kMissing, "does not exist: choose the folder"}}});
#else
  // A link loop: the system says so, and neither permissions nor the network
  // are the matter.
  std::filesystem::create_directory_symlink(world.dir / "loop", world.dir / "loop");
  cases.push_back({"a folder behind a link loop", world.dir.str() + "loop/Order/",
                   {{CheckState::kUnreadable, "(Too many levels of symbolic links): check the disk"}}});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.order_path = c.order_path;
    const Verdict verdict =
        VerdictFor(DiagnoseSetting(CheckSubject::kOrder, InputOf(world, settings)), CheckSubject::kOrder);
    bool fits = false;
    for (const Verdicts& v : c.fits)
      fits = fits || (verdict.state == v.state && verdict.sentence.find(v.says) != std::string::npos);
    EXPECT_TRUE(fits) << verdict.sentence;
    EXPECT_EQ(verdict.sentence.find("let the user"), std::string::npos) << verdict.sentence;
    EXPECT_EQ(verdict.sentence.find("Windows error"), std::string::npos) << verdict.sentence;
  }
}

#if !defined(_WIN32)
// A root being typed is checked as it would lead, while the window's own
// paths keep leading where they did.
TEST(Diagnosis, TheStatusFolderFollowsTheRootBeingTypedNotTheProcesses) {
  SettingsWorld world;
  Settings settings = world.Loaded();
  SetNetworkRoot(settings.network_root);
  settings.network_root = world.dir.str() + "elsewhere/";
  const Verdict verdict = VerdictFor(DiagnoseSetting(CheckSubject::kMachineNetworkName, InputOf(world, settings)),
                                     CheckSubject::kMachineNetworkName);
  EXPECT_EQ(verdict.state, CheckState::kMissing);
  EXPECT_NE(verdict.sentence.find(world.dir.str() + "elsewhere/LAB/QDWatch/ does not exist"), std::string::npos)
      << verdict.sentence;
  EXPECT_EQ(GetNetworkRoot(), world.dir.str() + "net/");
  SetNetworkRoot(kDefaultNetworkRoot);
}
#endif

}  // namespace
}  // namespace tovane::testing
