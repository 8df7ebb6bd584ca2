// demo.cmd from the Windows zip, run as a new user runs it: from the unpacked
// folder, on a PC with no printer and no share named like the printer
// controller. It must lay out the simulated printer, open the monitor with all
// three lamps green and the day's table in the grid, keep the printer working
// (the printer state panel follows it) and stop the simulator when the window
// is closed.
//
// scripts/package-windows runs it under Wine on Xvfb against the unpacked zip,
// named in TOVANE_DEMO_DIR; without that it skips. What the window shows is
// read through its controls (win32_view/view_messages.h) and compared with
// tovane.exe from the same folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "common/code_page.h"
#include "support/child_process.h"
#include "win32_view/view_messages.h"
#include "wide_text.h"

namespace tovane::win32_test {
namespace {

namespace fs = std::filesystem;
using namespace tovane::win32;
using namespace std::chrono_literals;

std::string TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return "<no answer>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      5000, &got);
  text.resize(got);
  return U(text);
}

LRESULT Ask(HWND hwnd, UINT msg) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
  return static_cast<LRESULT>(result);
}

template <class F>
bool WaitFor(F ok, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(200ms);
  }
  return ok();
}

// A console program's standard output with CR removed, or empty on failure.
std::string Output(const std::string& exe, const std::string& args) {
  const testing::RunResult run = testing::RunToEnd({.argv = {exe}, .env = {}, .command_tail = args});
  std::string clean;
  if (run.end.exit_status != 0) return clean;
  for (char c : run.out)
    if (c != '\r') clean += c;
  return clean;
}

// The tool's table as the grid shows it: the header row, then the rows.
std::string CliTable(const std::string& cli, const std::string& world) {
  const std::string out = Output(cli, "table --dir \"" + world + "\"");
  if (out.empty()) return "tovane table failed";
  std::string rows = "SRT\tSRV\tFORMAT\tcPRN\tcSRT\n";
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("TOTAL\t", 0) != 0) rows += line + "\n";
  return rows;
}

std::string CliStateValue(const std::string& cli, const std::string& world, const std::string& key) {
  std::istringstream in(Output(cli, "state --dir \"" + world + "\""));
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + "\t", 0) == 0) return line.substr(key.size() + 1);
  return "<no " + key + ">";
}

std::map<std::string, std::string> PathSection(const fs::path& ini) {
  std::map<std::string, std::string> keys;
  std::ifstream in(ini, std::ios::binary);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') section = line;
    const size_t eq = line.find('=');
    if (section == "[Path]" && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return keys;
}

TEST(DemoScript, OpensTheMonitorOnASimulatedPrinterWithNoShareAndStopsThePrinterWithIt) {
  const char* dir_env = std::getenv("TOVANE_DEMO_DIR");
  if (!dir_env || !*dir_env) {
    GTEST_SKIP() << "needs the unpacked zip named in TOVANE_DEMO_DIR and a display "
                    "(scripts/package-windows runs it under Wine on Xvfb)";
  }
  const std::string dir = dir_env;
  const std::string world = dir + "\\demo";
  const std::string cli = dir + "\\tovane.exe";
  // The point of the demo: no share of the simulated controller's name.
  ASSERT_EQ(GetFileAttributesW(L"\\\\MINILAB-PC\\QDWatch"), INVALID_FILE_ATTRIBUTES)
      << "\\\\MINILAB-PC\\QDWatch is reachable here, so a green state lamp would prove nothing";
  ASSERT_EQ(FindWindowW(kMainWindowClass, nullptr), nullptr) << "another monitor window is open";

  // As a double-click runs it: cmd.exe on the script, in its own folder.
  // cmd.exe takes what follows /c as typed, less its first and last quote.
  std::unique_ptr<testing::ChildProcess> demo;
  ASSERT_NO_THROW(demo = std::make_unique<testing::ChildProcess>(
                      testing::ChildLaunch{.argv = {"cmd.exe"},
                                           .cwd = fs::u8path(dir),
                                           .env = {},
                                           .command_tail = "/c \"\"" + dir + "\\demo.cmd\"\""}));
  HWND main = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (main = FindWindowW(kMainWindowClass, nullptr)) != nullptr; }, 60s))
      << "the monitor window did not appear";

  if (main) {
    // Config.ini as the simulator wrote it for Windows: the folders in
    // Windows spelling, no Linux key, the controller reached without a share.
    const auto paths = PathSection(fs::u8path(world) / "Config.ini");
    EXPECT_EQ(paths.count("NetworkRoot"), 0u);
    for (const char* key : {"Order", "Storage"}) {
      SCOPED_TRACE(key);
      ASSERT_EQ(paths.count(key), 1u);
      EXPECT_EQ(paths.at(key).find('/'), std::string::npos) << paths.at(key);
      EXPECT_EQ(paths.at(key).back(), '\\');
    }
    ASSERT_EQ(paths.count("MachineNetworkName"), 1u);
    EXPECT_EQ(paths.at("MachineNetworkName"), "?\\" + world + "\\net\\MINILAB-PC");

    for (int id : {kIdOrderLamp, kIdStorageLamp, kIdStateLamp}) {
      const HWND lamp = GetDlgItem(main, id);
      SCOPED_TRACE(TextOf(lamp));
      EXPECT_TRUE(WaitFor([&] { return Ask(lamp, kLmState) == 1; }, 30s)) << "state " << Ask(lamp, kLmState);
      EXPECT_EQ(static_cast<COLORREF>(Ask(lamp, kLmFill)), RGB(0, 255, 0));
    }
    // The printer keeps printing, so the table is compared as it is at the
    // same moment in the window and in the tool.
    const HWND grid = GetDlgItem(main, kIdOrdersGrid);
    std::string want;
    EXPECT_TRUE(WaitFor([&] { return TextOf(grid) == (want = CliTable(cli, world)); }, 30s));
    EXPECT_EQ(TextOf(grid), want);
    EXPECT_GT(Ask(grid, kGmRowCount), 10);

    // The printer state panel follows the printing: the remaining length
    // changes, and shows what the tool reads from the status file.
    const HWND length = GetDlgItem(main, kIdRemainLength);
    const std::string first = TextOf(length);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(WaitFor([&] { return TextOf(length) != first; }, 60s)) << "the panel stayed at " << first;
    EXPECT_TRUE(WaitFor([&] { return TextOf(length) == CliStateValue(cli, world, "length"); }, 20s))
        << TextOf(length) << " vs " << CliStateValue(cli, world, "length");

    PostMessageW(main, WM_CLOSE, 0, 0);
  }
  // Closing the window ends the script, which stops the simulator first.
  const std::optional<testing::ChildEnd> end = demo->WaitUntil(testing::Clock::now() + 60s);
  EXPECT_TRUE(end) << "demo.cmd did not end after the window closed";
  if (end) {
    EXPECT_EQ(end->exit_status, 0);
  }
  demo.reset();  // killed if it did not end
  // No simulator holds the world's run lock any more.
  const std::wstring lock = W(world) + L"\\.sim-tmp\\run.lock";
  HANDLE h = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE) << "the simulator still runs (error " << GetLastError() << ")";
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace
}  // namespace tovane::win32_test
