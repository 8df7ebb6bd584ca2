#include "cli_runner.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace tovane::test {

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CliRun Run(const std::vector<std::string>& args, const std::string& cwd, const std::vector<std::string>& env,
           const std::vector<std::string>& wrapper, int given_out_fd) {
  std::string capture = (fs::temp_directory_path() / "tovane-cli-run-XXXXXX").string();
  if (mkdtemp(capture.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  const fs::path out_path = fs::path(capture) / "out";
  const fs::path err_path = fs::path(capture) / "err";

  std::vector<std::string> argv_text = wrapper;
  argv_text.push_back(TOVANE_CLI_EXE);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The environment is built here: after fork the child may not allocate.
  std::vector<std::string> env_text = env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    bool overridden = false;
    for (const std::string& o : env) overridden = overridden || o.starts_with(name);
    if (!overridden) env_text.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child: only async-signal-safe calls from here on, then exec.
    const int out_fd =
        given_out_fd >= 0 ? given_out_fd : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }

  CliRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.out = ReadAll(out_path);
  run.err = ReadAll(err_path);
  std::error_code ignored;
  fs::remove_all(capture, ignored);
  return run;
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

bool WrapperWorks(const std::vector<std::string>& wrapper, std::string* why) {
  // The tool's --help through the wrapper: it must run and say something.
  const CliRun run = RunTovaneCli({"--help"}, fs::temp_directory_path().string(), {"LC_ALL=C"}, wrapper);
  if (run.status == 0 && !run.out.empty()) return true;
  std::string words;
  for (const std::string& w : wrapper) words += (words.empty() ? "" : " ") + w;
  *why = "'" + words + "' does not work here (status " + std::to_string(run.status) + "): " + run.err;
  return false;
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
    if (tab != std::string::npos && line.compare(tab + 1, 6, "Total\t") == 0)
      totals[line.substr(0, tab)] = line.substr(tab + 7);
  }
  return totals;
}

}  // namespace tovane::test
