/*
 * Runs the tool's check command against shops laid out on disk and searches what it prints for the
 * phrases that describe their state. A test builds a shop, changes something in it, then runs the
 * command from the shop's work folder, so the spoiling has to come before the run. Where a test
 * goes through a list of faults, each row gets a shop of its own and no fault can hide another.
 * Faults that depend on permissions or on the inotify limit run the tool through unshare, and are
 * skipped where the machine does not allow that.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "cli_runner.h"
#include "cli_world.h"
#include "support/setup_faults.h"

namespace tovane::test {
namespace {

// A plain substring search over standard output; nothing written to standard error is seen here,
// which is why some failures print run.err as well. Since a match may fall anywhere in the text,
// expected phrases carry enough words around them to be found in one place.
bool Says(const CliRun& run, const std::string& text) { return run.out.find(text) != std::string::npos; }

// The window finds a status file in any letter case; check finds it the same way.
TEST(CliCheckTest, StatusFilesInAnotherCaseAreRead) {
  TestShop shop;
  shop.WriteHealthyStatus();
  const std::filesystem::path p_ch = shop.StatusPath(StatusFile::kPCh);
  // The rename stays in the same folder and changes only the letter case, so on a case-sensitive
  // file system a lookup by the exact name would fail.
  std::filesystem::rename(p_ch, p_ch.parent_path() / "P-CH.USR");
  const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
  EXPECT_TRUE(Says(run, "p-ch.usr: readable")) << run.out;
  EXPECT_FALSE(Says(run, "p-ch.usr unreadable")) << run.out;
}

TEST(CliCheckTest, AHealthyShopIsWell) {
  TestShop shop;
  shop.WriteHealthyStatus();
  shop.AddOrder("20160305", 1, 2, {{"10x15", 2}});
  shop.AddOrder("20160305", 2, 2, {{"A4", 1}});
  shop.WritePrintLog("20160305", {TestShop::LogRecord("1", "F", "10x15", "2"), "a,b,c,d,e,f,g"});
  const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Says(run, "All is well.")) << run.out;
  EXPECT_TRUE(Says(run, "Day: 20160305"));
  EXPECT_TRUE(Says(run, shop.root() + "/net/LAB/QDWatch/RDStatus.sts")) << run.out;
  EXPECT_TRUE(Says(run, "RDStatus.sts: readable, 5 lines (channel 3)")) << run.out;
  EXPECT_TRUE(Says(run, "storage  " + shop.storage_dir() + "/: exists, watcher backend inotify")) << run.out;
  EXPECT_TRUE(Says(run, "4 lines, 1 records")) << run.out;
  EXPECT_TRUE(Says(run, "1 line(s) of fewer than 16 fields left out, the first is line 3")) << run.out;
  EXPECT_TRUE(Says(run, "2 folder(s) " + shop.storage_dir() + "/0120160305*")) << run.out;
  // The total counts copies printed, not ordered: the orders ask for 2 + 1 = 3, but the log
  // records only the two of 10x15. Order 2 still gets its row.
  EXPECT_TRUE(Says(run, "the table builds: 2 order and splitter row(s), total 2 ")) << run.out;
  // The test's Config.ini names only the paths; the rest is missing, which
  // is no problem (the window writes them at exit).
  EXPECT_TRUE(Says(run, "missing (defaults used): Window.Left")) << run.out;
}

TEST(CliCheckTest, EachProblemIsNamedAndFailsTheCheck) {
  // The spoil functions capture nothing, so they convert to plain function pointers and must take
  // every path from the shop they are given. The text in says follows directly after "PROBLEM: "
  // in the output, so a short one such as "orders folder " is enough to tell the rows apart.
  const struct {
    const char* name;
    void (*spoil)(const TestShop&);
    const char* says;
  } cases[] = {
      {"storage folder missing", [](const TestShop& s) { std::filesystem::remove_all(s.storage_dir()); },
       "storage folder "},
      {"order folder missing", [](const TestShop& s) { std::filesystem::remove_all(s.order_dir()); },
       "orders folder "},
      {"status share missing", [](const TestShop& s) { std::filesystem::remove_all(s.root() + "/net"); },
       "state folder "},
      {"status file missing",
       [](const TestShop& s) { std::filesystem::remove(s.StatusPath(StatusFile::kPCh)); },
       "p-ch.usr unreadable"},
      {"print log malformed", [](const TestShop& s) { s.WritePrintLog("20160305", {"a,b,c"}); },
       "the print log is malformed (lines count from 0): "},
      {"folder of the day without a sort number",
       [](const TestShop& s) { std::filesystem::create_directories(s.OrderFolder("20160305", 0)); },
       "the table cannot be built (the window keeps its old table): a folder of the day"},
      {".ord missing",
       [](const TestShop& s) { std::filesystem::create_directories(s.OrderFolder("20160305", 4)); },
       "the table cannot be built (the window keeps its old table): the order file is missing"},
      {"a folder where the print log should be",
       [](const TestShop& s) { std::filesystem::create_directories(s.order_dir() + "/20160305.csv"); },
       "a folder stands where the print log should be: "},
      {"print log a symbolic link loop",
       [](const TestShop& s) {
         // The link points at itself. The name exists but can never be resolved, so the lookup
         // fails with an error of its own instead of reporting a missing file, and the two must
         // not be mixed up.
         std::filesystem::create_symlink(s.order_dir() + "/20160305.csv", s.order_dir() + "/20160305.csv");
       },
       "the print log cannot be read: cannot look for the print log (Too many levels of symbolic links)"},
      {"storage path without its separator",
       [](const TestShop& s) {
         std::string ini = s.ReadFile(s.work_dir() + "/Config.ini");
         // Searches for the setting with its closing slash and puts it back without. If the
         // setting were not found, replace would throw on the npos position, so the row cannot run
         // quietly with an unspoiled file.
         const std::string with = "Storage=" + s.storage_dir() + "/";
         s.WriteFile(s.work_dir() + "/Config.ini",
                     ini.replace(ini.find(with), with.size(), "Storage=" + s.storage_dir()));
       },
       "Path.Storage '"},
      {"Config.ini in UTF-8 without a byte-order mark",
       [](const TestShop& s) {
         // C3 BC is one letter in UTF-8 but two characters in a single-byte code page. With no
         // mark at the start of the file nothing says which reading is meant.
         s.WriteFile(s.work_dir() + "/Config.ini",
                     s.ReadFile(s.work_dir() + "/Config.ini") + "[Extra]\r\nShop=M\xC3\xBCller\r\n");
       },
       "Config.ini holds UTF-8 text without a byte-order mark"},
      {"width not a number",
       [](const TestShop& s) {
         s.WriteFile(s.work_dir() + "/Config.ini",
                     s.ReadFile(s.work_dir() + "/Config.ini") + "[ColWidth]\r\nCol2=wide\r\n");
       },
       "ColWidth.Col2 is not a number: 'wide'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    shop.WriteHealthyStatus();
    shop.AddOrder("20160305", 1, 2, {{"10x15", 2}});
    // Spoiling comes after the healthy status and the order are in place, because several rows
    // delete or overwrite what those steps created.
    c.spoil(shop);
    const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Says(run, std::string("PROBLEM: ") + c.says)) << run.out;
    EXPECT_FALSE(Says(run, "All is well."));
  }
}

// The window takes what it can of [Share] Requests and says nothing; check
// says when the value is not what counts, and what is used instead.
TEST(CliCheckTest, ShareRequestsThatCannotCountAreNamedWithTheValueUsed) {
  // Three outcomes are covered: text, an empty value or a number below 1 falls back to 16; a
  // number above 256 is cut to 256; a number in range is used as it stands. So "-4" gives 16, and
  // "100000" gives 256, not 16.
  const struct {
    const char* value;
    const char* says;  // nullptr: nothing to say
  } cases[] = {
      {"many", "Share.Requests is not a number: 'many' (16 used)"},
      {"0", "Share.Requests is below 1: '0' (16 used)"},
      {"-4", "Share.Requests is below 1: '-4' (16 used)"},
      {"100000", "Share.Requests is above 256: '100000' (256 used)"},
      {"", "Share.Requests is not a number: '' (16 used)"},
      {"8", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TestShop shop;
    shop.WriteHealthyStatus();
    shop.WriteFile(shop.work_dir() + "/Config.ini",
                   shop.ReadFile(shop.work_dir() + "/Config.ini") + "[Share]\r\nRequests=" + c.value + "\r\n");
    const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir());
    if (c.says != nullptr) {
      EXPECT_TRUE(Says(run, std::string("PROBLEM: ") + c.says)) << run.out;
      EXPECT_EQ(run.status, 1);
    } else {
      // For a good value the setting must not be mentioned at all, not even as a note. The exit
      // status is left unasserted in this branch.
      EXPECT_FALSE(Says(run, "Share.Requests")) << run.out;
    }
  }
}

TEST(CliCheckTest, NoConfigMeansDefaults) {
  TestShop shop;
  std::filesystem::remove(shop.work_dir() + "/Config.ini");
  // With the file gone the paths are the built-in ones, such as D:\Storage\, and not the folders
  // of this shop. The test therefore looks only at which values are reported and not at the exit
  // status.
  const CliRun run = RunTovaneCli({"check"}, shop.work_dir());
  EXPECT_TRUE(Says(run, "not found: every setting takes its default")) << run.out;
  EXPECT_TRUE(Says(run, "MachineNetworkName  MINILAB-PC")) << run.out;
  EXPECT_TRUE(Says(run, "D:\\Storage\\")) << run.out;
}

// Faults that only an unprivileged user meets (the tool runs in a user
// namespace): what cannot be read is named with the reason, never taken for
// what is missing.
TEST(CliCheckTest, WhatCannotBeReadIsAProblemNamingPathAndReason) {
  // Root passes over permission bits, so in a test run as root the modes set below would change
  // nothing. In a new user namespace without a user mapping the tool loses that power and the bits
  // count again.
  const std::vector<std::string> as_user = {"/usr/bin/unshare", "--user"};
  std::string why;
  if (!WrapperWorks(as_user, &why)) GTEST_SKIP() << why;
  const struct {
    const char* name;
    std::string (*spoil)(const TestShop&);  // returns the path the problem names
    const char* says;
  } cases[] = {
      {"Config.ini unreadable",
       [](const TestShop& s) {
         std::filesystem::permissions(s.work_dir() + "/Config.ini", std::filesystem::perms::none);
         return s.work_dir() + "/Config.ini";
       },
       "PROBLEM: Config.ini cannot be read (cannot open file (Permission denied): "},
      {"storage folder unreadable",
       [](const TestShop& s) {
         std::filesystem::permissions(s.storage_dir(), std::filesystem::perms::none);
         return s.storage_dir();
       },
       "cannot be listed (Permission denied)"},
      {"print log folder unsearchable",
       [](const TestShop& s) {
         // Read without execute lets a folder be listed but nothing inside it be looked up. The
         // log's absence can then not be established, so the answer has to be "cannot look", with
         // the path of the log and not of the folder.
         std::filesystem::permissions(s.order_dir(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
         return s.order_dir() + "/20160305.csv";
       },
       "PROBLEM: the print log cannot be read: cannot look for the print log (Permission denied): "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    shop.WriteHealthyStatus();
    shop.AddOrder("20160305", 1, 2, {{"10x15", 2}});
    shop.WritePrintLog("20160305", {TestShop::LogRecord("1", "F", "10x15", "2")});
    const std::string path = c.spoil(shop);
    // LC_ALL=C keeps the system's error texts in English, since the expected phrases quote them
    // word for word.
    const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir(), {"LC_ALL=C"}, as_user);
    // Gives the owner full rights again before the expectations, so that a locked folder can be
    // emptied when the shop is cleared away. Rights are added, not replaced, so the paths this row
    // left alone only gain. Config.ini lies under /work, the two folders directly under the root,
    // hence the two ways of joining.
    for (const char* d : {"/Config.ini", "/storage", "/order"}) {
      std::filesystem::permissions(shop.root() + (std::string(d) == "/Config.ini" ? "/work" + std::string(d) : d),
                                   std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    }
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(Says(run, c.says)) << run.out;
    EXPECT_TRUE(Says(run, path)) << run.out;
    EXPECT_FALSE(Says(run, "All is well."));
  }
}

// The watchers take one inotify watch per folder; a limit below that leaves
// the table unbuilt while every path looks fine. The tool runs in a user
// namespace whose own limit is lowered.
TEST(CliCheckTest, AnInotifyLimitBelowTheFoldersNeededIsAProblem) {
  TestShop shop;
  shop.WriteHealthyStatus();
  for (int sort = 1; sort <= 6; ++sort) shop.AddOrder("20160305", sort, 2, {{"10x15", 1}});
  // Another day's folders, with folders inside: the storage watcher does not
  // go into them (the root's watch sees them appear), so they cost nothing.
  std::filesystem::create_directories(shop.storage_dir() + "/0120160304 0001/a/b");
  std::filesystem::create_directories(shop.storage_dir() + "/0120160304 0002/a/b");
  // Mapping the caller to root inside the namespace is what permits writing the limit, which holds
  // for that namespace and leaves the machine's own alone. The shell takes the words after its
  // script as $0 and $@, so exec turns into the tool with its arguments. If the write fails, &&
  // keeps the tool from starting and nothing is printed.
  const auto check_with_limit = [&](int limit) {
    return RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir(), {"LC_ALL=C"},
                        {"/usr/bin/unshare", "--user", "--map-root-user", "/bin/sh", "-c",
                         "echo " + std::to_string(limit) +
                             " > /proc/sys/user/max_inotify_watches && exec \"$0\" \"$@\""});
  };
  const CliRun probe = check_with_limit(100000);
  if (!Says(probe, "Watched folders:")) GTEST_SKIP() << "no user namespace with its own inotify limit: " << probe.err;
  // orders (1 folder), storage (1 + 6 folders of the day), state (1): 9.
  EXPECT_TRUE(Says(probe, "inotify watches: 9 needed, the limit is 100000")) << probe.out;
  // One below the nine needed, so an off-by-one in the count or in the comparison would show here.
  const CliRun run = check_with_limit(8);
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_TRUE(Says(run, "PROBLEM: the watchers need 9 inotify watches (one per folder) but "
                        "fs.inotify.max_user_watches allows 8")) << run.out;
  // The window does not go blind there: it polls what it cannot watch.
  EXPECT_TRUE(Says(run, "the watchers fall back to polling those folders")) << run.out;
}

// The faults the windows explain, from the table they share: each is a
// PROBLEM line here. What only an unprivileged user meets runs in a user
// namespace; the watch limit is lowered in one of its own.
TEST(CliCheckTest, EverySetupFaultTheWindowsExplainIsAProblem) {
  for (const testing::SetupFault& fault : testing::SetupFaults()) {
    SCOPED_TRACE(fault.name);
    TestShop shop;
    shop.WriteHealthyStatus();
    shop.AddOrder("20160305", 1, 2, {{"10x15", 2}});
    fault.spoil(testing::SetupWorld{shop.work_dir(), shop.order_dir(), shop.storage_dir(), shop.root() + "/net", "LAB"});
    std::vector<std::string> wrapper;
    if (fault.needs_non_root) wrapper = {"/usr/bin/unshare", "--user"};
    if (fault.needs_low_watch_limit) {
      // Assigned after the wrapper for non-root faults, so it replaces that one if a fault sets
      // both flags. Counted as in the test above, this shop needs 1 + 2 + 1 = 4 watches, and a
      // limit of 2 falls short.
      wrapper = {"/usr/bin/unshare", "--user", "--map-root-user", "/bin/sh", "-c",
                 "echo 2 > /proc/sys/user/max_inotify_watches && exec \"$0\" \"$@\""};
    }
    std::string why;
    if (!wrapper.empty() && !WrapperWorks(wrapper, &why)) {
      // GTEST_SKIP would leave the whole test and drop the faults still to come, so a skipped
      // fault is only printed and the loop goes on.
      std::cout << "[ SKIPPED  ] " << fault.name << ": " << why << '\n';
      continue;
    }
    const CliRun run = RunTovaneCli({"check", "--date", "2016-03-05"}, shop.work_dir(), {"LC_ALL=C"}, wrapper);
    std::error_code ignored;
    // The form with an error code does not throw, which matters because a fault may have removed
    // the storage folder.
    std::filesystem::permissions(shop.storage_dir(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    if (fault.needs_low_watch_limit && !Says(run, "Watched folders:")) {
      std::cout << "[ SKIPPED  ] " << fault.name << ": no user namespace with its own inotify limit\n";
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.out;
    bool named = false;
    // Goes line by line so that the prefix and the phrase must stand on the same line; a search
    // over the whole output would also accept the phrase from a line that reports no problem.
    for (const std::string& line : Lines(run.out)) {
      named = named || (line.starts_with("  PROBLEM: ") && line.find(fault.cli_says) != std::string::npos);
    }
    EXPECT_TRUE(named) << run.out;
  }
}

}  // namespace
}  // namespace tovane::test
