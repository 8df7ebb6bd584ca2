/*
 * Runs CreateUpdateState on real status files laid out like the share of a host named HOST and
 * compares the returned panel, label by label, with what the files say. RDStatus is read first and
 * gives the channel, which then picks the records in p-table and p-ch; M-ch comes last. An
 * unreadable file ends the update there, with the later labels still in their cleared look, while
 * a missing record or channel is no failure. Most tests write the healthy set with WriteAll,
 * change one file and update again.
 */
#include "printer_state/printer_state_panel.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "common/paths.h"
#include "printer_state/remaining_length.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

namespace fs = std::filesystem;

// A printer controller PC's share under a temporary folder, so that
// "\\HOST\QDWatch\RDStatus.sts" is a real file the test wrote. Linux: the
// network root points there. Windows: the share must exist as one; under Wine
// (scripts/cross-test) $WINEPREFIX/dosdevices/unc/HOST is a link to a folder
// whose parent TOVANE_TEST_UNC_ROOT names, and Wine resolves \\HOST\rest
// through it.
class PrinterStatePanelTest : public ::testing::Test {
 protected:
  // The root is saved before the branch that may skip, because gtest runs TearDown after a skipped
  // SetUp as well and would otherwise put back an empty text.
  void SetUp() override {
    saved_root_ = GetNetworkRoot();
#if defined(_WIN32)
    const char* unc_root = std::getenv("TOVANE_TEST_UNC_ROOT");
    if (!unc_root || !*unc_root) {
      GTEST_SKIP() << "the status files are read from \\\\HOST\\ shares; on Windows that needs a share named "
                      "HOST, which scripts/cross-test maps under Wine and names in TOVANE_TEST_UNC_ROOT";
    }
    // Set only once a root is known. After a skip root_ is still empty, and TearDown would then
    // delete HOST/QDWatch relative to the working directory.
    shared_root_ = true;
    root_ = fs::u8path(unc_root);
    std::error_code ignored;
    // The mapped folder outlives the test, so a run that was cut short can leave status files
    // behind that a later test would read as its own.
    fs::remove_all(root_ / "HOST" / "QDWatch", ignored);
    fs::remove_all(root_ / "HOST" / "RDIF", ignored);
#else
    temp_.emplace();
    root_ = temp_->path();
    SetNetworkRoot(temp_->str());
#endif
  }
  void TearDown() override {
    // The network root is not part of the fixture object, so it has to be put back for the tests
    // that run after this one.
    SetNetworkRoot(saved_root_);
    std::error_code ignored;
    if (shared_root_) {
      // The mapped share's folder stays; only what the test wrote goes.
      fs::remove_all(root_ / "HOST" / "QDWatch", ignored);
      fs::remove_all(root_ / "HOST" / "RDIF", ignored);
    }
  }

  // The local file behind the text that StatusFilePath builds: RDStatus.sts lies under QDWatch,
  // the other three under RDIF/Read/chan.
  fs::path FileOf(StatusFile file) const {
    return root_ / "HOST" / (file == StatusFile::kRDStatus ? "QDWatch" : "RDIF/Read/chan") /
           std::string(StatusFileName(file));
  }

  // Writes the file: two header lines, then `records`, CR LF line ends.
  void Write(StatusFile file, const std::vector<std::string>& records) const {
    const fs::path path = FileOf(file);
    fs::create_directories(path.parent_path());
    // Binary mode keeps the CR LF as written; text mode on Windows would turn it into CR CR LF.
    // Opening also empties the file, so a second Write replaces the records that WriteAll put
    // there.
    std::ofstream out(path, std::ios::binary);
    out << "[Status]\r\nVersion,1\r\n";
    for (const std::string& record : records) out << record << "\r\n";
  }

  void Remove(StatusFile file) const { fs::remove(FileOf(file)); }

  // A complete, healthy set of status files for channel `ch`.
  void WriteAll(const std::string& ch = "3", const std::string& remain = "10006") const {
    // The channel ties three files together: the Pch_A value, field 1 of the PCH record and the
    // P3: that starts field 7 of the EST record, counting fields from 0. The master record has M0
    // for every channel.
    Write(StatusFile::kRDStatus, {"\"Pch_A\"," + ch, "\"Remain_A\"," + remain, "\"MgzSize_A\",152"});
    Write(StatusFile::kPTable, {"\"PCH\"," + ch + ",a,b,E123,c,d,17"});
    Write(StatusFile::kPCh, {"\"EST\",11,12,13,x,y,z,P" + ch + ":rest"});
    Write(StatusFile::kMCh, {"\"EST\",21,22,23,x,y,z,M0:rest"});
  }

  // The separator is the decimal mark, used both to read the Remain_A number and to write the
  // length label.
  StateUpdate Update(char separator = '.') const { return CreateUpdateState("HOST", separator); }

  fs::path root_;
  // Here, a fresh folder of the test's own; under Wine, the mapped share.
  std::optional<testing::TempDir> temp_;
  bool shared_root_ = false;
  std::string saved_root_;
};

// What the default WriteAll must give: 10006 is divided by 1000 and rounded to 10.01, surface code
// 17 reads MATT, and the EST fields 11, 12 and 13 are joined by colons.
PrinterStatePanel FullPanel() {
  PrinterStatePanel p;
  p.paper_channel = "3";
  p.remain_length = "10.01";
  p.remain_length_colour = kLengthHighColour;
  p.width_roll = "152";
  p.emulse_number = "E123";
  p.surface = "MATT";
  p.channel_est = "11:12:13";
  p.master_est = "21:22:23";
  return p;
}

// The path text has backslashes on every platform, and the M of M-ch.usr is a capital although the
// other two names in that folder are lower case.
TEST(StatusFilePathTest, JoinsThePiecesAsText) {
  EXPECT_EQ(StatusFilePath("PC1", StatusFile::kRDStatus), "\\\\PC1\\QDWatch\\RDStatus.sts");
  EXPECT_EQ(StatusFilePath("PC1", StatusFile::kPTable), "\\\\PC1\\RDIF\\Read\\chan\\p-table.usr");
  EXPECT_EQ(StatusFilePath("PC1", StatusFile::kPCh), "\\\\PC1\\RDIF\\Read\\chan\\p-ch.usr");
  EXPECT_EQ(StatusFilePath("PC1", StatusFile::kMCh), "\\\\PC1\\RDIF\\Read\\chan\\M-ch.usr");
}

// Starting from a filled panel makes a label that was not reset show up. The literal checks pin
// the defaults themselves, which a comparison with a new panel cannot do.
TEST(ClearLabelsTest, GivesTheEmptyLook) {
  PrinterStatePanel panel = FullPanel();
  ClearLabels(panel);
  EXPECT_EQ(panel, PrinterStatePanel{});
  EXPECT_EQ(panel.surface, "----");
  EXPECT_EQ(panel.paper_channel, "-");
  EXPECT_EQ(panel.remain_length_colour, kClBlack);
}

TEST_F(PrinterStatePanelTest, FillsEveryLabelFromTheFourFiles) {
  WriteAll();
  const StateUpdate update = Update();
  EXPECT_FALSE(update.stop.has_value());
  EXPECT_FALSE(update.no_active_channel);
  EXPECT_EQ(update.panel, FullPanel());
}

TEST_F(PrinterStatePanelTest, StopsAtTheFirstUnreadableFile) {
  // Each expected panel is the full one with the labels of the unread files set back. RDStatus
  // gives channel, length and width, p-table gives emulse number and surface, and p-ch and M-ch
  // give one EST label each.
  PrinterStatePanel after_rdstatus = FullPanel();
  after_rdstatus.emulse_number = "-";
  after_rdstatus.surface = "----";
  after_rdstatus.channel_est = "-";
  after_rdstatus.master_est = "-";
  PrinterStatePanel after_ptable = FullPanel();
  after_ptable.channel_est = "-";
  after_ptable.master_est = "-";
  PrinterStatePanel after_pch = FullPanel();
  after_pch.master_est = "-";

  const struct {
    StatusFile missing;
    PrinterStatePanel panel;
  } cases[] = {
      {StatusFile::kRDStatus, PrinterStatePanel{}},
      {StatusFile::kPTable, after_rdstatus},
      {StatusFile::kPCh, after_ptable},
      {StatusFile::kMCh, after_pch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(StatusFileName(c.missing)));
    // Puts back the file that the case before removed, so that exactly one is missing.
    WriteAll();
    Remove(c.missing);
    const StateUpdate update = Update();
    EXPECT_EQ(update.panel, c.panel);
    ASSERT_TRUE(update.stop.has_value());
    EXPECT_EQ(update.stop->file, c.missing);
    EXPECT_EQ(update.stop->path, StatusFilePath("HOST", c.missing));
    EXPECT_FALSE(update.stop->reason.empty());
  }
}

// The printer's share finds its files without regard to case; so do we, and
// a failure names the file as the folder spells it.
TEST_F(PrinterStatePanelTest, FindsTheFilesInAnyCase) {
  WriteAll();
  const std::map<StatusFile, std::string> spelled = {{StatusFile::kRDStatus, "rdstatus.STS"},
                                                     {StatusFile::kPTable, "P-TABLE.USR"},
                                                     {StatusFile::kPCh, "P-Ch.usr"},
                                                     {StatusFile::kMCh, "m-ch.usr"}};
  // No file keeps its usual spelling, so on a file system that tells case apart, opening the
  // stored name as it stands would fail.
  for (const auto& [file, name] : spelled) fs::rename(FileOf(file), FileOf(file).parent_path() / name);
  StateUpdate update = Update();
  // gtest evaluates the message only when the check fails, which is when stop holds a value to
  // read.
  EXPECT_FALSE(update.stop.has_value()) << update.stop->reason;
  EXPECT_EQ(update.panel, FullPanel());
  std::vector<std::string> lines;
  EXPECT_EQ(GetCurrentChannel(lines, "HOST"), 3);
#if defined(_WIN32)
  // The system finds any spelling itself, so the stored name is what is read.
  EXPECT_EQ(FindStatusFile("HOST", StatusFile::kPTable), StatusFilePath("HOST", StatusFile::kPTable));
#else
  EXPECT_EQ(FindStatusFile("HOST", StatusFile::kPTable), "\\\\HOST\\RDIF\\Read\\chan\\P-TABLE.USR");
#endif

#if !defined(_WIN32)
  // Present in another case but no readable file: the update stops there and
  // names what it tried.
  const fs::path mch = FileOf(StatusFile::kMCh).parent_path() / "m-ch.usr";
  fs::remove(mch);
  // A named pipe is found by the folder search but is no regular file. A plain blocking open for
  // reading would wait for a writer, so the update must turn it down without waiting.
  ASSERT_EQ(::mkfifo(mch.c_str(), 0600), 0);
  update = Update();
  ASSERT_TRUE(update.stop.has_value());
  EXPECT_EQ(update.stop->file, StatusFile::kMCh);
  EXPECT_EQ(update.stop->path, "\\\\HOST\\RDIF\\Read\\chan\\m-ch.usr");
  EXPECT_NE(update.stop->reason.find("m-ch.usr"), std::string::npos) << update.stop->reason;
#endif
}

// A folder is found under the right name but cannot be read as a file, so it stops the update like
// a missing file. M-ch is the last one read, which is why the channel's EST label is already
// filled.
TEST_F(PrinterStatePanelTest, AFolderInPlaceOfAFileIsUnreadable) {
  WriteAll();
  Remove(StatusFile::kMCh);
  fs::create_directory(FileOf(StatusFile::kMCh));
  const StateUpdate update = Update();
  ASSERT_TRUE(update.stop.has_value());
  EXPECT_EQ(update.stop->file, StatusFile::kMCh);
  EXPECT_EQ(update.panel.master_est, "-");
  EXPECT_EQ(update.panel.channel_est, "11:12:13");
}

// Only the low eight bits of the number count: 257 is channel 1 and 256 is 0, which means no
// channel. 255 and -1 share the same low eight bits and mean none either, as do text that is no
// number and a missing record.
TEST_F(PrinterStatePanelTest, ChannelDecidesWhetherAnythingIsShown) {
  const struct {
    const char* record;  // the Pch_A line, or empty for none
    const char* shown;   // nullptr: no active channel, panel cleared
  } cases[] = {
      {"\"Pch_A\",0", nullptr},   {"\"Pch_A\",abc", nullptr}, {"", nullptr},
      {"\"Pch_A\",256", nullptr}, {"\"Pch_A\",-1", nullptr},  {"\"Pch_A\",255", nullptr},
      {"\"Pch_A\",257", "1"},     {"\"Pch_A\",+3", "3"},      {"\"Pch_A\",003", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    WriteAll();
    std::vector<std::string> records{"\"Remain_A\",10006", "\"MgzSize_A\",152"};
    if (*c.record) records.insert(records.begin(), c.record);
    Write(StatusFile::kRDStatus, records);
    // Records of channel 1 too, so that 257 finds its table rows.
    Write(StatusFile::kPTable, {"\"PCH\",1,a,b,E1,c,d,1", "\"PCH\",3,a,b,E123,c,d,17"});
    const StateUpdate update = Update();
    // Having no active channel is not a failure: stop stays empty, and the whole panel is cleared
    // even though the length and width records are present.
    EXPECT_FALSE(update.stop.has_value());
    if (c.shown == nullptr) {
      EXPECT_TRUE(update.no_active_channel);
      EXPECT_EQ(update.panel, PrinterStatePanel{});
    } else {
      EXPECT_FALSE(update.no_active_channel);
      EXPECT_EQ(update.panel.paper_channel, c.shown);
      EXPECT_EQ(update.panel.remain_length, "10.01");
    }
  }
}

// The length is Remain_A divided by 1000, rounded to two decimals without trailing zeros. The
// colour follows the rounded value: 5005 shows as 5 and stays low, 5006 shows as 5.01 and is
// medium, and high starts above 10. Halves do not all go one way: 0.125 gives 0.12 and 0.375 gives
// 0.38, but 2.005 gives 2.01 and 0.295 gives 0.29, so neither plain half-up nor half-to-even
// rounding of the decimal value passes.
TEST_F(PrinterStatePanelTest, RemainingLengthTextAndColour) {
  const struct {
    const char* record;
    char separator;
    const char* text;
    uint32_t colour;
  } cases[] = {
      {"\"Remain_A\",5000", '.', "5", kLengthLowColour},
      {"\"Remain_A\",5006", '.', "5.01", kLengthMediumColour},
      {"\"Remain_A\",5006", ',', "5,01", kLengthMediumColour},
      {"\"Remain_A\",10000", '.', "10", kLengthMediumColour},
      {"\"Remain_A\",10006", '.', "10.01", kLengthHighColour},
      {"\"Remain_A\",2005", '.', "2.01", kLengthLowColour},
      {"\"Remain_A\",295", '.', "0.29", kLengthLowColour},
      {"\"Remain_A\",5005", '.', "5", kLengthLowColour},
      {"\"Remain_A\",10005", '.', "10", kLengthMediumColour},
      {"\"Remain_A\",125", '.', "0.12", kLengthLowColour},
      {"\"Remain_A\",375", '.', "0.38", kLengthLowColour},
      {"\"Remain_A\",\"12000,5\"", ',', "12", kLengthHighColour},
      {"\"Remain_A\",\"12000,5\"", '.', "0", kLengthLowColour},  // other separator: not a number
      {"\"Remain_A\",12000.5", ',', "0", kLengthLowColour},
      {"\"MgzSizeOnly\",1", '.', "0", kLengthLowColour},  // missing record
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.record) + " sep " + c.separator);
    WriteAll();
    Write(StatusFile::kRDStatus, {"\"Pch_A\",3", c.record, "\"MgzSize_A\",152"});
    const StateUpdate update = Update(c.separator);
    EXPECT_EQ(update.panel.remain_length, c.text);
    EXPECT_EQ(update.panel.remain_length_colour, c.colour);
  }
}

// The code is cut to its low eight bits before the lookup: 273 is 256 + 17 and so reads MATT. An
// unknown, empty or missing code shows the cleared text.
TEST_F(PrinterStatePanelTest, SurfaceCodes) {
  const struct {
    const char* field;  // nullptr: the record has no field 7
    const char* surface;
  } cases[] = {
      {"1", "GLOSSY"}, {"17", "MATT"}, {"33", "LUSTRE"},  {"49", "SILK"},  {"65", "PC"},
      {"2", "----"},   {"", "----"},   {nullptr, "----"}, {"273", "MATT"}, {"x", "----"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field ? c.field : "(no field)");
    WriteAll();
    // The short record ends at field 4, which holds the emulse number, so that label must be
    // filled even when there is no surface field.
    const std::string record = c.field ? std::string("\"PCH\",3,a,b,E9,c,d,") + c.field : "\"PCH\",3,a,b,E9";
    Write(StatusFile::kPTable, {record});
    const StateUpdate update = Update();
    EXPECT_EQ(update.panel.surface, c.surface);
    EXPECT_EQ(update.panel.emulse_number, "E9");
  }
}

// The files are readable but lack the records, so the labels take empty values rather than the
// cleared dash: the length becomes 0 and an EST label is three empty parts joined by colons.
TEST_F(PrinterStatePanelTest, MissingRecordsAreNoErrors) {
  WriteAll();
  Write(StatusFile::kRDStatus, {"\"Pch_A\",3"});
  Write(StatusFile::kPTable, {});
  Write(StatusFile::kPCh, {});
  Write(StatusFile::kMCh, {});
  const StateUpdate update = Update();
  EXPECT_FALSE(update.stop.has_value());
  PrinterStatePanel expected;
  expected.paper_channel = "3";
  expected.remain_length = "0";
  expected.remain_length_colour = kLengthLowColour;
  expected.width_roll = "";
  expected.emulse_number = "";
  expected.surface = "----";
  expected.channel_est = "::";
  expected.master_est = "::";
  EXPECT_EQ(update.panel, expected);
}

// The PCH record is matched by the start of its text, so channel 1 also fits the record of channel
// 12. The first match in the file wins, which makes the order of these two records matter.
TEST_F(PrinterStatePanelTest, ChannelPrefixMatchesLongerChannels) {
  WriteAll("1");
  Write(StatusFile::kPTable, {"\"PCH\",12,a,b,E12,c,d,33", "\"PCH\",1,a,b,E1,c,d,1"});
  const StateUpdate update = Update();
  EXPECT_EQ(update.panel.emulse_number, "E12");
  EXPECT_EQ(update.panel.surface, "LUSTRE");
}

// Here the colon after the number belongs to the match, so channel 3 passes over P31: and finds
// P3: further down. With only the P31 record left, nothing matches and the label has empty parts.
TEST_F(PrinterStatePanelTest, EstRecordMatchesItsChannelWithColon) {
  WriteAll("3");
  Write(StatusFile::kPCh, {"\"EST\",91,92,93,x,y,z,P31:more", "\"EST\",31,32,33,x,y,z,P3:more"});
  EXPECT_EQ(Update().panel.channel_est, "31:32:33");

  Write(StatusFile::kPCh, {"\"EST\",91,92,93,x,y,z,P31:more"});
  EXPECT_EQ(Update().panel.channel_est, "::");
}

// The first update fills every label, so a value carried over from it would show in the second,
// which has to stop at p-table with dashes from there on.
TEST_F(PrinterStatePanelTest, EveryUpdateStartsFromTheClearedPanel) {
  WriteAll();
  ASSERT_EQ(Update().panel, FullPanel());
  Remove(StatusFile::kPTable);
  const StateUpdate update = Update();
  EXPECT_EQ(update.panel.emulse_number, "-");
  EXPECT_EQ(update.panel.master_est, "-");
}

// The lines passed in are replaced, not added to: "old" is gone, and the five left are two header
// lines and three records. Index 2 is therefore the first record, and its CR LF has been taken
// off.
TEST_F(PrinterStatePanelTest, GetCurrentChannelLeavesTheLinesLoaded) {
  WriteAll("7");
  std::vector<std::string> lines{"old"};
  EXPECT_EQ(GetCurrentChannel(lines, "HOST"), 7);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "\"Pch_A\",7");
}

}  // namespace
}  // namespace tovane
