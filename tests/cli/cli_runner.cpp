/*
 * Starts the tool as a child process and returns its exit status and captured text. Both public
 * calls go through Run, which builds the command line; HistoryTotals picks its figures out of the
 * lines that Lines splits off.
 */
#include "cli_runner.h"

#include <sstream>

#include "support/child_process.h"

namespace tovane::test {

namespace {

CliRun Run(const std::vector<std::string>& args, const std::string& cwd, const std::vector<std::string>& env,
           const std::vector<std::string>& wrapper, int out_fd) {
  // The wrapper's words come first, so it is the program started and the tool becomes its
  // argument; an empty wrapper leaves the tool itself first.
  std::vector<std::string> argv = wrapper;
  argv.push_back(TOVANE_CLI_EXE);
  argv.insert(argv.end(), args.begin(), args.end());
  const testing::RunResult run = testing::RunToEnd({.argv = argv, .cwd = cwd, .env = env, .out_fd = out_fd});
  return CliRun{run.end.exit_status, run.out, run.err};
}

}  // namespace

CliRun RunTovaneCli(const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& env, const std::vector<std::string>& wrapper) {
  return Run(args, cwd, env, wrapper, -1);
}

CliRun RunTovaneCliWithOutput(const std::vector<std::string>& args, const std::string& cwd, int out_fd,
                              const std::vector<std::string>& env, const std::vector<std::string>& wrapper) {
  return Run(args, cwd, env, wrapper, out_fd);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::map<std::string, std::string> HistoryTotals(const std::string& out) {
  std::map<std::string, std::string> totals;
  for (const std::string& line : Lines(out)) {
    const size_t tab = line.find('\t');
    // Skips the tab and the six characters of "Total\t": after a ten-character date tab is 10, so
    // the value starts at 17. A period seen twice keeps the later line.
    if (tab != std::string::npos && line.compare(tab + 1, 6, "Total\t") == 0)
      totals[line.substr(0, tab)] = line.substr(tab + 7);
  }
  return totals;
}

}  // namespace tovane::test
