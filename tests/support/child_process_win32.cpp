#ifdef _WIN32

#include <windows.h>

#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovane::testing {

namespace {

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
      overridden = overridden || CompareStringOrdinal(entries[i].c_str(), static_cast<int>(name.size()),
                                                      name.c_str(), static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    if (!overridden) entries.push_back(entry);
  }
  if (own) FreeEnvironmentStringsW(own);
  std::wstring block;
  for (const std::wstring& e : entries) block += e + L'\0';
  return block + L'\0';
}

HANDLE InheritableFile(const std::filesystem::path& path) {
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  return CreateFileW(path.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

RunResult RunToEnd(ChildLaunch launch, Clock::duration limit) {
  RunResult result;
  if (launch.argv.empty()) {
    result.err = "no program given";
    return result;
  }
  const TempDir capture;
  launch.out_file = capture.path() / "out";
  launch.err_file = capture.path() / "err";
  std::wstring command = Quoted(Wide(launch.argv[0]), true);
  for (size_t i = 1; i < launch.argv.size(); ++i) command += L" " + Quoted(Wide(launch.argv[i]), false);
  if (!launch.command_tail.empty()) command += L" " + Wide(launch.command_tail);
  std::wstring environment = launch.env.empty() ? std::wstring() : EnvironmentBlock(launch.env);
  const std::wstring cwd = launch.cwd == "." ? std::wstring() : launch.cwd.wstring();

  const HANDLE out = InheritableFile(launch.out_file);
  const HANDLE err = InheritableFile(launch.err_file);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = err;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  // Under Wine a start now and then fails while another program is still
  // being set up; a second try a moment later is not what is under test.
  bool started = false;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 3 && !started && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE;
       ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             environment.empty() ? nullptr : environment.data(), cwd.empty() ? nullptr : cwd.c_str(),
                             &si, &pi) != 0;
    if (!started) start_error = GetLastError();
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!started) {
    result.err = "cannot start " + launch.argv[0] + ": error " + std::to_string(start_error);
    return result;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
  if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(ms)) == WAIT_TIMEOUT) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
    result.end.signal = 9;  // killed at the limit, as SIGKILL says on POSIX
  } else {
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    result.end.exit_status = static_cast<int>(code);
  }
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  result.out = ReadBytes(launch.out_file);
  result.err = ReadBytes(launch.err_file);
  return result;
}

}  // namespace tovane::testing

#endif  // _WIN32
