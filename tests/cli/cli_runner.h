#pragma once
// Runs the real `tovane` executable and captures what it says.
#include <map>
#include <string>
#include <vector>

#include "support/child_test.h"

namespace tovane::test {

using testing::WrapperWorks;

struct CliRun {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `tovane args...` with `cwd` as working directory. `env` entries
// ("NAME=value") replace those of the test's environment; the default pins
// the locale to C. `wrapper`, when given, is a command that runs the tool
// (its first word an absolute path), such as "/usr/bin/unshare --user".
CliRun RunTovaneCli(const std::vector<std::string>& args, const std::string& cwd,
                    const std::vector<std::string>& env = {"LC_ALL=C"},
                    const std::vector<std::string>& wrapper = {});

// The same with the tool's standard output on `out_fd` (a pipe, /dev/full),
// which the child gets as its descriptor 1; `out` then stays empty.
CliRun RunTovaneCliWithOutput(const std::vector<std::string>& args, const std::string& cwd, int out_fd,
                              const std::vector<std::string>& env = {"LC_ALL=C"},
                              const std::vector<std::string>& wrapper = {});

// The lines of a text, each without its "\n"; a final line break adds none.
std::vector<std::string> Lines(const std::string& text);

// The fields after "Total" of `tovane history`'s lines
// PERIOD<TAB>Total<TAB>PRINTED<TAB>ORDERED<TAB>REPRINTED<TAB>SOURCE, by period.
std::map<std::string, std::string> HistoryTotals(const std::string& out);

}  // namespace tovane::test
