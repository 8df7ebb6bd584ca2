#include "common/config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "common/file_access.h"
#include "common/text_file.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

TEST(Settings, FirstStartUsesDefaultsAndSaveWritesEveryKeyInOrder) {
  testing::TempDir dir;
  const std::string path = dir.str() + "Config.ini";
  Settings s;
  LoadSettings(path, s);
  EXPECT_FALSE(std::filesystem::exists(dir / "Config.ini"));  // loading creates nothing
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.splitter, 235);
  EXPECT_EQ(s.order_path, kDefaultOrderPath);
  EXPECT_EQ(s.storage_path, "D:\\Storage\\");
  EXPECT_EQ(s.machine_network_name, kDefaultMachineNetworkName);
  EXPECT_EQ(s.col_widths[2], 125);
  SaveSettings(path, s);
  const auto lines = SplitLines(DecodeText(testing::ReadBytes(dir / "Config.ini")));
  std::vector<std::string> want = {"[Window]", "Left=0", "Top=0", "Width=220", "Height=769", "Splitter=235",
                                   "[Path]", std::string("Order=") + kDefaultOrderPath, "Storage=D:\\Storage\\",
                                   std::string("MachineNetworkName=") + kDefaultMachineNetworkName};
#if !defined(_WIN32)
  want.push_back("NetworkRoot=/mnt/");
#endif
  for (const char* l : {"[ColWidth]", "Col0=32", "Col1=76", "Col2=125", "Col3=39", "Col4=64", "[TotalColWidth]",
                        "Col0=100", "Col1=31", "Col2=33", "[Share]", "Requests=16", "[Attention]", "Enabled=1",
                        "IdleMinutes=10", "PaperMinutes=15"})
    want.push_back(l);
  EXPECT_EQ(lines, want);
}

TEST(Settings, AttentionValues) {
  struct Case {
    const char* text;
    Settings::Attention want;
  };
  const Case cases[] = {
      {"", {true, 10, 15, 30}},
      {"Enabled=0\r\nIdleMinutes=0.25\r\nPaperMinutes=5\r\nTroubleSeconds=2\r\n", {false, 0.25, 5, 2}},
      {"Enabled=2\r\nIdleMinutes=0,5\r\n", {true, 0.5, 15, 30}},  // a comma from a hand edit
      {"Enabled=x\r\nIdleMinutes=-3\r\nPaperMinutes=soon\r\nTroubleSeconds=\r\n", {true, 10, 15, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempDir dir;
    testing::WriteBytes(dir / "Config.ini", std::string("[Attention]\r\n") + c.text);
    Settings s;
    LoadSettings(dir.str() + "Config.ini", s);
    EXPECT_EQ(s.attention, c.want);
  }
  // Written into the section where the file has it; TroubleSeconds is left
  // as it is.
  testing::TempDir dir;
  testing::WriteBytes(dir / "Config.ini", "[Attention]\r\nTroubleSeconds=2\r\n");
  Settings s;
  LoadSettings(dir.str() + "Config.ini", s);
  s.attention.idle_minutes = 0.1;
  SaveSettings(dir.str() + "Config.ini", s);
  const auto lines = SplitLines(DecodeText(testing::ReadBytes(dir / "Config.ini")));
  const std::vector<std::string> head(lines.begin(), lines.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::string>{"[Attention]", "TroubleSeconds=2", "Enabled=1", "IdleMinutes=0.1",
                                            "PaperMinutes=15"}));
}

TEST(Settings, LoadRules) {
  testing::TempDir dir;
  testing::WriteBytes(dir / "Config.ini",
                      "[window]\r\nleft=-40\r\nTop=abc\r\nSplitter=0\r\n[Path]\r\nOrder=\r\nStorage=E:\\S\r\n"
                      "[ColWidth]\r\nCol2=0\r\nCol3=-5\r\nCol4=90\r\n[TotalColWidth]\r\nCol1=x\r\nCol0=120\r\n"
                      "[Mine]\r\nkeep=me\r\n");
  Settings s;
  s.top = 17;  // the window's current value is the default
  LoadSettings(dir.str() + "Config.ini", s);
  EXPECT_EQ(s.left, -40);      // applied even off screen
  EXPECT_EQ(s.top, 17);        // not a number: default
  EXPECT_EQ(s.splitter, 0);    // no lower limit
  EXPECT_EQ(s.order_path, "");  // present but empty stays empty
  EXPECT_EQ(s.storage_path, "E:\\S");  // no trailing separator added
  EXPECT_EQ(s.col_widths[2], 125);
  EXPECT_EQ(s.col_widths[3], 39);
  EXPECT_EQ(s.col_widths[4], 90);
  EXPECT_EQ(s.total_col_widths[0], 120);
  EXPECT_EQ(s.total_col_widths[1], 31);
  SaveSettings(dir.str() + "Config.ini", s);
  const std::string saved = DecodeText(testing::ReadBytes(dir / "Config.ini"));
  EXPECT_NE(saved.find("[window]\r\nleft=-40\r\nTop=17\r\nSplitter=0\r\nWidth=220\r\nHeight=769\r\n"),
            std::string::npos);
  EXPECT_NE(saved.find("Col2=125"), std::string::npos);
  EXPECT_NE(saved.find("[Mine]\r\nkeep=me\r\n"), std::string::npos);
}

// How many requests the share reader keeps in flight: 1 and up, at most 256;
// anything else leaves the default.
TEST(Settings, ShareRequests) {
  const struct {
    const char* text;  // the Share section's line, or none
    int want;
  } cases[] = {{"", 16}, {"Requests=1\r\n", 1}, {"Requests=64\r\n", 64}, {"Requests=0\r\n", 16},
               {"Requests=-3\r\n", 16}, {"Requests=many\r\n", 16}, {"Requests=100000\r\n", 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testing::TempDir dir;
    testing::WriteBytes(dir / "Config.ini", std::string("[Share]\r\n") + c.text);
    Settings s;
    s.share_requests = 3;  // not a default: the file decides
    LoadSettings(dir.str() + "Config.ini", s);
    EXPECT_EQ(s.share_requests, c.want);
  }
}

#if !defined(_WIN32)
// The bytes this process has read from files so far (/proc/self/io), to see
// how much one call reads.
uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  for (std::string name; io >> name;) {
    uint64_t value = 0;
    io >> value;
    if (name == "rchar:") return value;
  }
  return 0;
}

// Config.ini is read once for all its keys, not once per key: a file of
// half a megabyte (within the bound) costs half a megabyte of reading.
TEST(Settings, LoadingReadsTheFileOnce) {
  testing::TempDir dir;
  std::string bytes = "[Window]\r\nLeft=77\r\n[Notes]\r\n";
  while (bytes.size() < 512 * 1024) bytes += "Note" + std::to_string(bytes.size()) + "=" + std::string(60, 'n') + "\r\n";
  testing::WriteBytes(dir / "Config.ini", bytes);
  Settings s;
  const uint64_t before = BytesReadSoFar();
  LoadSettings(dir.str() + "Config.ini", s);
  const uint64_t read = BytesReadSoFar() - before;
  EXPECT_EQ(s.left, 77);
  EXPECT_LT(read, 2 * bytes.size()) << "read " << read << " bytes of a " << bytes.size() << "-byte file";
  std::printf("LoadSettings read %llu bytes of a %zu-byte Config.ini\n", static_cast<unsigned long long>(read),
              bytes.size());
}
#endif

// A Config.ini far beyond any real one (200 MB, sparse) is not read at all:
// its keys read as absent, and saving refuses to rewrite it (its keys would
// be lost), leaving it as it was.
TEST(Settings, AHugeConfigIsNeitherReadNorRewritten) {
  testing::TempDir dir;
  const std::string path = dir.str() + "Config.ini";
  testing::WriteBytes(dir / "Config.ini", "[Window]\r\nLeft=77\r\n");
  std::filesystem::resize_file(dir / "Config.ini", 200u << 20);
  Settings s;
  LoadSettings(path, s);
  EXPECT_EQ(s.left, 0) << "the file was read";
  EXPECT_EQ(s.order_path, kDefaultOrderPath);
  EXPECT_THROW(SaveSettings(path, s), FileError);
  EXPECT_EQ(std::filesystem::file_size(dir / "Config.ini"), 200u << 20);
}

TEST(Settings, SaveStopsAtTheFirstKeyThatCannotBeWritten) {
  testing::TempDir dir;
  Settings s;
  EXPECT_THROW(SaveSettings(dir.str() + "no-folder/Config.ini", s), FileError);
}

}  // namespace
}  // namespace tovane
