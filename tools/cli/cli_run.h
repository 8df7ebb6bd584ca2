#pragma once
// The whole tool as one function over its arguments and two streams, so that
// main() only supplies the process's facts (arguments, locale, streams).
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli_options.h"
#include "common/config.h"
#include "orders/storage_root_check.h"
#include "orders/storage_update.h"

namespace tovane::cli {

// Exit statuses: 0 success, 1 the work failed, 2 an error of use.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What every command starts from: the working directory (the process has
// entered it), Config.ini read from it, the selected day and the locale's
// decimal separator.
struct CliWorld {
  std::string app_dir;      // the working directory with a trailing separator (AppDir)
  std::string config_path;  // app_dir + "Config.ini"
  bool config_found = false;
  Settings settings;  // network root applied with SetNetworkRoot
  CalendarDate day;
  CalendarDate today;     // the calendar's day now
  std::string date_text;  // YYYYMMDD
  char decimal_separator = '.';
  bool err_is_terminal = false;  // standard error is a terminal: progress may go there
};

// `args` are the arguments after the program name; `decimal_separator` is the
// locale's. Prints results to `out` and diagnostics to `err` (one line each).
int RunTovane(const std::vector<std::string>& args, char decimal_separator, std::ostream& out,
              std::ostream& err, bool err_is_terminal = false);

int RunState(const CliWorld& world, std::ostream& out, std::ostream& err);
int RunCheck(const CliWorld& world, std::ostream& out, std::ostream& err);
int RunTable(const CliWorld& world, std::ostream& out, std::ostream& err);
int RunGroup(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err);
// `unsplit` false: SPLIT with the --name text; true: DEL.
int RunSplit(const CliWorld& world, const CliOptions& options, bool unsplit, std::ostream& out,
             std::ostream& err);
// The orders operations' view of the world: its paths and day.
OrdersContext OrdersContextOf(const CliWorld& world);
int RunReport(const CliWorld& world, std::ostream& out, std::ostream& err);
int RunHistory(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err);
int RunRecord(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err);
int RunAlerts(const CliWorld& world, std::ostream& out, std::ostream& err);
// A cell as one field of a TAB-separated line: control characters escaped
// (\t, \n, \r, \\, \xHH, \u00HH) so that it can neither end the line nor
// forge a column.
std::string EscapeCell(std::string_view cell);
// Whether a file operand names standard output: "-", and on POSIX systems
// the names the system gives it (/dev/stdout, /dev/fd/1, /proc/self/fd/1),
// which must go through the same stream as the rest of the output.
bool IsStandardOutput(std::string_view path);

// IN and OUT are the operands, already absolute (OUT may be "-").
int RunThumb(const CliOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tovane::cli
