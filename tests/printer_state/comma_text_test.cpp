/*
 * Holds SplitCommaText to one table of lines and the fields each must give, first through the call
 * that returns a new vector, then through the one that fills a vector passed in.
 */
#include "printer_state/comma_text.h"

#include <gtest/gtest.h>

namespace tovane {
namespace {

// An empty list means no field at all, not one empty field: a blank line gives none, while ","
// before a gives an empty field and then a.
struct SplitCase {
  const char* name;
  std::string line;
  std::vector<std::string> fields;
};

TEST(SplitCommaTextTest, CutsLinesAsThePrintersSoftwareWritesThem) {
  // Blanks separate fields but merge with a comma beside them, so "a  ,  b" is two fields. A final
  // comma opens an empty field, yet "a, " ends after a.
  const SplitCase cases[] = {
      {"comma", "a,b", {"a", "b"}},
      {"blank then comma", "a b,c", {"a", "b", "c"}},
      {"two commas", "a,,b", {"a", "", "b"}},
      {"final comma", "a,", {"a", ""}},
      {"comma then final blank", "a, ", {"a"}},
      {"quoted comma and blank", "\"x, y\",z", {"x, y", "z"}},
      {"doubled quote", "\"a\"\"b\",c", {"a\"b", "c"}},
      {"text right after closing quote", "\"ab\"cd", {"ab", "cd"}},
      {"empty line", "", {}},
      {"blanks only", " \t \x01 ", {}},
      {"leading comma", ",a", {"", "a"}},
      {"blanks around comma", "a  ,  b", {"a", "b"}},
      {"blank run separates", "a \t b", {"a", "b"}},
      {"blanks between commas", "a, ,b", {"a", "", "b"}},
      {"leading blanks skipped", "   a", {"a"}},
      {"unclosed quote runs to end", "\"a, b", {"a, b"}},
      {"quote inside unquoted field is ordinary", "ab\"c,d", {"ab\"c", "d"}},
      {"empty quoted field", "\"\",x", {"", "x"}},
      {"quoted field ending the line with comma", "\"a\",", {"a", ""}},
      {"status record", "\"Pch_A\",3", {"Pch_A", "3"}},
      {"bytes above 127 are not blanks", "\xc3\xa9t\xc3\xa9,x", {"\xc3\xa9t\xc3\xa9", "x"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCommaText(c.line), c.fields);
  }

  // Long files split every line into one reused set of strings: whatever the
  // line before left there (more fields, longer texts) must not show through.
  std::vector<std::string> reused;
  // The second pass starts with the last case's two fields still in the vector, so the first case
  // meets leftovers too.
  for (int pass = 0; pass < 2; ++pass) {
    for (const SplitCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", reused");
      SplitCommaText(c.line, reused);
      EXPECT_EQ(reused, c.fields);
    }
  }
}

}  // namespace
}  // namespace tovane
