/*
 * Runs one command from arguments to exit status. RunTovane parses the arguments, answers help and
 * version at once, and otherwise has OpenWorld enter the working directory, load Config.ini and
 * settle the day before the command's runner is called. The order inside OpenWorld matters,
 * because entering --dir changes the current directory of the whole process and with it the
 * meaning of each relative path. Exceptions end here as one line on the error stream and a status.
 */
#include "cli_run.h"

#include <ctime>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "cli_help.h"
#include "common/file_access.h"
#include "common/paths.h"

namespace tovane::cli {

namespace {

namespace fs = std::filesystem;

CalendarDate Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // The C library counts years from 1900 and months from 0: 124 and 4 mean May 2024.
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A path the user typed, taken from where the tool was started; standard
// output stays what it is.
std::string UsersPath(const std::string& path) {
  // Made absolute, "-" would become a file of that name. The result depends on the current
  // directory, so this must run before --dir is entered.
  return IsStandardOutput(path) ? path : fs::absolute(path).string();
}

// Enters --dir, so that relative paths in Config.ini mean what they mean to
// the window started there. thumb's IN and OUT and history's --svg are the
// user's paths, taken from where the tool was started.
CliWorld OpenWorld(CliOptions& options, char decimal_separator, bool err_is_terminal) {
  // Started in /home/a with --dir /srv/shop, in.bmp becomes /home/a/in.bmp. After the change of
  // directory below it would point into /srv/shop.
  for (std::string& operand : options.operands) operand = UsersPath(operand);
  if (options.svg) options.svg = UsersPath(*options.svg);
  if (options.dir) {
    std::error_code ec;
    fs::current_path(*options.dir, ec);
    // A folder that cannot be entered counts as an error of use and exits with 2.
    if (ec) throw UsageError("cannot enter --dir '" + *options.dir + "': " + ec.message());
  }

  CliWorld world;
  // Asked of the system rather than copied from --dir, so app_dir is absolute even when --dir was
  // relative.
  std::string cwd = fs::current_path().string();
  // File names are appended directly to this text, so it must end in a separator. A root such as
  // "/" already does.
  if (cwd.empty() || (cwd.back() != '/' && cwd.back() != '\\'))
    cwd += static_cast<char>(fs::path::preferred_separator);
  world.app_dir = cwd;
  world.config_path = cwd + "Config.ini";
  world.config_found = FileExists(world.config_path);
  LoadSettings(world.config_path, world.settings);
  // Has to follow LoadSettings, which fills in the root.
  SetNetworkRoot(world.settings.network_root);
  world.today = Today();
  world.day = options.date ? *options.date : world.today;
  world.date_text = DateTextOf(world.day);
  world.decimal_separator = decimal_separator;
  world.err_is_terminal = err_is_terminal;
  return world;
}

}  // namespace

bool IsStandardOutput(std::string_view path) {
#if defined(_WIN32)
  return path == "-";
#else
  // Compares the spelling only; another path leading to the same stream is treated as a file.
  return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
#endif
}

int RunTovane(const std::vector<std::string>& args, char decimal_separator, std::ostream& out,
              std::ostream& err, bool err_is_terminal) {
  // UsageError derives from std::runtime_error, so its handler must stay ahead of the general one,
  // or errors of use would exit with 1.
  try {
    // Not const, because OpenWorld rewrites the operands and the --svg path.
    CliOptions options = ParseCliOptions(args);
    if (options.help) {
      out << HelpText();
      return kExitOk;
    }
    if (options.version) {
      // TOVANE_VERSION is the project's version, given by the build.
      out << "tovane " TOVANE_VERSION "\n";
      return kExitOk;
    }
    const CliWorld world = OpenWorld(options, decimal_separator, err_is_terminal);
    if (options.command == "state") return RunState(world, out, err);
    if (options.command == "check") return RunCheck(world, out, err);
    if (options.command == "table") return RunTable(world, out, err);
    if (options.command == "group") return RunGroup(world, options, out, err);
    if (options.command == "split") return RunSplit(world, options, false, out, err);
    if (options.command == "unsplit") return RunSplit(world, options, true, out, err);
    if (options.command == "report") return RunReport(world, out, err);
    if (options.command == "thumb") return RunThumb(options, out, err);
    if (options.command == "history") return RunHistory(world, options, out, err);
    if (options.command == "record") return RunRecord(world, options, out, err);
    if (options.command == "alerts") return RunAlerts(world, out, err);
    // Reached when a command has a row in kCommands but no line above; the handler below turns it
    // into status 1.
    throw std::logic_error("command '" + options.command + "' has no runner");
  } catch (const UsageError& e) {
    err << "tovane: " << e.what() << '\n';
    // Runners may throw UsageError as well: RunHistory does so for a reversed or too long range.
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "tovane: " << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace tovane::cli
