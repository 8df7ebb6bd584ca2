/*
 * Checks what the state command prints for a panel whose data comes from four status files. Each
 * test builds its own shop folder, writes or removes status files there, runs the tool and
 * compares the eight output lines, the exit status and the message on standard error. The cases
 * cover a chain of reads that stops at the first file it cannot use, the rounding and colour of
 * the remaining length, and the decimal separator of the locale.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli_runner.h"
#include "cli_world.h"

namespace tovane::test {
namespace {

// Builds the eight expected lines in the order the command must print them, since the tests
// compare whole vectors and also pick lines by index.
std::vector<std::string> StateLines(const char* channel, const char* width, const char* surface,
                                    const char* emulsion, const char* length, const char* colour,
                                    const char* est_channel, const char* est_master) {
  return {std::string("channel\t") + channel,         std::string("width\t") + width,
          std::string("surface\t") + surface,         std::string("emulsion\t") + emulsion,
          std::string("length\t") + length,           std::string("length_colour\t") + colour,
          std::string("est_channel\t") + est_channel, std::string("est_master\t") + est_master};
}

const std::vector<std::string> kCleared = StateLines("-", "-", "----", "-", "-", "$00000000", "-", "-");

TEST(CliStateTest, PrintsThePanelAndWhereTheUpdateStopped) {
  // Each missing file leaves what was read before it in place and the later fields as dashes.
  // Without p-table.usr the channel, width and length stand; without p-ch.usr surface and emulsion
  // do too; without M-ch.usr only est_master is lost. Channel 0 and channel 256, whose low byte is
  // 0, both clear the panel with status 0, as no file failed.
  const struct {
    const char* name;
    std::optional<StatusFile> missing;
    const char* channel_record;  // replaces the healthy Pch_A record when set
    std::vector<std::string> lines;
    int status;
    const char* err_names;  // the file named on standard error, or nullptr for none
  } cases[] = {
      {"all readable", std::nullopt, nullptr,
       StateLines("3", "152", "MATT", "E123", "10.01", "$00004000", "11:12:13", "21:22:23"), 0, nullptr},
      {"no active channel", std::nullopt, "\"Pch_A\",0", kCleared, 0, nullptr},
      {"channel 256", std::nullopt, "\"Pch_A\",256", kCleared, 0, nullptr},
      {"RDStatus.sts missing", StatusFile::kRDStatus, nullptr, kCleared, 1, "RDStatus.sts"},
      {"p-table.usr missing", StatusFile::kPTable, nullptr,
       StateLines("3", "152", "----", "-", "10.01", "$00004000", "-", "-"), 1, "p-table.usr"},
      {"p-ch.usr missing", StatusFile::kPCh, nullptr,
       StateLines("3", "152", "MATT", "E123", "10.01", "$00004000", "-", "-"), 1, "p-ch.usr"},
      {"M-ch.usr missing", StatusFile::kMCh, nullptr,
       StateLines("3", "152", "MATT", "E123", "10.01", "$00004000", "11:12:13", "-"), 1, "M-ch.usr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestShop shop;
    shop.WriteHealthyStatus();
    if (c.channel_record) {
      // WriteStatus replaces the whole file, so the healthy length and width records are repeated
      // here; the channel is then the only difference from the healthy shop.
      shop.WriteStatus(StatusFile::kRDStatus, {c.channel_record, "\"Remain_A\",10006", "\"MgzSize_A\",152"});
    }
    if (c.missing) std::filesystem::remove(shop.StatusPath(*c.missing));

    const CliRun run = RunTovaneCli({"state"}, shop.work_dir());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(Lines(run.out), c.lines);
    if (c.err_names) {
      // ASSERT ends the whole test here, so the remaining cases do not run after a message of the
      // wrong length.
      ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
      EXPECT_NE(run.err.find(c.err_names), std::string::npos) << run.err;
      // The path this machine tried, not the stored \\LAB\... one.
      EXPECT_NE(run.err.find(shop.StatusPath(*c.missing)), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("\\\\LAB"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
}

// A status file found in another spelling but unreadable is named as this
// machine spells and reaches it.
TEST(CliStateTest, AnUnreadableFileIsNamedAsTried) {
  TestShop shop;
  shop.WriteHealthyStatus();
  const std::filesystem::path ptable = shop.StatusPath(StatusFile::kPTable);
  std::filesystem::remove(ptable);
  const std::string spelled = (ptable.parent_path() / "P-TABLE.USR").string();
  // A FIFO has a directory entry, so the name is found, yet it is not a regular file. Unlike
  // removed permissions, this also holds when the tests run as root.
  ASSERT_EQ(::mkfifo(spelled.c_str(), 0600), 0);  // there, but no file to read
  const CliRun run = RunTovaneCli({"state"}, shop.work_dir());
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
  EXPECT_NE(run.err.find("p-table.usr unreadable"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(spelled), std::string::npos) << run.err;
}

TEST(CliStateTest, LengthColoursAndMissingRecords) {
  // Lengths are thousandths shown with at most two decimals: 5006 gives 5.01. The colour changes
  // just above 5000 and again just above 10000, so both limits belong to the lower band. 2005
  // becomes 2.01 but 295 becomes 0.29, so neither cutting off digits nor rounding halves up meets
  // both rows. A field that is no number under C, or no record, counts as 0.
  const struct {
    const char* remain;  // the Remain_A record's field, or nullptr for no record
    const char* length;
    const char* colour;
  } cases[] = {
      {"5000", "5", "$000000FF"},       {"5006", "5.01", "$00004040"}, {"10000", "10", "$00004040"},
      {"10006", "10.01", "$00004000"},  {"2005", "2.01", "$000000FF"}, {"295", "0.29", "$000000FF"},
      {"\"5006,5\"", "0", "$000000FF"}, {nullptr, "0", "$000000FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remain ? c.remain : "(no record)");
    TestShop shop;
    shop.WriteHealthyStatus();
    // The active channel must stay, or the panel would be cleared and no length shown.
    std::vector<std::string> records{"\"Pch_A\",3"};
    if (c.remain) records.push_back(std::string("\"Remain_A\",") + c.remain);
    shop.WriteStatus(StatusFile::kRDStatus, records);
    const CliRun run = RunTovaneCli({"state"}, shop.work_dir());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "width\t");  // no MgzSize_A record: an empty label
    EXPECT_EQ(lines[4], std::string("length\t") + c.length);
    EXPECT_EQ(lines[5], std::string("length_colour\t") + c.colour);
  }
}

// The separator comes from LC_NUMERIC. The machine may have no locale with a
// decimal comma installed, so the test compiles one into its own folder.
TEST(CliStateTest, LengthUsesTheLocaleDecimalSeparator) {
  TestShop shop;
  const std::string locales = shop.root() + "/locales";
  std::filesystem::create_directories(locales);
  const std::string command = "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
  // A machine without localedef or the de_DE sources skips the test, as nothing could be learned
  // about the comma there.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";

  shop.WriteHealthyStatus();
  // The quotes keep the comma inside the field, where it would otherwise separate two. Read as
  // 5006.4 thousandths, it shows as 5,01.
  shop.WriteStatus(StatusFile::kRDStatus, {"\"Pch_A\",3", "\"Remain_A\",\"5006,4\"", "\"MgzSize_A\",152"});
  const CliRun german =
      RunTovaneCli({"state"}, shop.work_dir(), {"LOCPATH=" + locales, "LC_ALL=de_DE.UTF-8"});
  EXPECT_EQ(german.status, 0) << german.err;
  EXPECT_EQ(Lines(german.out).at(4), "length\t5,01");

  // The same field under C is not a number: the window would show 0 on red.
  const CliRun plain = RunTovaneCli({"state"}, shop.work_dir());
  EXPECT_EQ(Lines(plain.out).at(4), "length\t0");
}

}  // namespace
}  // namespace tovane::test
