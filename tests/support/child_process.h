#pragma once
// The one way the tests run a program: the programs under test (tovane,
// tovane-sim, tovane-monitor, a test binary's own child half) run as real
// executables, started, watched and stopped from outside, the same way on
// Linux and on Windows (under Wine).

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace tovane::testing {

using Clock = std::chrono::steady_clock;

// How a child ended: its exit status, or the signal that killed it.
struct ChildEnd {
  int exit_status = -1;  // -1 when it did not exit normally
  int signal = 0;        // the terminating signal, 0 when it exited
};

// What a child gets: argv[0] is the executable's path; `env` entries
// ("NAME=value") replace those of the test's own environment; standard output
// goes to `out_file`, or to the descriptor `out_fd` when that is given (a
// pipe, /dev/full); standard error to `err_file`; standard input is
// /dev/null. On Windows standard input is the test's own, and an output left
// empty is the test's own too (a window program writes nowhere anyway).
struct ChildLaunch {
  std::vector<std::string> argv{};
  std::filesystem::path cwd = ".";
  std::vector<std::string> env = {"LC_ALL=C"};
  std::filesystem::path out_file{};
  std::filesystem::path err_file{};
  int out_fd = -1;
  // Windows: a program gets one command line, not a list. argv[0] is quoted
  // and the rest of argv follows, quoted where needed; then `command_tail`
  // verbatim, for callers that quote as a shell user would.
  std::string command_tail{};
  // Windows: no console window for a console program, and a window program
  // asked to start hidden; for a background helper (the simulator printing)
  // that must not cover the window under test.
  bool hidden = false;
};

// A started child. The destructor kills and reaps a child that is still
// running, so a failing test never leaves a window or a simulator behind; on
// Linux the child also dies with the test process.
class ChildProcess {
 public:
  // Throws std::runtime_error when the child cannot be started.
  explicit ChildProcess(const ChildLaunch& launch);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

#ifdef _WIN32
  // What the window tests need to find the child's windows and reach into it
  // (its process id; its process handle, a HANDLE, owned by this object).
  unsigned long id() const { return id_; }
  void* native_handle() const { return process_; }
#else
  pid_t pid() const { return pid_; }
  // Sends a signal, unless the child has been reaped already.
  void Signal(int signal_number);
#endif

  // Ends the child at once and waits for it, unless it has ended already:
  // SIGKILL, or TerminateProcess on Windows, whose end then says signal 9
  // as it does on Linux.
  void Kill();
  // The child's end if it has ended by the deadline; nullopt if it is still
  // running then.
  std::optional<ChildEnd> WaitUntil(Clock::time_point deadline);
  // Whether the child has ended, without waiting.
  std::optional<ChildEnd> Poll();

 private:
#ifdef _WIN32
  void* process_ = nullptr;
  unsigned long id_ = 0;
#else
  pid_t pid_ = -1;
#endif
  std::optional<ChildEnd> end_;
};

struct RunResult {
  ChildEnd end;
  std::string out;  // empty when the launch gave an out_fd
  std::string err;
};

// Runs a short-lived program to its end and captures what it says (the
// launch's out_file and err_file are chosen here unless out_fd is given). A
// program still running after `limit` is killed and the result says so
// (signal SIGKILL, 9 on Windows too). A program that cannot be started gives
// exit_status -1 and the reason in `err`.
inline RunResult RunToEnd(ChildLaunch launch, Clock::duration limit = std::chrono::minutes(2)) {
  RunResult result;
  const TempDir capture;
  if (launch.out_fd < 0) launch.out_file = capture.path() / "out";
  launch.err_file = capture.path() / "err";
  try {
    ChildProcess child(launch);
    std::optional<ChildEnd> end = child.WaitUntil(Clock::now() + limit);
    if (!end) {
      child.Kill();
      end = child.Poll();
    }
    if (end) result.end = *end;
  } catch (const std::exception& e) {
    result.err = e.what();
    return result;
  }
  if (launch.out_fd < 0) result.out = ReadBytes(launch.out_file);
  result.err = ReadBytes(launch.err_file);
  return result;
}

#ifndef _WIN32
// Runs `command` through /bin/sh in the test's working folder; its standard
// output followed by its standard error.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult RunCommand(const std::string& command);
#endif  // _WIN32

// Calls `done` every `period` until it is true (result true) or the deadline
// has passed (result false).
template <class Predicate>
bool PollUntil(Clock::time_point deadline, Predicate done,
               std::chrono::milliseconds period = std::chrono::milliseconds(100));

inline void SleepFor(std::chrono::milliseconds period) { std::this_thread::sleep_for(period); }

template <class Predicate>
bool PollUntil(Clock::time_point deadline, Predicate done, std::chrono::milliseconds period) {
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    SleepFor(period);
  }
}

}  // namespace tovane::testing
