#ifndef _WIN32

#include "support/child_test.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace tovane::testing {

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

bool WrapperWorks(const std::string& wrapper, std::string* why) {
  const CommandResult r = RunCommand(wrapper + " true");
  if (r.status != 0) *why = "'" + wrapper + "' does not work here: " + r.output;
  return r.status == 0;
}

void ExpectChildPasses(const std::string& wrapper, const std::string& test, const std::string& env) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  const CommandResult r = RunCommand(env + " " + wrapper + " " + std::string(self, static_cast<size_t>(n)) +
                                     " --gtest_also_run_disabled_tests --gtest_filter=" + test);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
}

}  // namespace tovane::testing

#endif  // _WIN32
