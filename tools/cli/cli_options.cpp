/*
 * Turns the argument list into a CliOptions or throws a UsageError with a one-line message.
 * ParseCliOptions first walks the arguments once, matching names against kOptionNames and
 * converting each value on the spot, except that of --to, whose meaning depends on the command.
 * Only then does it look up the command's row in kCommands and check options, operands and
 * required values against it, which is why options may stand before the command. The Option enum
 * is the shared index of the names, the rule columns and the record of options seen, so the three
 * must keep the same order.
 */
#include "cli_options.h"

#include <array>
#include <chrono>

#include "common/numbers.h"

namespace tovane::cli {

namespace {

// The values are array indexes. A new option goes before kOptionCount, with its name at the same
// position in kOptionNames and a column at that position in each row of kCommands.
enum Option {
  kDir, kDate, kRow, kTo, kName, kSize, kFrom, kBy, kCsv, kSvg, kKeepGoing, kSource, kCheck, kOptionCount
};

// A name left out at the end would compile as an empty view, which equals no argument, so that
// option could never be given.
constexpr std::array<std::string_view, kOptionCount> kOptionNames = {
    "--dir", "--date", "--row", "--to", "--name", "--size", "--from", "--by", "--csv", "--svg", "--keep-going",
    "--source", "--check"};

// Options that take no value.
bool IsFlag(int option) { return option == kCsv || option == kKeepGoing || option == kSource || option == kCheck; }

// One row per command. ParseCliOptions applies it after all arguments are read.
struct CommandRule {
  std::string_view name;
  // The exact number required, neither a minimum nor a maximum.
  size_t operands;
  // Indexed by Option. Values missing at the end of a row become false, so a forgotten column
  // makes the command refuse the option.
  std::array<bool, kOptionCount> takes;  // beyond --dir and --date, which all take
  // Only the presence of --row is enforced through this; whether the row exists is not known until
  // a table is built.
  bool needs_row;
};

// clang-format off
//                                   dir   date  row    to     name   size   from   by     csv    svg    keep-going source check
constexpr CommandRule kCommands[] = {
    {"table", 0, {true, true, false, false, false, false, false, false, false, false, false, false, false}, false},
    {"state", 0, {true, true, false, false, false, false, false, false, false, false, false, false, false}, false},
    {"group", 0, {true, true, true, true, false, false, false, false, false, false, false, false, false}, true},
    {"split", 0, {true, true, true, false, true, false, false, false, false, false, false, false, false}, true},
    {"unsplit", 0, {true, true, true, false, false, false, false, false, false, false, false, false, false}, true},
    {"report", 0, {true, true, false, false, false, false, false, false, false, false, false, false, false}, false},
    {"thumb", 2, {true, true, false, false, false, true, false, false, false, false, false, false, false}, false},
    {"check", 0, {true, true, false, false, false, false, false, false, false, false, false, false, false}, false},
    {"history", 0, {true, true, false, true, false, false, true, true, true, true, true, true, false}, false},
    {"record", 0, {true, true, false, true, false, false, true, false, false, false, false, false, true}, false},
    {"alerts", 0, {true, true, false, false, false, false, false, false, false, false, false, false, false}, false},
};
// clang-format on

const CommandRule* FindCommand(std::string_view name) {
  for (const CommandRule& rule : kCommands) {
    // The comparison is exact, so "Table" is not "table".
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

// Turns an unreadable day into a UsageError that names the option, for --from and for the --to of
// history and record. The --date option has its own message.
CalendarDate ParseDayOption(std::string_view option, const std::string& value) {
  const std::optional<CalendarDate> day = ParseIsoDay(value);
  if (!day) throw UsageError(std::string(option) + " needs a date YYYY-MM-DD, not '" + value + "'");
  return *day;
}

// Checks only that the value is a number. The table's size is unknown here, so a row beyond it
// passes.
int ParseRow(std::string_view option, const std::string& value) {
  const std::optional<int32_t> row = ParseDecimalInt(value);
  if (!row) throw UsageError(std::string(option) + " needs a row number, not '" + value + "'");
  return *row;
}

}  // namespace

std::optional<CalendarDate> ParseIsoDay(std::string_view text) {
  // The length is tested first, so that the indexes and substr calls below stay within the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  // Requiring digits keeps signs and spaces out, as in "2024-+1-05", and means the three numbers
  // below can be dereferenced without a test.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const CalendarDate day{*ParseDecimalInt(text.substr(0, 4)), *ParseDecimalInt(text.substr(5, 2)),
                         *ParseDecimalInt(text.substr(8, 2))};
  // The calendar decides what digits alone cannot: 2023-02-29 gets this far and fails ok(), while
  // 2024-02-29 passes.
  const std::chrono::year_month_day ymd{std::chrono::year{day.year},
                                        std::chrono::month{static_cast<unsigned>(day.month)},
                                        std::chrono::day{static_cast<unsigned>(day.day)}};
  // Year 0 is valid to std::chrono, so it has to be refused separately.
  if (day.year < 1 || !ymd.ok()) return std::nullopt;
  return day;
}

std::optional<ImageSize> ParseImageSize(std::string_view text) {
  // The first x divides the text: "100x50" has it at index 3, giving "100" and "50". A second x
  // would stay in the height's part.
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int32_t> w = ParseDecimalInt(text.substr(0, x));
  const std::optional<int32_t> h = ParseDecimalInt(text.substr(x + 1));
  // A sign is no part of a size, so "+5x5" is refused like "-5x5".
  if (!w || !h || text[0] == '+' || text[x + 1] == '+') return std::nullopt;
  // Both limits are inclusive, so 1x16384 is accepted and 0x10 or 16385x1 refused. Negative
  // numbers are caught here too.
  if (*w < 1 || *h < 1 || *w > kMaxThumbSide || *h > kMaxThumbSide) return std::nullopt;
  return ImageSize{*w, *h};
}

CliOptions ParseCliOptions(const std::vector<std::string>& args) {
  CliOptions options;
  // Indexed by Option. It serves twice: to refuse a repeated option, and later to find options the
  // command does not take.
  std::array<bool, kOptionCount> seen{};
  std::optional<std::string> to_text;

  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The loop goes on after this, so a later unknown option still ends in a UsageError instead of
    // the help.
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    if (arg == "--version") {
      options.version = true;
      continue;
    }
    // A lone "-" is not an option but falls through to the operands, where thumb takes it as
    // standard output. There is no "--" terminator; it is reported as an unknown option.
    if (arg.size() > 1 && arg[0] == '-') {
      std::string name = arg;
      std::optional<std::string> value;
      // Only the first equals sign splits, so "--name=a=b" gives the value "a=b". "--name=" gives
      // a value that is present but empty, and does not reach for the next argument.
      if (const size_t eq = arg.find('='); eq != std::string::npos && arg.starts_with("--")) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
      int option = -1;
      for (int o = 0; o < kOptionCount; ++o) {
        if (kOptionNames[static_cast<size_t>(o)] == name) option = o;
      }
      if (option < 0) throw UsageError("unknown option '" + name + "'");
      if (IsFlag(option)) {
        // Even "--csv=" is refused, since its empty value counts as given.
        if (value) throw UsageError(name + " takes no value");
        if (seen[static_cast<size_t>(option)]) throw UsageError(name + " given twice");
        seen[static_cast<size_t>(option)] = true;
        switch (option) {
          case kCsv:
            options.csv = true;
            break;
          case kKeepGoing:
            options.keep_going = true;
            break;
          case kSource:
            options.source = true;
            break;
          // Stands for kCheck, the only flag left. A further flag in IsFlag needs its own case, or
          // it would switch on check.
          default:
            options.check = true;
            break;
        }
        continue;
      }
      if (!value) {
        if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
        // The next argument is taken whatever it looks like: "--name --help" sets the name to
        // "--help" and shows no help.
        value = args[++i];
      }
      if (seen[static_cast<size_t>(option)]) throw UsageError(name + " given twice");
      seen[static_cast<size_t>(option)] = true;

      switch (option) {
        case kDir:
          if (value->empty()) throw UsageError("--dir needs a folder");
          options.dir = *value;
          break;
        case kDate:
          options.date = ParseIsoDay(*value);
          if (!options.date) throw UsageError("bad date '" + *value + "' (expected YYYY-MM-DD)");
          break;
        case kRow:
          options.row = ParseRow(name, *value);
          break;
        case kTo:
          // A row for group, a day for history: read once the command is known.
          to_text = *value;
          break;
        case kFrom:
          options.from_day = ParseDayOption(name, *value);
          break;
        case kBy:
          if (*value != "day" && *value != "week" && *value != "month")
            throw UsageError("--by needs day, week or month, not '" + *value + "'");
          options.by = *value;
          break;
        case kSvg:
          if (value->empty()) throw UsageError("--svg needs a file");
          options.svg = *value;
          break;
        // Flags were handled above and never get here; they are listed so that the switch names
        // each option.
        case kCsv:
        case kKeepGoing:
        case kSource:
        case kCheck:
          break;
        case kName:
          // An empty name is accepted and stays distinct from no --name at all.
          options.name = *value;
          break;
        case kSize:
          options.size = ParseImageSize(*value);
          if (!options.size) {
            throw UsageError("bad size '" + *value + "' (expected WxH, each 1 to " +
                             std::to_string(kMaxThumbSide) + ")");
          }
          break;
      }
      continue;
    }
    // The first bare word is the command and later ones are operands: "thumb a.bmp -" gives the
    // command thumb with a.bmp and "-".
    if (options.command.empty()) {
      options.command = arg;
    } else {
      options.operands.push_back(arg);
    }
  }

  if (options.command == "help") options.help = true;
  // Leaves before the command is checked, so --help works with no command or an unknown one.
  if (options.help || options.version) return options;
  if (options.command.empty()) throw UsageError("no command given (see tovane --help)");

  const CommandRule* rule = FindCommand(options.command);
  if (rule == nullptr) throw UsageError("unknown command '" + options.command + "' (see tovane --help)");
  // Goes in the order of Option, not of the command line, so with several unsuitable options the
  // one earliest in the enum is named.
  for (int o = 0; o < kOptionCount; ++o) {
    if (seen[static_cast<size_t>(o)] && !rule->takes[static_cast<size_t>(o)]) {
      throw UsageError(options.command + " takes no " + std::string(kOptionNames[static_cast<size_t>(o)]));
    }
  }
  if (options.operands.size() != rule->operands) {
    // With none expected and the counts unequal there is at least one operand, so index 0 exists.
    if (rule->operands == 0) throw UsageError("unexpected argument '" + options.operands[0] + "'");
    throw UsageError(options.command + " needs IN and OUT");
  }
  // Options the command does not take were refused above, so the else branch is reached by group
  // alone: "--to 5" becomes row 5 there, while history needs a date.
  if (to_text) {
    if (options.command == "history" || options.command == "record") {
      options.to_day = ParseDayOption("--to", *to_text);
    } else {
      options.to = ParseRow("--to", *to_text);
    }
  }
  if (rule->needs_row && !options.row) throw UsageError(options.command + " needs --row R");
  // The rule table allows each of these options for record; only their combination has to be
  // refused here.
  if (options.command == "record" && options.check && (options.from_day || options.to_day))
    throw UsageError("record --check takes no --from or --to");
  return options;
}

}  // namespace tovane::cli
