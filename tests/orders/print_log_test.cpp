/*
 * Checks how the printer's daily log becomes records: first from lines and bytes held in memory,
 * then from files in a temporary folder, where the choice between .csv and .csv1 matters too.
 * Parser results are reduced to Rec values and held against hand-worked tables. For random logs
 * they are held against ReferenceOutcome, which applies the rules line by line, while
 * ReaderOutcome turns the parser's exception into the same comparable form. Errors number lines
 * from 0 with both header lines counted, so the first record line is 2.
 */
#include "orders/print_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>

#include "common/file_access.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "printer_state/comma_text.h"
#include "orders/order_world.h"
#include "support/temp_dir.h"

namespace tovane {
namespace {

using testing::LogRecord;
using testing::MakeUnopenableFile;
using testing::TempDir;
using testing::WriteBytes;

using Lines = std::vector<std::string>;

// The four fields of a record that the tests compare. The member-wise equality lets whole vectors
// be checked with one EXPECT_EQ, which also checks the order of the records and keeps duplicates
// apart.
struct Rec {
  uint16_t sort;
  std::string media;
  std::string format;
  int32_t copies;
  bool operator==(const Rec&) const = default;
};

std::vector<Rec> Simplify(const std::vector<TSortFormatCopies>& records) {
  std::vector<Rec> out;
  for (const auto& r : records) out.push_back(Rec{r.Sort, r.MediaType, r.FormatName, r.TotalCopies});
  return out;
}

// googletest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Rec; otherwise a mismatch would be shown as raw bytes.
void PrintTo(const Rec& r, std::ostream* os) {
  *os << "{" << r.sort << ",'" << r.media << "','" << r.format << "'," << r.copies << "}";
}

// Puts the two header lines in front, so the record at index k of the argument becomes line k + 2
// of the log.
Lines WithHeader(Lines records) {
  records.insert(records.begin(), {"header line 0", "header line 1"});
  return records;
}

// Fields count from 0. The sort is cut to 16 bits: 65541 - 65536 = 5 and -2 becomes 65534, while
// text that does not parse counts as -1, hence 65535. In the unquoted "10x15 Glossy" case the
// blank ends field 10, Glossy becomes field 11 and each later field moves up one, so field 15
// holds the 14 that was field 14, and the 3 copies land in field 16.
TEST(ParsePrintLogLines, Records) {
  struct Case {
    const char* name;
    Lines lines;
    std::vector<Rec> want;
  } cases[] = {
      {"two lines or fewer give nothing, whatever they hold", {LogRecord("1", "F", "A4", "1"), "x"}, {}},
      {"fields 5, 8, 10 and 15",
       WithHeader({LogRecord("12", "Foo", "10x15", "7")}),
       {{12, "F", "10x15", 7}}},
      {"sort abc is 65535, 65541 is 5, beyond 32 bits is 65535",
       WithHeader({LogRecord("abc", "F", "A", "1"), LogRecord("65541", "F", "A", "1"),
                   LogRecord("99999999999", "F", "A", "1"), LogRecord("-2", "F", "A", "1")}),
       {{65535, "F", "A", 1}, {5, "F", "A", 1}, {65535, "F", "A", 1}, {65534, "F", "A", 1}}},
      {"copies empty or x give 0, the record stays",
       WithHeader({LogRecord("1", "F", "A", ""), LogRecord("1", "F", "A", "x"), LogRecord("1", "F", "A", "+4")}),
       {{1, "F", "A", 0}, {1, "F", "A", 0}, {1, "F", "A", 4}}},
      {"a quoted blank media takes the carried media",
       WithHeader({LogRecord("1", "F", "A", "1"), LogRecord("2", "\" X\"", "A", "1"), LogRecord("3", "M", "A", "1")}),
       {{1, "F", "A", 1}, {2, "F", "A", 1}, {3, "M", "A", 1}}},
      {"an empty media empties the carried one too",
       WithHeader({LogRecord("1", "", "A", "1"), LogRecord("2", "\" \"", "A", "1")}),
       {{1, "", "A", 1}, {2, "", "A", 1}}},
      {"a line of 15 fields is skipped and carries nothing",
       WithHeader({LogRecord("1", "F", "A", "1"), "0,1,2,3,4,5,6,7,Q,9,10,11,12,13,14",
                   LogRecord("2", "\" \"", "A", "1")}),
       {{1, "F", "A", 1}, {2, "F", "A", 1}}},
      {"an unquoted blank moves later fields on; a quoted one does not",
       WithHeader({LogRecord("1", "F", "10x15 Glossy", "3"), LogRecord("2", "F", "\"10x15 Glossy\"", "3")}),
       {{1, "F", "10x15", 14}, {2, "F", "10x15 Glossy", 3}}},
      {"the same sort and format twice give two records, in order",
       WithHeader({LogRecord("4", "F", "A", "1"), LogRecord("4", "M", "A", "2")}),
       {{4, "F", "A", 1}, {4, "M", "A", 2}}},
      {"the first character of a UTF-8 media field is the whole code point",
       WithHeader({LogRecord("1", "\xC3\xA9t\xC3\xA9", "A", "1")}),
       {{1, "\xC3\xA9", "A", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Simplify(ParsePrintLogLines(c.lines, "log.csv")), c.want);
  }
}

// Fewer than six fields means the sort at index 5 is missing, and that fails the whole read. A
// line of 6 to 15 fields is only skipped, as the table above shows with 15.
TEST(ParsePrintLogLines, ShortRecordLineFailsTheRead) {
  struct Case {
    const char* name;
    Lines lines;
    // Index of the failing line from 0, headers included: two headers and one good record put the
    // bad line at 3.
    size_t line;
  } cases[] = {
      {"five fields", WithHeader({LogRecord("1", "F", "A", "1"), "0,1,2,3,4"}), 3},
      {"an empty line between records", WithHeader({LogRecord("1", "F", "A", "1"), "", LogRecord("2", "F", "A", "1")}), 3},
      {"an empty line at the end", WithHeader({LogRecord("1", "F", "A", "1"), ""}), 3},
      {"blanks only", WithHeader({" \t "}), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParsePrintLogLines(c.lines, "D:\\log.csv");
      // Reached only if the call returned without throwing; without it a parser that accepts the
      // short line would pass the test.
      ADD_FAILURE() << "no error";
    } catch (const PrintLogError& e) {
      EXPECT_EQ(e.path(), "D:\\log.csv");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find("D:\\log.csv"), std::string::npos);
    }
  }
}

TEST(ParsePrintLogBytes, LineEndsAndEncodings) {
  const std::string record = LogRecord("7", "F", "A4", "2");
  // One final line break adds nothing; CR alone ends a line too.
  EXPECT_EQ(ParsePrintLogBytes("h0\rh1\r" + record + "\r", "x").size(), 1u);
  EXPECT_EQ(ParsePrintLogBytes("h0\nh1\n" + record, "x").size(), 1u);
  EXPECT_THROW(ParsePrintLogBytes("h0\r\nh1\r\n" + record + "\r\n\r\n", "x"), PrintLogError);
  // UTF-16 LE with its byte-order mark.
  std::string utf16 = "\xFF\xFE";
  // Each character gets a zero high byte, which is correct UTF-16 LE only because this text is
  // plain ASCII.
  for (char ch : "h0\r\nh1\r\n" + record) {
    utf16 += ch;
    utf16 += '\0';
  }
  const auto records = ParsePrintLogBytes(utf16, "x");
  // Must be an ASSERT: it leaves the test before records[0] is read from an empty vector.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].FormatName, "A4");
  // ANSI without a mark: 0xE9 is e-acute.
  EXPECT_EQ(ParsePrintLogBytes("h0\nh1\n" + LogRecord("7", "F", "Mat\xE9", "2"), "x")[0].FormatName,
            "Mat\xC3\xA9");
}

// Each test gets a fresh folder of its own, so a test sees only the log files it wrote itself.
// Load reads the disk again on each call, which lets a test add a file between two loads.
class LoadPrintLogTest : public ::testing::Test {
 protected:
  void Write(const std::string& suffix, const std::string& bytes) {
    WriteBytes(dir_ / ("20240115" + suffix), bytes);
  }
  std::vector<TSortFormatCopies> Load() { return LoadPrintLog(dir_.str(), "20240115"); }
  TempDir dir_;
};

// A day without a log is not an error. With neither file there, the path still names the .csv1,
// the last choice.
TEST_F(LoadPrintLogTest, NeitherFileGivesNoRecords) {
  EXPECT_TRUE(Load().empty());
  EXPECT_EQ(PrintLogPath(dir_.str(), "20240115"), dir_.str() + "20240115.csv1");
}

TEST_F(LoadPrintLogTest, TheCsvWinsOverTheCsv1) {
  Write(".csv1", "a\nb\n" + LogRecord("1", "M", "One", "1") + "\n");
  ASSERT_EQ(Load().size(), 1u);
  EXPECT_EQ(Load()[0].FormatName, "One");
  Write(".csv", "a\nb\n" + LogRecord("2", "F", "Csv", "1") + "\n");
  ASSERT_EQ(Load().size(), 1u);
  EXPECT_EQ(Load()[0].FormatName, "Csv");
}

// A folder must not count as the .csv, or it would hide the .csv1 that holds the day's records.
TEST_F(LoadPrintLogTest, AFolderNamedLikeTheLogIsNoLog) {
  std::filesystem::create_directories(dir_ / "20240115.csv");
  EXPECT_TRUE(Load().empty());
  Write(".csv1", "a\nb\n" + LogRecord("3", "F", "Fallback", "1"));
  ASSERT_EQ(Load().size(), 1u);
  EXPECT_EQ(Load()[0].FormatName, "Fallback");
}

// The log is found without regard to case, as the printer's volume finds it,
// and the .csv1 still only when no .csv exists in any spelling.
TEST(PrintLogPathTest, NamesInAnyCase) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // name -> format of its one record; "/" a folder
    const char* want_file;                                   // nullptr: no log
  } cases[] = {
      {"an upper-case .CSV", {{"20240115.CSV", "Upper"}}, "20240115.CSV"},
      {"a mixed-case .Csv1", {{"20240115.Csv1", "One"}}, "20240115.Csv1"},
      {"a .CSV in any case wins over the .csv1",
       {{"20240115.csv1", "One"}, {"20240115.CSV", "Csv"}}, "20240115.CSV"},
      {"a folder in another case is no log", {{"20240115.CSV", "/"}, {"20240115.CSV1", "Fallback"}},
       "20240115.CSV1"},
      {"nothing in any case", {{"20240116.CSV", "OtherDay"}}, nullptr},
#if !defined(_WIN32)
      // Two spellings can only be two files on a case-sensitive disk.
      {"the exact spelling wins over another", {{"20240115.CSV", "Other"}, {"20240115.csv", "Exact"}},
       "20240115.csv"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::map<std::string, std::string> format_of;
    for (const auto& [name, format] : c.files) {
      if (format == "/") {
        std::filesystem::create_directories(dir / name);
      } else {
        WriteBytes(dir / name, "a\nb\n" + LogRecord("1", "F", format, "1") + "\n");
        // The format name marks which file was read: each file holds one record whose format
        // differs from the other's. Folders get no entry, since they can never be the expected
        // file.
        format_of[name] = format;
      }
    }
    const std::vector<TSortFormatCopies> records = LoadPrintLog(dir.str(), "20240115");
    if (c.want_file == nullptr) {
      EXPECT_TRUE(records.empty());
      continue;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].FormatName, format_of[c.want_file]);
#if !defined(_WIN32)
    // Named as the folder spells it (on Windows the system takes either).
    EXPECT_EQ(PrintLogPath(dir.str(), "20240115"), dir.str() + c.want_file);
#endif
  }
}

// A log that exists but cannot be opened must not look like a day without a log, which gives an
// empty result.
TEST_F(LoadPrintLogTest, AnUnreadableLogIsAnErrorNamingTheFile) {
  MakeUnopenableFile(dir_ / "20240115.csv");
  try {
    Load();
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir_.str() + "20240115.csv");
  }
}

TEST_F(LoadPrintLogTest, AMalformedLogIsAnErrorNamingTheFileAndLine) {
  // Lines a and b are 0 and 1, the record is 2, so the line with two fields is 3.
  Write(".csv", "a\r\nb\r\n" + LogRecord("1", "F", "A", "1") + "\r\nshort,line\r\n");
  try {
    Load();
    ADD_FAILURE() << "no error";
  } catch (const PrintLogError& e) {
    EXPECT_EQ(e.path(), dir_.str() + "20240115.csv");
    EXPECT_EQ(e.line(), 3u);
  }
}

// The rules written out the plain way, line by line over SplitLines and
// SplitCommaText, for the whole-file reader to be held against. The result is
// the records, or the line of the failure.
struct Outcome {
  // Stays empty when failed_line is set, so two failures are equal exactly when their line numbers
  // are.
  std::vector<Rec> records;
  std::optional<size_t> failed_line;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  if (o.failed_line) {
    *os << "failure at line " << *o.failed_line;
    return;
  }
  *os << o.records.size() << " records:";
  for (const auto& r : o.records) {
    *os << " ";
    PrintTo(r, os);
  }
}

Outcome ReferenceOutcome(const std::string& bytes) {
  Outcome out;
  const std::vector<std::string> lines = SplitLines(DecodeText(bytes));
  std::string carried;
  // Starts after the two header lines; a log of two lines or fewer never enters the loop.
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string> f = SplitCommaText(lines[i]);
    if (f.size() < 6) {
      // A failure discards the records already gathered, as the reader's exception does, so no
      // partial result is compared.
      out.records.clear();
      out.failed_line = i;
      return out;
    }
    // This comes before the media is looked at, so a skipped line cannot change the carried media.
    if (f.size() < 16) continue;
    std::string media;
    if (!f[8].empty()) {
      const auto lead = static_cast<unsigned char>(f[8][0]);
      // Length of the UTF-8 sequence judged by its lead byte: 0xC3 gives 2, so an e-acute stays
      // whole. A stray continuation byte or 0xF8 and above counts as one byte, and substr stops at
      // the field's end if the sequence is cut short.
      const size_t length = lead >= 0xF8 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      media = f[8].substr(0, length);
    }
    // Only a quoted field can begin with a blank. An empty media is not a blank: it goes to the
    // else branch and empties the carried value.
    if (media == " ") {
      media = carried;
    } else {
      carried = media;
    }
    out.records.push_back(Rec{static_cast<uint16_t>(ParseDecimalInt(f[5]).value_or(-1)), media, f[10],
                              ParseDecimalInt(f[15]).value_or(0)});
  }
  return out;
}

Outcome ReaderOutcome(const std::string& bytes) {
  Outcome out;
  try {
    out.records = Simplify(ParsePrintLogBytes(bytes, "log.csv"));
  } catch (const PrintLogError& e) {
    EXPECT_EQ(e.path(), "log.csv");
    // The assignment above never happened if the parser threw, so records is still empty here,
    // matching ReferenceOutcome.
    out.failed_line = e.line();
  }
  return out;
}

// Random logs in the printer's comma text and well beyond it: fields quoted
// and not, doubled and unterminated quotes, blanks, tabs and control
// characters as separators, trailing commas and blanks, 0 to 25 fields, some
// lines of raw characters, three kinds of line end, now and then a byte above
// 127 (which sends the file through decoding). The whole-file reader must
// give exactly the records, or fail at exactly the line, that the plain rules
// give.
TEST(ParsePrintLogBytes, AgreesWithThePlainRulesOnRandomLogs) {
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 rng(20240115);
  auto pick = [&](std::string_view from) { return from[rng() % from.size()]; };
  auto chance = [&](unsigned percent) { return rng() % 100 < percent; };
  // Repeated commas, quotes and blanks are drawn more often. The literal is split after \x0B
  // because the digits that follow would otherwise be read as part of the hex escape.
  const std::string_view heavy = ",,,\"\"\" \t \x01\x1F\x0B" "0123456789-+abcXYZ\x7F";
  const std::string_view token_chars = "0123456789-+abcxyzAB.\"/:_\x7F";
  const std::string_view quoted_chars = "0123456789ab ,\t\x05-+";
  auto token = [&] {
    std::string t;
    const size_t length = rng() % 7;
    for (size_t k = 0; k < length; ++k) t += pick(chance(70) ? "0123456789" : token_chars);
    // A quote inside an unquoted field is an ordinary character, but not first.
    if (!t.empty() && t[0] == '"') t[0] = '7';
    return t;
  };
  auto quoted = [&] {
    std::string q = "\"";
    if (chance(20)) q += ' ';  // a media field that carries
    const size_t length = rng() % 9;
    for (size_t k = 0; k < length; ++k) q += chance(12) ? std::string("\"\"") : std::string(1, pick(quoted_chars));
    q += '"';
    if (chance(10)) q += token();  // text right after the closing quote
    return q;
  };
  auto separator = [&]() -> std::string {
    switch (rng() % 10) {
      case 0: return " ";
      case 1: return "\t";
      case 2: return " , ";
      case 3: return ",\t ";
      case 4: return "  ";
      case 5: return "\x01,";
      default: return ",";
    }
  };
  auto structured_line = [&] {
    std::string line;
    if (chance(10)) line += pick(" \t\x02");
    const size_t fields = rng() % 26;
    for (size_t k = 0; k < fields; ++k) {
      if (k > 0) line += separator();
      line += chance(25) ? quoted() : token();
    }
    if (chance(8)) line += ',';
    if (chance(8)) line += pick(" \t\x1A");
    if (chance(5)) line += "\"unterminated, \"\" quote";
    if (chance(5)) line += "\xC3\xA9";
    return line;
  };
  auto raw_line = [&] {
    std::string line;
    const size_t length = rng() % 90;
    // About 2 characters in 100 are a line break or a byte above 127, so one raw line can turn
    // into several lines of the log.
    for (size_t k = 0; k < length; ++k) line += chance(2) ? std::string(1, pick("\r\n\x80\xFF")) : std::string(1, pick(heavy));
    return line;
  };

  size_t files_with_records = 0;
  size_t records = 0;
  size_t failures = 0;
  for (int round = 0; round < 3000; ++round) {
    // Percent chance, per pass of the loop below, that a line with too few fields is kept. Even
    // rounds redraw it until it has at least six; odd rounds let some through to exercise
    // failures.
    const unsigned keep_short = round % 2 == 0 ? 0 : 30;
    const std::string_view ends[] = {"\r\n", "\n", "\r"};
    const std::string_view end = round % 4 == 3 ? ends[rng() % 3] : "\r\n";
    std::string bytes;
    const size_t lines = rng() % 40;
    for (size_t i = 0; i < lines; ++i) {
      std::string line = chance(10) ? raw_line() : structured_line();
      // Most short lines give way to full ones, or nearly every log would
      // fail within its first few lines.
      while (i >= 2 && SplitCommaText(line).size() < 6 && !chance(keep_short)) line = structured_line();
      bytes += line;
      // Every fourth round draws a new line end for each line, mixing them within one log. The
      // last line goes without one about half the time.
      if (i + 1 < lines || chance(50)) bytes += round % 4 == 3 ? ends[rng() % 3] : end;
    }
    const Outcome want = ReferenceOutcome(bytes);
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(ReaderOutcome(bytes), want) << "log bytes: " << ::testing::PrintToString(bytes);
    // A round with neither a failure nor a record, such as a log of headers only, counts toward
    // neither total.
    if (want.failed_line) {
      ++failures;
    } else if (!want.records.empty()) {
      ++files_with_records;
      records += want.records.size();
    }
  }
  // All outcomes must have been reached often, or the comparison means little.
  EXPECT_GT(files_with_records, 500u);
  EXPECT_GT(records, 5000u);
  EXPECT_GT(failures, 300u);
}

// Garbage and mutated logs: every read ends in records or a PrintLogError,
// never a crash, a hang or another exception.
TEST(ParsePrintLogBytes, SurvivesGarbage) {
  std::mt19937 rng(15012024);
  const std::string good = "h0\r\nh1\r\n" + LogRecord("1", "F", "A4", "3") + "\r\n" +
                           LogRecord("2", "\" M\"", "\"10x15 G\"", "4") + "\r\n";
  // Beside separators and quotes it holds a zero byte and the bytes of the UTF-16 and UTF-8
  // byte-order marks, so edits can also disturb how the text is decoded.
  const char alphabet[] = {',', '"', ' ', '\t', '\r', '\n', '\0', 'a', '5', '-', '\xFF', '\xFE', '\xEF', '\xBB',
                           '\xBF', '\xC3'};
  size_t records = 0;
  size_t errors = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    if (round % 3 == 0) {
      bytes.resize(rng() % 300);
      for (char& b : bytes) b = static_cast<char>(rng());
    } else {
      bytes = good;
      const int edits = 1 + static_cast<int>(rng() % 6);
      // The emptiness check guards the modulo below: erasing can use up all the bytes, and rng() %
      // 0 is undefined.
      for (int e = 0; e < edits && !bytes.empty(); ++e) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[at] = alphabet[rng() % std::size(alphabet)]; break;
          case 1: bytes.erase(at, 1 + rng() % 8); break;
          default: bytes.insert(at, 1 + rng() % 4, alphabet[rng() % std::size(alphabet)]); break;
        }
      }
    }
    try {
      const auto parsed = ParsePrintLogBytes(bytes, "fuzz.csv");
      records += parsed.size();
      // The media is at most one code point, and UTF-8 needs no more than 4 bytes for that.
      for (const auto& r : parsed) EXPECT_LE(r.MediaType.size(), 4u);
    } catch (const PrintLogError& e) {
      ++errors;
      EXPECT_EQ(e.path(), "fuzz.csv");
    }
  }
  // Both outcomes must have been reached, or the mutations mean nothing.
  EXPECT_GT(records, 100u);
  EXPECT_GT(errors, 100u);
}

}  // namespace
}  // namespace tovane
