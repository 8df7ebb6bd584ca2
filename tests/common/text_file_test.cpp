/*
 * Checks the way from file bytes to lines of UTF-8: decoding by byte order mark, splitting at line
 * ends, and loading a file, which does both. The code page conversions are tested in both
 * directions.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "common/file_access.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, EveryLineEndAndNoPhantomLastLine) {
  // A CR directly followed by LF is one line end; other pairs are two. So a\r\r\n ends a at the
  // first CR, and the CR LF left over ends an empty line.
  struct Case {
    std::string text;
    Lines want;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"\n", {""}},
      {"a\n\r", {"a", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitLines(c.text), c.want);
  }
}

TEST(DecodeText, ByteOrderMarkChoosesTheEncoding) {
  EXPECT_EQ(DecodeText("\xEF\xBB\xBF" "caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE" "A\0\xE9\0", 6)), "A\xC3\xA9");
  EXPECT_EQ(DecodeText(std::string("\xFE\xFF\0A\0\xE9", 6)), "A\xC3\xA9");
  EXPECT_EQ(DecodeText("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");  // Windows-1252
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE" "A\0B", 5)), "A");       // odd trailing byte dropped
}

TEST(CodePage, RoundTripsAndMarksLoss) {
  bool lossless = false;
  EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9 \xE2\x82\xAC", &lossless), "caf\xE9 \x80");
  EXPECT_TRUE(lossless);
  EXPECT_EQ(Utf8ToAnsi("\xE6\x97\xA5", &lossless), "?");
  EXPECT_FALSE(lossless);
  // The round trip covers each byte value, including those to which Windows-1252 assigns no
  // character.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(one)), one) << b;
  }
  // This character lies beyond U+FFFF, so it needs a surrogate pair in UTF-16.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("x\xF0\x9F\x98\x80y")), "x\xF0\x9F\x98\x80y");
}

TEST(LoadTextLines, ReadsWholeFilesAndFailsOnMissingOrFolder) {
  testing::TempDir dir;
  // The length of 8 is given because the text contains zero bytes, at which a plain literal would
  // be cut.
  testing::WriteBytes(dir / "a.txt", "\xFF\xFE" + std::string("h\0i\0\r\0\n\0", 8));
  EXPECT_EQ(LoadTextLines(dir.str() + "a.txt"), (Lines{"hi"}));
  EXPECT_THROW(LoadTextLines(dir.str() + "missing.txt"), FileError);
  EXPECT_THROW(LoadTextLines(dir.str()), FileError);
}

}  // namespace
}  // namespace tovane
