// Errors of use: one line on standard error, exit 2, nothing on standard
// output, before anything is read or written.
#include <gtest/gtest.h>

#include "cli_runner.h"
#include "cli_world.h"

namespace tovane::test {
namespace {

// The rows cover a missing or unknown command, malformed values and options that a command does
// not take. 2016-02-30 has the right form but is no day of the calendar, while 2016-3-5 and
// 20160305 name a real day in the wrong form.
TEST(CliUsageTest, ErrorsOfUseExitTwoWithOneLine) {
  TestShop shop;
  const struct {
    std::vector<std::string> args;
    const char* says;  // a piece of the message
  } cases[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"table", "--verbose"}, "unknown option '--verbose'"},
      {{"table", "--date", "2016-02-30"}, "bad date"},
      {{"table", "--date", "2016-3-5"}, "bad date"},
      {{"table", "--date", "20160305"}, "bad date"},
      {{"table", "--date", "0000-01-01"}, "bad date"},
      {{"table", "--date"}, "--date needs a value"},
      {{"state", "--row", "2"}, "state takes no --row"},
      {{"table", "extra"}, "unexpected argument 'extra'"},
      {{"group"}, "group needs --row"},
      {{"group", "--row", "x"}, "--row needs a row number"},
      {{"split", "--to", "3", "--row", "1"}, "split takes no --to"},
      {{"unsplit", "--row", "1", "--name", "A"}, "unsplit takes no --name"},
      {{"thumb", "in.bmp"}, "thumb needs IN and OUT"},
      {{"thumb", "a", "b", "--size", "0x5"}, "bad size"},
      {{"thumb", "a", "b", "--size", "5"}, "bad size"},
      {{"thumb", "a", "b", "--size", "-5x5"}, "bad size"},
      {{"table", "--dir", "no-such-folder"}, "cannot enter --dir"},
      {{"table", "--date", "2016-01-01", "--date", "2016-01-02"}, "given twice"},
  };
  for (const auto& c : cases) {
    std::string joined;
    // The arguments name the row in a failure; the row without a command leaves this text empty.
    for (const std::string& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    const CliRun run = RunTovaneCli(c.args, shop.work_dir());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    // Only a piece of the message is compared, so its wording around that piece may change without
    // breaking the test.
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

TEST(CliUsageTest, HelpDocumentsEveryCommandAndExitsZero) {
  TestShop shop;
  // Naming the type of the first list lets the loop deduce it for the bare ones after it. The last
  // entry expects the full help after a command too, not just the part about table.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"table", "--help"}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = RunTovaneCli(args, shop.work_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const char* word : {"table", "state", "group --row R", "split --row R", "unsplit --row R", "report",
                             "thumb IN OUT", "check", "--dir DIR", "--date YYYY-MM-DD", "LC_NUMERIC"}) {
      EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
  }
}

TEST(CliUsageTest, VersionIsTheProjectVersion) {
  TestShop shop;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--version"}, {"table", "--version"}}) {
    SCOPED_TRACE(args[0]);
    const CliRun run = RunTovaneCli(args, shop.work_dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // TOVANE_VERSION is a string literal from the build, joined to its neighbours by the compiler,
    // so output and build must agree exactly.
    EXPECT_EQ(run.out, "tovane " TOVANE_VERSION "\n");
  }
}

TEST(CliUsageTest, OptionsMayUseEqualsAndStandBeforeTheCommand) {
  TestShop shop;
  shop.WriteHealthyStatus();
  // Runs from the shop's root, which has no Config.ini; the one in the work folder is reached only
  // through --dir. The channel line therefore shows that the option took effect, although it
  // stands before the command.
  const CliRun run = RunTovaneCli({"--dir=" + shop.work_dir(), "--date=2016-03-05", "state"}, shop.root());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).at(0), "channel\t3");
}

}  // namespace
}  // namespace tovane::test
