/*
 * Checks GetValue, which searches status lines for a record by key and returns one of its
 * comma-separated fields. The search starts at the third line, takes the first line that meets
 * every condition, and gives an empty string when none does. WithHeader supplies the two leading
 * lines for the table rows that do not spell them out.
 */
#include "printer_state/status_record.h"

#include <gtest/gtest.h>

namespace tovane {
namespace {

// Two header lines, as every status file has, then the records.
std::vector<std::string> WithHeader(std::vector<std::string> records) {
  std::vector<std::string> lines{"\"Pch_A\",0", "\"Pch_A\",0"};
  lines.insert(lines.end(), records.begin(), records.end());
  return lines;
}

// and_par is a prefix that the field at and_par_index must start with; an empty one sets no
// condition. Fields count from 0, the key itself: with "1" at index 1, the record "PCH",12,a
// qualifies because 12 starts with 1, and par_index 2 gives a.
struct LookupCase {
  const char* name;
  std::vector<std::string> lines;
  std::string and_par;
  int and_par_index;
  std::string par;
  int par_index;
  std::string expected;
};

// The key must begin at the second character, counted in characters and not bytes. In AAAx the key
// AA also stands there, but its first occurrence is one earlier, so the line fails. A line without
// the wanted field is skipped and the search goes on.
TEST(GetValueTest, FindsTheFirstQualifyingRecord) {
  const LookupCase cases[] = {
      {"key in lines 0 and 1 is ignored", {"\"Pch_A\",7", "\"Pch_A\",8"}, "", 0, "Pch_A", 1, ""},
      {"same content at line 2 is found", {"x", "y", "\"Pch_A\",7"}, "", 0, "Pch_A", 1, "7"},
      {"empty list", {}, "", 0, "Pch_A", 1, ""},
      {"quote then key qualifies", WithHeader({"\"Pch_A\",3"}), "", 0, "Pch_A", 1, "3"},
      {"key at first character does not", WithHeader({"Pch_A,3"}), "", 0, "Pch_A", 1, ""},
      {"key at third character does not", WithHeader({"  Pch_A,3"}), "", 0, "Pch_A", 1, ""},
      {"any leading character counts", WithHeader({" Pch_A,3"}), "", 0, "Pch_A", 1, "3"},
      {"a leading character of two bytes counts as one", WithHeader({"\xC2\xABPch_A\xC2\xBB,3"}), "", 0,
       "Pch_A", 1, "3"},  // «Pch_A»
      {"a leading character of three bytes counts as one", WithHeader({"\xE2\x80\x9CPch_A\xE2\x80\x9D,3"}),
       "", 0, "Pch_A", 1, "3"},  // “Pch_A”
      {"two leading characters of four bytes do not", WithHeader({"\xC3\xA9\xC3\xA9Pch_A,3"}), "", 0,
       "Pch_A", 1, ""},
      {"two leading ASCII characters of a key after a character of two bytes do not",
       WithHeader({"\xC3\xA9 Pch_A,3"}), "", 0, "Pch_A", 1, ""},
      {"only the first occurrence counts", WithHeader({"AAAx,1"}), "", 0, "AA", 1, ""},
      {"substring key accepts a longer name", WithHeader({"\"Remain_AB\",1", "\"Remain_A\",2"}), "", 0,
       "Remain_A", 1, "1"},
      {"key is case-sensitive", WithHeader({"\"pch_a\",3"}), "", 0, "Pch_A", 1, ""},
      {"prefix test accepts longer field", WithHeader({"\"PCH\",12,a", "\"PCH\",1,b"}), "1", 1, "PCH", 2,
       "a"},
      {"prefix test is case-sensitive", WithHeader({"\"EST\",a,b,c,d,e,f,p3:", "\"EST\",x,y,z,d,e,f,P3:"}),
       "P3:", 7, "EST", 1, "x"},
      {"too few fields is passed over", WithHeader({"\"K\",a", "\"K\",b,c"}), "", 0, "K", 2, "c"},
      {"same key, other index, earlier line", WithHeader({"\"K\",a", "\"K\",b,c"}), "", 0, "K", 1, "a"},
      {"missing AndPar field is passed over", WithHeader({"\"K\",a,b", "\"K\",c,d,e,f,g,h,M0:"}), "M0:", 7,
       "K", 1, "c"},
      {"no line qualifies", WithHeader({"\"K\",a"}), "x", 1, "K", 1, ""},
      {"empty key finds nothing", WithHeader({"\"K\",a"}), "", 0, "", 1, ""},
      {"negative index finds nothing", WithHeader({"\"K\",a"}), "", 0, "K", -1, ""},
      {"field 0 is the key itself", WithHeader({"\"K\",a"}), "", 0, "K", 0, "K"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetValue(c.lines, c.and_par, c.and_par_index, c.par, c.par_index), c.expected);
  }
}

}  // namespace
}  // namespace tovane
