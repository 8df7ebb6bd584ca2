/*
 * Runs a program on POSIX systems by fork and exec, and tracks it until it has been reaped. The
 * constructor prepares all strings and pointer arrays, forks, and lets the child wire up its
 * descriptors before exec. Kill and Poll both collect the status with waitpid and store it in
 * end_, which from then on answers further calls and keeps signals from being sent. WaitUntil is
 * repeated polling, and RunCommand goes through RunToEnd.
 */
#ifndef _WIN32

#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <stdexcept>
#include <string_view>

#include "support/temp_dir.h"

extern char** environ;

namespace tovane::testing {

namespace {

// An exit with status 3 gives {3, 0}; a death by SIGKILL gives {-1, 9}, as the field left alone
// keeps its default.
ChildEnd EndFromStatus(int wstatus) {
  ChildEnd end;
  if (WIFEXITED(wstatus)) end.exit_status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) end.signal = WTERMSIG(wstatus);
  return end;
}

// The test's environment with the given entries put in place of those of the
// same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged = overrides;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // The name keeps its '=', so an override of LC_ALL does not also remove a variable whose name
    // merely begins with LC_ALL.
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const std::string& o : overrides) overridden = overridden || o.starts_with(name);
    if (!overridden) merged.emplace_back(entry);
  }
  return merged;
}

}  // namespace

ChildProcess::ChildProcess(const ChildLaunch& launch) {
  if (launch.argv.empty()) throw std::invalid_argument("ChildProcess needs a program");
  // Everything the child needs is built here: after fork it may not allocate.
  std::vector<std::string> argv_text = launch.argv;
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must stay alive and unchanged until exec.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = MergedEnvironment(launch.env);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd_text = launch.cwd.string(), out_text = launch.out_file.string(),
                    err_text = launch.err_file.string();
  const int given_out_fd = launch.out_fd;
  if (given_out_fd < 0 && out_text.empty()) throw std::invalid_argument("ChildProcess needs an output");
  if (err_text.empty()) throw std::invalid_argument("ChildProcess needs an error output");

  // Taken before the fork so the child can compare: if the test died before prctl took effect,
  // getppid() no longer matches and the child exits by itself.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Child: only async-signal-safe calls from here on, then exec. It dies
    // with the test: a test killed by its time limit leaves nothing behind.
#if defined(__linux__)
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
#else
    (void)parent;
#endif
    const int null_fd = open("/dev/null", O_RDONLY);
    const int out_fd =
        given_out_fd >= 0 ? given_out_fd : open(out_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Opened before chdir, so relative output paths start from the test's folder, whereas a
    // relative argv[0] is resolved from the new one.
    const int err_fd = open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0 || chdir(cwd_text.c_str()) != 0) {
      _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    // A failed exec appears as exit status 127, not as an exception. _exit avoids flushing stdio
    // buffers copied from the test.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) Kill();
}

void ChildProcess::Signal(int signal_number) {
  // Once reaped, the pid may belong to another process; until then the system keeps it reserved.
  if (!end_) kill(pid_, signal_number);
}

void ChildProcess::Kill() {
  if (end_) return;
  kill(pid_, SIGKILL);
  int wstatus = 0;
  pid_t r = -1;
  // A signal handled by the test can interrupt the wait, which must then be resumed or the child
  // stays unreaped.
  while ((r = waitpid(pid_, &wstatus, 0)) < 0 && errno == EINTR) {
  }
  if (r == pid_) end_ = EndFromStatus(wstatus);
}

std::optional<ChildEnd> ChildProcess::Poll() {
  if (end_) return end_;
  int wstatus = 0;
  const pid_t r = waitpid(pid_, &wstatus, WNOHANG);
  // waitpid returns 0 while the child runs, leaving end_ empty.
  if (r == pid_) end_ = EndFromStatus(wstatus);
  return end_;
}

std::optional<ChildEnd> ChildProcess::WaitUntil(Clock::time_point deadline) {
  // PollUntil tries the predicate before looking at the clock, so even a deadline already past
  // gets one check.
  PollUntil(
      deadline, [&] { return Poll().has_value(); }, std::chrono::milliseconds(5));
  return end_;
}

CommandResult RunCommand(const std::string& command) {
  // The empty env replaces the default LC_ALL=C, so the shell sees the test's own environment.
  const RunResult run = RunToEnd({.argv = {"/bin/sh", "-c", command}, .env = {}});
  CommandResult result;
  result.status = run.end.exit_status;
  result.output = run.out + run.err;
  return result;
}

}  // namespace tovane::testing

#endif  // _WIN32
