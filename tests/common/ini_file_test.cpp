/*
 * Checks INI reading and writing at two levels. IniReadString and IniWriteString work on a vector
 * of lines and give back a value or a changed copy, so their cases need no disk and one input can
 * serve several writes. IniFile is then run on files in a temporary folder, where the raw bytes
 * show line ends and encoding and a later read shows that the write arrived. A read that finds
 * nothing answers with the caller's default, which the tests use to tell a miss from a hit.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <random>

#include "common/file_access.h"
#include "common/text_file.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using Lines = std::vector<std::string>;

TEST(IniRead, ProfileRules) {
  // The first match wins, for keys and for sections: dup gives 1, and the second [Sec] is not
  // merged into the first, so its key second is not found. Text after the closing bracket does not
  // spoil a header, as [Other]junk shows.
  const Lines file = {
      "orphan=1",  "  [ Sec ]  ", " key \t=\t value ", "q1=\"  v  \"", "q2='v'", "q3=\"v'",
      "dup=1",     "dup=2",       "eq=b=c",           "c=v ;c",      ";k=commented", "noequals",
      "empty=",    "[Sec]",       "second=x",         "[Other]junk", "o=1",
  };
  // DEF in want stands for a miss. The key empty expects "" instead, because a key with nothing
  // after its equals sign still counts as found.
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"sec", "KEY", "value"}, {"Sec", "q1", "  v  "},  {"Sec", "q2", "v"},       {"Sec", "q3", "\"v'"},
      {"Sec", "dup", "1"},     {"Sec", "eq", "b=c"},    {"Sec", "c", "v ;c"},     {"Sec", ";k", "DEF"},
      {"Sec", "k", "DEF"},     {"Sec", "noequals", "DEF"}, {"Sec", "empty", ""},  {"Sec", "second", "DEF"},
      {"other", "o", "1"},     {"", "orphan", "DEF"},   {"Missing", "key", "DEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(IniReadString(file, c.section, c.key, "DEF"), c.want);
  }
}

TEST(IniWrite, KeyByKeyKeepsEverythingElse) {
  // The blank line and the comment between Y=2 and [B] make the place of an insertion visible: a
  // new key of [A] must not land below them, next to the following section.
  const Lines before = {"; top comment", "[A]", "x=1", "; about y", "Y=2", "", "; trailing comment", "[B]", "z=3"};
  // An existing key keeps its line and the file's spelling.
  EXPECT_EQ(IniWriteString(before, "a", "y", "9"),
            (Lines{"; top comment", "[A]", "x=1", "; about y", "Y=9", "", "; trailing comment", "[B]", "z=3"}));
  // A new key goes right after the last key line of its section.
  EXPECT_EQ(IniWriteString(before, "A", "new", "n"),
            (Lines{"; top comment", "[A]", "x=1", "; about y", "Y=2", "new=n", "", "; trailing comment", "[B]",
                   "z=3"}));
  // A new section goes at the end.
  EXPECT_EQ(IniWriteString(before, "C", "k", " v "),
            (Lines{"; top comment", "[A]", "x=1", "; about y", "Y=2", "", "; trailing comment", "[B]", "z=3", "[C]",
                   "k= v "}));
  // A section without keys takes the new key right after its header.
  EXPECT_EQ(IniWriteString({"[E]", "; note"}, "E", "k", "v"), (Lines{"[E]", "k=v", "; note"}));
}

// Key and section names fold the letters of Windows-1252, as the report's
// merge of format names does: "Été" written after "été" is the same key.
TEST(IniWrite, AccentedNamesAreOneKeyWithoutRegardToCase) {
  // É and é differ in their second UTF-8 byte, 89 against A9, so folding ASCII letters alone would
  // miss the match and append a second line. The writes below change only the value and leave the
  // stored spelling as it is.
  const Lines before = {"[Printed]", "\xC3\x89t\xC3\xA9=3", "Total=3"};  // Été=3
  EXPECT_EQ(IniWriteString(before, "Printed", "\xC3\xA9t\xC3\xA9", "5"),  // été
            (Lines{"[Printed]", "\xC3\x89t\xC3\xA9=5", "Total=3"}));
  EXPECT_EQ(IniWriteString(before, "printed", "\xC3\x89T\xC3\x89", "7"),  // ÉTÉ
            (Lines{"[Printed]", "\xC3\x89t\xC3\xA9=7", "Total=3"}));
  EXPECT_EQ(IniReadString(before, "PRINTED", "\xC3\xA9T\xC3\xA9", "DEF"), "3");  // éTé
  EXPECT_EQ(IniWriteString({"[\xC3\x89t\xC3\xA9]", "k=1"}, "\xC3\xA9t\xC3\xA9", "k", "2"),
            (Lines{"[\xC3\x89t\xC3\xA9]", "k=2"}));
  // A name that only looks alike stays its own key.
  EXPECT_EQ(IniWriteString(before, "Printed", "Ete", "1"),
            (Lines{"[Printed]", "\xC3\x89t\xC3\xA9=3", "Total=3", "Ete=1"}));
}

TEST(IniWrite, OutsideTextCannotChangeTheStructure) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Name", "evil\r\n[Injected]\r\nx=1"}, {"a=b", "v"},      {";hidden", "v"}, {"[sec]", "v"},
      {"  padded  ", "v"},                  {"k\n[X]", "v\0w"}, {"", "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The size check is an ASSERT because the lines after it index into the result.
    const Lines after = IniWriteString({"[Main]", "Other=1"}, "Main", c.key, c.value);
    // Exactly one line was added, to the one section, and it reads back.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0], "[Main]");
    EXPECT_EQ(after[1], "Other=1");
    // The line holds the neutralised key, so the lookup needs that form too. A raw a=b would be
    // split at its first equals sign and read back as key a.
    const std::string key = NeutraliseIniKey(c.key);
    // The default here is "", which looks the same as an empty stored value; only the flag shows
    // that the key was really there.
    bool found = false;
    EXPECT_EQ(IniReadString(after, "Main", key, "", &found), NeutraliseIniValue(c.value));
    EXPECT_TRUE(found);
    // Writing the same key again rewrites that line instead of adding one.
    EXPECT_EQ(IniWriteString(after, "Main", c.key, "2").size(), 3u);
  }
  // Section names are refused, not altered as keys are: a closing bracket would end the header
  // early, and a line break would split it in two.
  EXPECT_THROW(IniWriteString({}, "bad]name", "k", "v"), std::invalid_argument);
  EXPECT_THROW(IniWriteString({}, "bad\nname", "k", "v"), std::invalid_argument);
}

TEST(ParseIniInteger, DecimalOrHex) {
  EXPECT_EQ(ParseIniInteger("42"), 42);
  EXPECT_EQ(ParseIniInteger("-5"), -5);
  EXPECT_EQ(ParseIniInteger("0x10"), 16);
  // Hex digits are taken as a 32-bit two's complement pattern, so all bits set gives -1 and not
  // 4294967295.
  EXPECT_EQ(ParseIniInteger("0xFFFFFFFF"), -1);
  // The whole text has to be a number: nothing at all, a number with letters behind it and a
  // prefix without digits each give nullopt, not 0 or a partial value.
  EXPECT_EQ(ParseIniInteger(""), std::nullopt);
  EXPECT_EQ(ParseIniInteger("12abc"), std::nullopt);
  EXPECT_EQ(ParseIniInteger("0x"), std::nullopt);
}

TEST(IniFile, WritesThroughToDiskInCrLfAnsi) {
  testing::TempDir dir;
  // The file does not exist yet. Reading it gives the default, and the first write creates it.
  IniFile ini(dir.str() + "r.ini");
  EXPECT_EQ(ini.ReadString("Printed", "Total", "none"), "none");
  ini.WriteString("Printed", "10x15", "5");
  // The spaces reach the disk unchanged and are trimmed on reading, which is why ReadInteger below
  // still gets 12.
  ini.WriteString("Printed", "Total", " 12 ");
  // This finds the 10x15 line written above, so 5 becomes 7 in place under the first spelling.
  ini.WriteString("Printed", "10X15", "7");
  EXPECT_EQ(testing::ReadBytes(dir / "r.ini"), "[Printed]\r\n10x15=7\r\nTotal= 12 \r\n");
  EXPECT_EQ(ini.ReadInteger("printed", "10x15", -1), 7);
  EXPECT_EQ(ini.ReadInteger("printed", "total", -1), 12);
  // é is the two bytes C3 A9 in memory and the single byte E9 in the ANSI file.
  ini.WriteString("Main", "Name", "Caf\xC3\xA9");
  EXPECT_EQ(testing::ReadBytes(dir / "r.ini"), "[Printed]\r\n10x15=7\r\nTotal= 12 \r\n[Main]\r\nName=Caf\xE9\r\n");
}

TEST(IniFile, KeepsUnicodeFilesUnicode) {
  testing::TempDir dir;
  IniFile ini(dir.str() + "u.ini");
  ini.WriteString("Main", "Name", "\xE6\x97\xA5\xE6\x9C\xAC");  // not in the ANSI code page
  const std::string bytes = testing::ReadBytes(dir / "u.ini");
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the byte order mark of little-endian UTF-16, chosen here because ANSI could not hold
  // the value.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ini.ReadString("Main", "Name", ""), "\xE6\x97\xA5\xE6\x9C\xAC");
  // This value alone would fit ANSI, but turning the file back would lose the name stored before
  // it.
  ini.WriteString("Main", "Other", "x");
  EXPECT_EQ(testing::ReadBytes(dir / "u.ini").substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(ini.ReadString("Main", "Name", ""), "\xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(IniFile, UnwritableFileThrowsNamingIt) {
  testing::TempDir dir;
  IniFile ini(dir.str() + "missing-folder/x.ini");
  try {
    ini.WriteString("A", "k", "v");
    // Reached only if the write returned normally; without an exception there is no message to
    // check.
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing-folder/x.ini"), std::string::npos);
  }
  // A folder standing where the file should be is unreadable and unwritable.
  std::filesystem::create_directory(dir / "d.ini");
  IniFile folder(dir.str() + "d.ini");
  // Reading hides the trouble behind the default, while writing reports it, since otherwise the
  // value would be lost unnoticed.
  EXPECT_EQ(folder.ReadString("A", "k", "def"), "def");
  EXPECT_THROW(folder.WriteString("A", "k", "v"), FileError);
}

TEST(IniRead, SurvivesAnyBytes) {
  testing::TempDir dir;
  // The fixed seed gives the same 300 files on each run, so a failing round number can be
  // reproduced.
  std::mt19937 rng(1234);
  // Besides INI punctuation and a few letters, this holds the bytes of the UTF-16 and UTF-8 byte
  // order marks, so a random file may also start like a Unicode one.
  const std::string alphabet = "[]=;\r\n \t\"'abcAB\xFF\xFE\xEF\xBB\xBF\0";
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int n = static_cast<int>(rng() % 200);
    for (int i = 0; i < n; ++i) bytes.push_back(alphabet[rng() % alphabet.size()]);
    testing::WriteBytes(dir / "f.ini", bytes);
    IniFile ini(dir.str() + "f.ini");
    (void)ini.ReadString("a", "b", "d");
    (void)ini.ReadInteger("A", "a", 0);
    // The reads above only have to return. After this write the key must read back, whatever
    // sections, quotes or half characters the file held before.
    ini.WriteString("a", "b", "c");
    EXPECT_EQ(ini.ReadString("a", "b", "d"), "c") << "round " << round;
  }
}

}  // namespace
}  // namespace tovane
