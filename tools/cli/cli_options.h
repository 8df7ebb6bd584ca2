#pragma once
// The command line of `tovane`: one command, its operands and options. Any
// mistake of use is a UsageError, which the tool reports in one line on
// standard error before exiting with status 2.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/calendar_date.h"

namespace tovane::cli {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImageSize {
  int width = 0;
  int height = 0;
};

struct CliOptions {
  bool help = false;                  // --help, -h or the command "help": print the help, exit 0
  bool version = false;               // --version: print the version, exit 0
  std::string command;                // table, state, group, split, unsplit, report, thumb, check, history, record
  std::vector<std::string> operands;  // thumb: IN OUT
  std::optional<std::string> dir;
  std::optional<CalendarDate> date;
  std::optional<int> row;
  std::optional<int> to;  // group's --to: a row
  // history: the range (each side defaults to the month of --date), the
  // grouping ("day", "week", "month"; default day), CSV instead of TAB lines,
  // the chart's file, and whether a failed day fails the command.
  std::optional<CalendarDate> from_day;
  std::optional<CalendarDate> to_day;
  std::optional<std::string> by;
  bool csv = false;
  std::optional<std::string> svg;
  bool keep_going = false;
  // history: where each period's figures came from, as a last field.
  bool source = false;
  // record: check the record's file instead of filling it (--from/--to).
  bool check = false;
  std::optional<std::string> name;
  std::optional<ImageSize> size;
};

// Parses the arguments after the program name. Options may stand before or
// after the command, as "--opt VALUE" or "--opt=VALUE". Checks everything
// that can be checked without reading files: known command and options, an
// option the command does not take, missing or surplus operands, a missing
// --row, a malformed date, row or size. Throws UsageError.
CliOptions ParseCliOptions(const std::vector<std::string>& args);

// "YYYY-MM-DD" with four, two and two digits naming a real calendar day
// (year 1 to 9999); nullopt otherwise.
std::optional<CalendarDate> ParseIsoDay(std::string_view text);

// "WxH" with both at least 1 and at most kMaxThumbSide; nullopt otherwise.
inline constexpr int kMaxThumbSide = 16384;
std::optional<ImageSize> ParseImageSize(std::string_view text);

}  // namespace tovane::cli
