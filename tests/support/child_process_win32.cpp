#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovane::testing {

namespace {

// A killed child's end says signal 9 (SIGKILL) as it does on Linux; the exit
// code TerminateProcess leaves is the shell's for that signal.
constexpr int kKilledSignal = 9;
constexpr UINT kTerminatedCode = 128 + kKilledSignal;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// One argument as the C runtime's command-line parser reads it back: quoted
// when it holds a blank or a quote (or is empty), backslashes before a
// quote doubled.
std::wstring Quoted(const std::wstring& arg, bool always) {
  if (!always && !arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The test's environment with the given entries put in place of those of the
// same name (names compared without case, as Windows does), as the block
// CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::string>& overrides) {
  std::vector<std::wstring> entries;
  for (const std::string& o : overrides) entries.push_back(Wide(o));
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* e = own; e && *e; e += wcslen(e) + 1) {
    const std::wstring entry(e);
    const std::wstring name = entry.substr(0, entry.find(L'=', 1) + 1);
    bool overridden = false;
    for (size_t i = 0; i < overrides.size(); ++i)
      overridden =
          overridden || CompareStringOrdinal(entries[i].c_str(), static_cast<int>(name.size()), name.c_str(),
                                             static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    if (!overridden) entries.push_back(entry);
  }
  if (own) FreeEnvironmentStringsW(own);
  std::wstring block;
  for (const std::wstring& e : entries) block += e + L'\0';
  return block + L'\0';
}

HANDLE InheritableFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Closes the files made for the child once it has them (or could not start).
class OutputFiles {
 public:
  explicit OutputFiles(const ChildLaunch& launch) {
    if (!launch.out_file.empty()) out_ = Open(launch.out_file);
    if (!launch.err_file.empty()) err_ = Open(launch.err_file);
  }
  ~OutputFiles() {
    for (HANDLE h : {out_, err_})
      if (h != nullptr) CloseHandle(h);
  }
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  bool redirected() const { return out_ != nullptr || err_ != nullptr; }
  HANDLE out() const { return out_ ? out_ : GetStdHandle(STD_OUTPUT_HANDLE); }
  HANDLE err() const { return err_ ? err_ : GetStdHandle(STD_ERROR_HANDLE); }

 private:
  static HANDLE Open(const std::filesystem::path& path) {
    const HANDLE h = InheritableFile(path);
    if (h == INVALID_HANDLE_VALUE)
      throw std::runtime_error("cannot open " + path.string() + ": error " + std::to_string(GetLastError()));
    return h;
  }

  HANDLE out_ = nullptr;
  HANDLE err_ = nullptr;
};

}  // namespace

ChildProcess::ChildProcess(const ChildLaunch& launch) {
  if (launch.argv.empty()) throw std::invalid_argument("ChildProcess needs a program");
  std::wstring command = Quoted(Wide(launch.argv[0]), true);
  for (size_t i = 1; i < launch.argv.size(); ++i) command += L" " + Quoted(Wide(launch.argv[i]), false);
  if (!launch.command_tail.empty()) command += L" " + Wide(launch.command_tail);
  std::wstring environment = launch.env.empty() ? std::wstring() : EnvironmentBlock(launch.env);
  const std::wstring cwd = launch.cwd == "." ? std::wstring() : launch.cwd.wstring();

  const OutputFiles files(launch);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (files.redirected()) {
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdOutput = files.out();
    si.hStdError = files.err();
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (launch.hidden) {
    si.dwFlags |= STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    flags |= CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION pi{};
  // Under Wine a start now and then fails while another program is still
  // being set up; a second try a moment later is not what is under test.
  bool started = false;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, files.redirected() ? TRUE : FALSE,
                             flags, environment.empty() ? nullptr : environment.data(),
                             cwd.empty() ? nullptr : cwd.c_str(), &si, &pi) != 0;
    if (!started) start_error = GetLastError();
  }
  if (!started)
    throw std::runtime_error("cannot start " + launch.argv[0] + ": error " + std::to_string(start_error));
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  id_ = pi.dwProcessId;
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  Kill();
  CloseHandle(process_);
}

void ChildProcess::Kill() {
  if (Poll()) return;
  // TerminateProcess fails on a process that has just ended by itself: its
  // own end is then the one to report.
  const bool killed = TerminateProcess(process_, kTerminatedCode) != 0;
  WaitForSingleObject(process_, INFINITE);
  if (killed) {
    end_ = ChildEnd{.exit_status = -1, .signal = kKilledSignal};
  } else {
    Poll();
  }
}

std::optional<ChildEnd> ChildProcess::Poll() {
  if (!end_ && WaitForSingleObject(process_, 0) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    end_ = ChildEnd{.exit_status = static_cast<int>(code)};
  }
  return end_;
}

std::optional<ChildEnd> ChildProcess::WaitUntil(Clock::time_point deadline) {
  if (end_) return end_;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A wait of INFINITE milliseconds is a wait for ever: the longest finite
  // one is a millisecond less.
  WaitForSingleObject(process_, static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1)));
  return Poll();
}

}  // namespace tovane::testing

#endif  // _WIN32
