/*
 * Starts programs behind a wrapper command: WrapperWorks probes it with one that does nothing, and
 * ExpectChildPasses reruns this binary, filtered to one test.
 */
#ifndef _WIN32

#include "support/child_test.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace tovane::testing {

bool WrapperWorks(const std::string& wrapper, std::string* why) {
  const CommandResult r = RunCommand(wrapper + " true");
  if (r.status != 0) *why = "'" + wrapper + "' does not work here: " + r.output;
  return r.status == 0;
}

bool WrapperWorks(const std::vector<std::string>& wrapper, std::string* why) {
  std::vector<std::string> argv = wrapper;
  argv.push_back("/bin/true");
  const RunResult r = RunToEnd({.argv = argv});
  if (r.end.exit_status == 0) return true;
  std::string words;
  for (const std::string& w : wrapper) words += (words.empty() ? "" : " ") + w;
  *why = "'" + words + "' does not work here (status " + std::to_string(r.end.exit_status) + "): " + r.err;
  return false;
}

void ExpectChildPasses(const std::string& wrapper, const std::string& test, const std::string& env) {
  char self[4096];
  // Resolved here because in the child /proc/self would be another process. readlink adds no
  // closing NUL, so the length n bounds the path.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const CommandResult r = RunCommand(env + " " + wrapper + " " + std::string(self, static_cast<size_t>(n)) +
                                     " --gtest_also_run_disabled_tests --gtest_filter=" + test);
  EXPECT_EQ(r.status, 0) << r.output;
  // A filter that matches no test also exits with 0, so the status alone would accept a misspelt
  // name.
  EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
}

}  // namespace tovane::testing

#endif  // _WIN32
