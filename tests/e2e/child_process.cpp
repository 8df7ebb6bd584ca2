/*
 * Starts a program with fork and execve, its output going to files, and follows it through
 * waitpid. The constructor launches the child, Poll reaps it once it has ended, and WaitUntil
 * repeats Poll up to a deadline. They share end_: while it is empty the pid still belongs to this
 * child, and once it is set the pid is no longer signalled or waited for. RunToEnd combines these
 * with a scratch folder for the captured output.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace tovane::test {

namespace {

// The two cases exclude each other, and the other field keeps its default: exit(3) gives status 3
// and signal 0, a SIGKILL gives status -1 and signal 9.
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
    // The '=' stays in the name, so an override of "PATH=" does not also drop "PATHEXT=".
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const std::string& o : overrides) overridden = overridden || o.starts_with(name);
    if (!overridden) merged.emplace_back(entry);
  }
  return merged;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv_in, const fs::path& cwd,
                           const std::vector<std::string>& env, const fs::path& out_file,
                           const fs::path& err_file) {
  if (argv_in.empty()) throw std::invalid_argument("ChildProcess needs a program");
  // Everything the child needs is built here: after fork it may not allocate.
  std::vector<std::string> argv_text = argv_in;
  // These pointers lead into argv_text, which must stay unchanged until execve; the null ends the
  // list.
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = MergedEnvironment(env);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd_text = cwd.string(), out_text = out_file.string(), err_text = err_file.string();

  // Taken before the fork: if the test dies before prctl takes effect, the child sees another
  // parent and exits.
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Child: only async-signal-safe calls from here on, then exec. It dies
    // with the test: a test killed by its time limit leaves no window behind.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    const int null_fd = open("/dev/null", O_RDONLY);
    // Opened before chdir, so relative output paths start from the test's folder, not from cwd.
    const int out_fd = open(out_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_text.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (null_fd < 0 || out_fd < 0 || err_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out_fd, 1) < 0 ||
        dup2(err_fd, 2) < 0 || chdir(cwd_text.c_str()) != 0) {
      _exit(127);
    }
    // Returns only on failure, which the test then sees as exit status 127.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (end_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int wstatus = 0;
  // Waits again when a signal interrupts it, so no zombie stays behind.
  while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

void ChildProcess::Signal(int signal_number) {
  if (!end_) kill(pid_, signal_number);
}

std::optional<ChildEnd> ChildProcess::Poll() {
  if (end_) return end_;
  int wstatus = 0;
  // Gives 0 while the child runs, leaving end_ empty.
  const pid_t r = waitpid(pid_, &wstatus, WNOHANG);
  if (r == pid_) end_ = EndFromStatus(wstatus);
  return end_;
}

std::optional<ChildEnd> ChildProcess::WaitUntil(Clock::time_point deadline) {
  PollUntil(
      deadline, [&] { return Poll().has_value(); }, std::chrono::milliseconds(20));
  return end_;
}

RunResult RunToEnd(const std::vector<std::string>& argv, const fs::path& cwd, Clock::duration limit) {
  const ScratchFolder capture;
  const fs::path out = capture.path() / "out", err = capture.path() / "err";
  RunResult result;
  {
    ChildProcess child(argv, cwd, {"LC_ALL=C"}, out, err);
    if (auto end = child.WaitUntil(Clock::now() + limit)) {
      result.end = *end;
    } else {
      result.end.signal = SIGKILL;  // the destructor kills it
    }
  }
  // Read after the child is gone and before capture removes the folder.
  result.out = ReadFileBytes(out);
  result.err = ReadFileBytes(err);
  return result;
}

std::string ReadFileBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ScratchFolder::ScratchFolder() {
  std::string name = (fs::temp_directory_path() / "tovane-e2e-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a modifiable string.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void SleepFor(std::chrono::milliseconds period) { std::this_thread::sleep_for(period); }

}  // namespace tovane::test
