// The Windows monitor window end to end: the real tovane-monitor.exe on a
// printer's day laid out by tovane-sim.exe, driven with window messages from
// this separate process and read back through what the window shows (texts of
// its child controls, the grid's rows, its private messages; see
// win32_view/view_messages.h), checked against tovane.exe and tovane-sim.exe.
//
// It needs a display and the printer controller's share: scripts/cross-test
// runs it under Wine on Xvfb, with $WINEPREFIX/dosdevices/unc/MINILAB-PC
// linked to the world's net/MINILAB-PC, and names the world's folder in
// TOVANE_WINDOW_WORLD. Without that it skips.
//
// The tests share one running window (a Wine start costs seconds) and run in
// the order written: the last one closes the window and reads what it saved.
//
// What Wine on Xvfb cannot show, and so this does not test:
//  - a window moved between screens of different DPI: Wine on one X screen
//    never sends WM_DPICHANGED (a start at another setting is tested);
//  - a real log-off (Wine has no session to end; the test sends the two
//    messages Windows would send);
//  - the publisher link: ShellExecuteW needs a browser, which the test
//    machine does not have;
//  - tooltips shown, which appear only after the real mouse rests on a
//    control (what a tooltip holds is read back: ToolTipOf);
//  - the look of Windows itself: Wine draws the common controls and the
//    window frame in its own style, with its own Tahoma and the Liberation
//    fonts for Arial; without a window manager on Xvfb there is no caption.
//    At 9 and 11 pixels Liberation Sans Bold leaves the very pixels of the
//    regular face, so REFRESH and the date look regular under Wine although
//    they are drawn in Arial bold;
//  - a drag of the frame under a window manager: Wine gives the manager no
//    minimum size for a resizable window, so the X frame can be dragged below
//    the minimum that Windows keeps (sizes set through Windows are tested);
//  - closing the picker's calendar drop-down with Escape or a click elsewhere:
//    under Wine a bare date picker in a window of its own does neither
//    (Escape is ignored, DTM_CLOSEMONTHCAL does nothing), exactly as this
//    window's picker; Windows' own picker closes on both.
#include <gtest/gtest.h>
// windows.h first: the other system headers build on its types.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>
// clang-format on

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/calendar_date.h"
#include "common/code_page.h"
#include "controller/history_controller.h"
#include "design/window_placement.h"
#include "controller/settings_view.h"
#include "design/window_design.h"
#include "orders/order_folder.h"
#include "png_file.h"
#include "storage_viewer/bmp_file.h"
#include "storage_viewer/storage_tile.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "wide_text.h"
#include "win32_view/view_messages.h"

namespace tovane::win32_test {
namespace {

namespace fs = std::filesystem;
using namespace tovane::win32;
using namespace std::chrono_literals;

std::string Env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

std::string StripCr(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ProgramRun {
  DWORD exit_code = 1;
  std::string out;
};

// Runs a console program and collects its standard output; what it says on
// standard error goes to the test's own.
ProgramRun RunProgram(const std::string& exe, const std::string& args, const std::string& cwd = "") {
  const testing::RunResult r = testing::RunToEnd(
      {.argv = {exe}, .cwd = cwd.empty() ? fs::path(".") : fs::u8path(cwd), .env = {}, .command_tail = args});
  std::cerr << r.err;
  ProgramRun run;
  run.exit_code = static_cast<DWORD>(r.end.exit_status);
  run.out = StripCr(r.out);
  return run;
}

// A started program's end, if it comes within `limit`.
std::optional<testing::ChildEnd> EndWithin(testing::ChildProcess& child, std::chrono::milliseconds limit) {
  return child.WaitUntil(testing::Clock::now() + limit);
}

std::wstring Text(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
    return L"<no answer>";
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                      5000, &got);
  text.resize(got);
  return text;
}

std::string TextOf(HWND hwnd) { return U(Text(hwnd)); }

LRESULT Ask(HWND hwnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, wparam, lparam, SMTO_ABORTIFHUNG, 10000, &result);
  return static_cast<LRESULT>(result);
}

// Polls `ok` until it holds or `timeout` passes; the last answer.
template <class F>
bool WaitFor(F ok, std::chrono::milliseconds timeout = 30s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (ok()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return ok();
}

struct FindWindowOf {
  DWORD pid;
  const wchar_t* cls;
  std::vector<HWND> found;
};

std::vector<HWND> TopWindows(DWORD pid, const wchar_t* cls) {
  FindWindowOf find{pid, cls, {}};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* f = reinterpret_cast<FindWindowOf*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (owner == f->pid && lstrcmpW(name, f->cls) == 0 && IsWindowVisible(hwnd)) f->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

std::string Today() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  char text[16];
  snprintf(text, sizeof(text), "%04d-%02d-%02d", st.wYear, st.wMonth, st.wDay);
  return text;
}

// What the screen shows of a rectangle (screen coordinates), as 0x00RRGGBB
// pixels row by row.
struct Shot {
  RECT at{};
  std::vector<uint32_t> pixels;
  uint32_t Pixel(int x, int y) const {  // screen coordinates
    return pixels[static_cast<size_t>(y - at.top) * static_cast<size_t>(at.right - at.left) +
                  static_cast<size_t>(x - at.left)];
  }
};

Shot CaptureScreen(const RECT& r) {
  Shot shot;
  shot.at = r;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return shot;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const auto* p = static_cast<const uint32_t*>(bits);
  shot.pixels.assign(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
  for (uint32_t& px : shot.pixels) px &= 0x00FFFFFF;
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return shot;
}

// Writes a PNG of a rectangle of the screen.
bool CaptureRect(const RECT& r, const std::string& path) {
  const Shot shot = CaptureScreen(r);
  std::vector<uint8_t> bgr;
  bgr.reserve(shot.pixels.size() * 3);
  for (uint32_t px : shot.pixels) {
    bgr.push_back(static_cast<uint8_t>(px));
    bgr.push_back(static_cast<uint8_t>(px >> 8));
    bgr.push_back(static_cast<uint8_t>(px >> 16));
  }
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return false;
  const std::string png = EncodePng(bgr.data(), w, h, w * 3);
  std::ofstream out(fs::u8path(path), std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

// Writes a PNG of the window as the screen shows it.
bool CaptureWindow(HWND hwnd, const std::string& path) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return CaptureRect(r, path);
}

// Writes a shot as a PNG (to look at what a failed check saw).
void WriteShot(const Shot& shot, const std::string& path) {
  const int w = shot.at.right - shot.at.left, h = shot.at.bottom - shot.at.top;
  const int stride = ((w * 3) + 3) & ~3;
  std::vector<uint8_t> bgr(static_cast<size_t>(stride) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t px =
          shot.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      uint8_t* out = &bgr[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 3];
      out[0] = static_cast<uint8_t>(px), out[1] = static_cast<uint8_t>(px >> 8),
      out[2] = static_cast<uint8_t>(px >> 16);
    }
  }
  std::ofstream(fs::u8path(path), std::ios::binary) << EncodePng(bgr.data(), w, h, stride);
}

// The colour most pixels of `r` (screen coordinates) have.
uint32_t MostCommonColour(const Shot& shot, const RECT& r) {
  std::map<uint32_t, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++counts[shot.Pixel(x, y)];
  uint32_t best = 0;
  int most = -1;
  for (const auto& [colour, n] : counts) {
    if (n > most) best = colour, most = n;
  }
  return best;
}

// The client area of a window in screen coordinates.
RECT ScreenClientRect(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A COLORREF (0x00BBGGRR) as a captured pixel (0x00RRGGBB).
uint32_t AsPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Pixels of `r` (screen coordinates, inside the shot) that are `colour`.
int CountColour(const Shot& shot, const RECT& r, uint32_t colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += shot.Pixel(x, y) == colour;
  return n;
}

// INI keys by section, names as written.
std::map<std::string, std::map<std::string, std::string>> ReadIni(const fs::path& path) {
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::ifstream in(path, std::ios::binary);
  std::string section, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const size_t eq = line.find('='); eq != std::string::npos) {
      ini[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return ini;
}

class MonitorWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = Env("TOVANE_WINDOW_WORLD");
    if (world_.empty()) return;
    monitor_ = Env("TOVANE_MONITOR_EXE", TOVANE_MONITOR_EXE);
    sim_ = Env("TOVANE_SIM_EXE", TOVANE_SIM_EXE);
    cli_ = Env("TOVANE_CLI_EXE", TOVANE_CLI_EXE);
    const ProgramRun init = RunProgram(sim_, "init \"" + world_ + "\" --force --orders 16 --seed 11");
    if (init.exit_code != 0) {
      setup_error_ = "tovane-sim init failed: " + init.out;
      return;
    }
    // NetworkRoot is a Linux key: the Windows window must not write it, so
    // the world's Config.ini starts without it.
    const fs::path config = fs::u8path(world_) / "Config.ini";
    std::string text;
    {
      std::ifstream in(config, std::ios::binary);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("NetworkRoot=", 0) != 0) text += line + "\n";
    }
    std::ofstream(config, std::ios::binary) << text;

    setup_error_ = StartMonitor();
  }

  // Starts tovane-monitor.exe in the world's folder and finds its window; an
  // error text, or empty.
  static std::string StartMonitor() {
    try {
      process_ = std::make_unique<testing::ChildProcess>(
          testing::ChildLaunch{.argv = {monitor_}, .cwd = fs::u8path(world_), .env = {}});
    } catch (const std::exception& e) {
      return std::string("cannot start the monitor: ") + e.what();
    }
    WaitFor([] { return !TopWindows(process_->id(), kMainWindowClass).empty(); }, 30s);
    const auto found = TopWindows(process_->id(), kMainWindowClass);
    if (found.empty()) return "the monitor window did not appear";
    main_ = found.front();
    return "";
  }

  // Closes the window; a program that does not end then is killed.
  static void TearDownTestSuite() {
    if (process_ && !process_->Poll()) {
      PostMessageW(main_, WM_CLOSE, 0, 0);
      EndWithin(*process_, 15s);
    }
    process_.reset();
  }

  void SetUp() override {
    if (!world_.empty() && setup_error_.empty() && !IsWindow(main_)) {
      // The window was closed by the test before: a fresh one, once the
      // closed one has had its time to save and end.
      if (process_) EndWithin(*process_, 15s);
      process_.reset();
      setup_error_ = StartMonitor();
    }
    if (world_.empty()) {
      GTEST_SKIP() << "needs a display and the printer controller's share mapped to a simulated world: "
                      "scripts/cross-test runs it under Wine on Xvfb with TOVANE_WINDOW_WORLD set";
    }
    ASSERT_EQ(setup_error_, "");
    ASSERT_TRUE(IsWindow(main_)) << "the window is gone";
  }

  static HWND Control(int id) { return GetDlgItem(main_, id); }

  // The CLI's table as the grid's text: the header row, then its rows.
  static std::string CliTable(std::string* total = nullptr, const std::string& date = "") {
    const ProgramRun run =
        RunProgram(cli_, "table --dir \"" + world_ + "\"" + (date.empty() ? "" : " --date " + date));
    std::string rows = "SRT\tSRV\tFORMAT\tcPRN\tcSRT\n";
    for (const std::string& line : SplitLines(run.out)) {
      if (line.rfind("TOTAL\t", 0) == 0) {
        if (total) *total = line.substr(6);
      } else {
        rows += line + "\n";
      }
    }
    return run.exit_code == 0 ? rows : "tovane table failed: " + run.out;
  }

  // Waits until the grid shows what tovane.exe builds now.
  static void ExpectGridMatchesCli(const std::string& date = "") {
    std::string want;
    WaitFor([&] {
      want = CliTable(nullptr, date);
      return TextOf(Control(kIdOrdersGrid)) == want;
    });
    EXPECT_EQ(TextOf(Control(kIdOrdersGrid)), want);
  }

  static int RowY(int row) {
    const HWND grid = Control(kIdOrdersGrid);
    // Scrolled as the scroll bar does it, so that the row is the second shown.
    if (Ask(grid, kGmRowTop, static_cast<WPARAM>(row)) < 0)
      Ask(grid, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, std::max(1, row - 1)));
    const LRESULT top = Ask(grid, kGmRowTop, static_cast<WPARAM>(row));
    EXPECT_GE(top, 0) << "row " << row << " is not shown";
    return static_cast<int>(top) + 6;
  }

  static void ClickRow(int row, bool shift = false) {
    const HWND grid = Control(kIdOrdersGrid);
    const LPARAM at = MAKELPARAM(12, RowY(row));
    Ask(grid, WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), at);
    Ask(grid, WM_LBUTTONUP, shift ? MK_SHIFT : 0, at);
  }

  static std::vector<std::vector<std::string>> GridRows(int id) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : SplitLines(TextOf(Control(id)))) {
      std::vector<std::string> cells;
      std::string cell;
      std::istringstream in(line);
      while (std::getline(in, cell, '\t')) cells.push_back(cell);
      if (!line.empty() && line.back() == '\t') cells.emplace_back();
      rows.push_back(cells);
    }
    return rows;
  }

  // The first order row (a sort in column 0) whose row above is no splitter.
  static int PlainOrderRow() {
    const auto rows = GridRows(kIdOrdersGrid);
    for (size_t r = 2; r + 1 < rows.size(); ++r) {
      if (!rows[r].empty() && !rows[r][0].empty() &&
          std::isdigit(static_cast<unsigned char>(rows[r][0][0])) && rows[r - 1][0].rfind('*', 0) != 0)
        return static_cast<int>(r);
    }
    return -1;
  }

  static std::string OrderFolder(int row) {
    const auto rows = GridRows(kIdOrdersGrid);
    std::string date = Today();
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    char sort[8];
    snprintf(sort, sizeof(sort), "%04d", std::atoi(rows[static_cast<size_t>(row)][0].c_str()));
    const std::u8string path = (fs::u8path(world_) / "storage" / ("01" + date + sort)).u8string();
    return std::string(path.begin(), path.end());
  }

  static inline std::string world_, monitor_, sim_, cli_, setup_error_;
  static inline std::unique_ptr<testing::ChildProcess> process_;
  static inline HWND main_ = nullptr;
};

TEST_F(MonitorWindowTest, LampsTurnGreenAndTheTableIsTheOneTheToolBuilds) {
  for (int id : {kIdOrderLamp, kIdStorageLamp, kIdStateLamp}) {
    SCOPED_TRACE(TextOf(Control(id)));
    EXPECT_TRUE(WaitFor([&] { return Ask(Control(id), kLmState) == 1; }))
        << "state " << Ask(Control(id), kLmState);
    EXPECT_EQ(static_cast<COLORREF>(Ask(Control(id), kLmFill)), RGB(0, 255, 0));
  }
  ExpectGridMatchesCli();

  std::string total;
  CliTable(&total);
  EXPECT_EQ(TextOf(Control(kIdTotalCount)), total);
  const ProgramRun sim_total = RunProgram(sim_, "total \"" + world_ + "\"");
  ASSERT_EQ(sim_total.exit_code, 0u);
  EXPECT_EQ(std::stoll(TextOf(Control(kIdTotalCount))), std::stoll(sim_total.out));
}

TEST_F(MonitorWindowTest, ThePrinterStatePanelShowsWhatTheToolReadsFromTheShare) {
  const ProgramRun state = RunProgram(cli_, "state --dir \"" + world_ + "\"");
  ASSERT_EQ(state.exit_code, 0u) << state.out;
  std::map<std::string, std::string> want;
  for (const std::string& line : SplitLines(state.out)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) want[line.substr(0, tab)] = line.substr(tab + 1);
  }
  const std::pair<const char*, int> labels[] = {{"channel", kIdPaperChannel}, {"width", kIdWidthRoll},
                                                {"surface", kIdSurface},      {"emulsion", kIdEmulseNumber},
                                                {"length", kIdRemainLength},  {"est_channel", kIdChannelEst},
                                                {"est_master", kIdMasterEst}};
  for (const auto& [name, id] : labels) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(want.count(name));
    EXPECT_TRUE(WaitFor([&, n = name, i = id] { return TextOf(Control(i)) == want[n]; }, 10s));
    EXPECT_EQ(TextOf(Control(id)), want[name]);
  }
}

TEST_F(MonitorWindowTest, ASelectionGivesTheLabelsAndGroupTotalsTheToolComputes) {
  ExpectGridMatchesCli();
  // Row 5 first, then Shift and row 2: rows 2..5 selected, row 2 current.
  ClickRow(5);
  ClickRow(2, true);
  EXPECT_EQ(Ask(Control(kIdOrdersGrid), kGmCurrentRow), 2);
  EXPECT_EQ(Ask(Control(kIdOrdersGrid), kGmSelection), MAKELRESULT(2, 5));

  const ProgramRun group = RunProgram(cli_, "group --dir \"" + world_ + "\" --row 2 --to 5");
  ASSERT_EQ(group.exit_code, 0u) << group.out;
  std::map<std::string, std::string> want;
  std::string totals = "FORMAT\tcPRN\tcSRT\n";
  for (const std::string& line : SplitLines(group.out)) {
    const size_t tab = line.find('\t');
    if (line.rfind("totals\t", 0) == 0) {
      totals += line.substr(7) + "\n";
    } else {
      want[line.substr(0, tab)] = line.substr(tab + 1);
    }
  }
  if (totals == "FORMAT\tcPRN\tcSRT\n") totals += "\t\t\n";
  EXPECT_EQ(TextOf(Control(kIdSelectedSort)), want["sort"]);
  EXPECT_EQ(TextOf(Control(kIdSelectedCount)), want["count"]);
  EXPECT_EQ(IsWindowEnabled(Control(kIdCreateBreak)) != 0, want["split"] == "enabled");
  EXPECT_EQ(IsWindowEnabled(Control(kIdDeleteBreak)) != 0, want["del"] == "enabled");
  EXPECT_EQ(TextOf(Control(kIdSelectedSplitter)), want["group"]);
  EXPECT_EQ(TextOf(Control(kIdTotalsGrid)), totals);

  const std::string shot = Env("TOVANE_WINDOW_SCREENSHOT");
  if (!shot.empty()) {
    // For the README: the grid scrolled past SRT and SRV, so that the printed
    // column's colours show.
    const HWND grid = Control(kIdOrdersGrid);
    const WPARAM past_two = static_cast<WPARAM>(Ask(grid, kGmColumnWidth, 0) + Ask(grid, kGmColumnWidth, 1));
    Ask(grid, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, past_two));
    RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(CaptureWindow(main_, shot)) << shot;
    Ask(grid, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0));
  }
}

// The window's own colours (COLORREF) of the labels checked below.
constexpr COLORREF kFormColour = 0x00A6918C;
constexpr COLORREF kGroupLabelColour = 0x00004000;
constexpr COLORREF kTotalLabelColour = 0x00804000;
constexpr COLORREF kOlive = 0x00008080;
constexpr COLORREF kMaroon = 0x00000080;

// What the screen shows of the window after `what` must be what the window
// draws when all of it is painted anew: a control moved or resized by the
// layout must not keep pixels from before (a piece of another control, a
// blank face). The name box is left out, for its blinking caret.
void ExpectDrawnAsAFreshPaint(HWND main, const std::string& what) {
  SCOPED_TRACE(what);
  const auto settle = [main] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(300ms);
      Ask(main, WM_NULL);
    }
  };
  settle();
  const RECT client = ScreenClientRect(main);
  const Shot drawn = CaptureScreen(client);
  RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  settle();
  const Shot fresh = CaptureScreen(client);
  ASSERT_EQ(fresh.pixels.size(), drawn.pixels.size());
  ASSERT_FALSE(drawn.pixels.empty());

  std::vector<std::pair<int, RECT>> controls;
  for (int id : {kIdWidthRoll,    kIdSurface,      kIdOrderLamp,   kIdStorageLamp,      kIdStateLamp,
                 kIdLabel1,       kIdPaperChannel, kIdLabel2,      kIdEmulseNumber,     kIdLabel3,
                 kIdRemainLength, kIdLabel4,       kIdMasterEst,   kIdLabel7,           kIdChannelEst,
                 kIdDatePicker,   kIdRefresh,      kIdOrdersGrid,  kIdSelectedSplitter, kIdTotalsGrid,
                 kIdBreakName,    kIdCreateBreak,  kIdDeleteBreak, kIdTotalCount,       kIdUrl,
                 kIdSelectedSort, kIdSelectedCount}) {
    RECT r;
    GetWindowRect(GetDlgItem(main, id), &r);
    IntersectRect(&r, &r, &client);
    controls.emplace_back(id, r);
  }
  std::map<int, int> differing;  // control id (0: the window's own area) -> pixels
  for (int y = client.top; y < client.bottom; ++y) {
    for (int x = client.left; x < client.right; ++x) {
      if (drawn.Pixel(x, y) == fresh.Pixel(x, y)) continue;
      int owner = 0;
      const POINT p{x, y};
      for (const auto& [id, r] : controls)
        if (PtInRect(&r, p)) owner = id;
      if (owner != kIdBreakName) ++differing[owner];
    }
  }
  const std::string shots = Env("TOVANE_WINDOW_SCREENSHOT");
  if (!differing.empty() && !shots.empty()) {
    // Both pictures beside the screenshot, for whoever reads the failure.
    std::string name = what;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    WriteShot(drawn, shots + "." + name + ".drawn.png");
    WriteShot(fresh, shots + "." + name + ".fresh.png");
  }
  EXPECT_TRUE(differing.empty()) << [&] {
    std::string list = "pixels unlike a fresh paint, by control id (0: the window itself):";
    for (const auto& [id, n] : differing) list += " " + std::to_string(id) + ":" + std::to_string(n);
    return list;
  }();

  // And it is the window as designed: each label on its colour with its
  // white text, each button's face with its text on it.
  const auto area = [&](int id) {
    RECT r;
    GetWindowRect(GetDlgItem(main, id), &r);
    IntersectRect(&r, &r, &client);
    return r;
  };
  const auto size = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
  for (const auto& [id, colour] :
       std::vector<std::pair<int, COLORREF>>{{kIdSelectedSplitter, kGroupLabelColour},
                                             {kIdTotalCount, kTotalLabelColour},
                                             {kIdSelectedSort, kOlive},
                                             {kIdSelectedCount, kMaroon},
                                             {kIdUrl, kFormColour}}) {
    SCOPED_TRACE("label " + std::to_string(id));
    const RECT r = area(id);
    EXPECT_EQ(MostCommonColour(drawn, r), AsPixel(colour));
    EXPECT_GT(CountColour(drawn, r, AsPixel(RGB(255, 255, 255))), 0) << "no text drawn";
  }
  for (int id : {kIdCreateBreak, kIdDeleteBreak, kIdRefresh}) {
    SCOPED_TRACE("button " + std::to_string(id));
    RECT r = area(id);
    InflateRect(&r, -3, -3);  // the face inside the button's frame
    const int face = CountColour(drawn, r, MostCommonColour(drawn, r));
    EXPECT_GT(face, size(r) / 2) << "no plain face";
    EXPECT_GT(size(r) - face, 10) << "a blank face: no text";
  }
}

TEST_F(MonitorWindowTest, EnlargedTheWindowIsDrawnWhole) {
  ExpectGridMatchesCli();
  ClickRow(PlainOrderRow());  // labels and group totals of a selection
  RECT before;
  GetWindowRect(main_, &before);
  ExpectDrawnAsAFreshPaint(main_, "at the start");

  // Enlarged as a drag of the frame's corner ends.
  SetWindowPos(main_, nullptr, before.left, before.top, 297, 834, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT now;
  GetWindowRect(main_, &now);
  EXPECT_EQ(now.right - now.left, 297);
  ExpectDrawnAsAFreshPaint(main_, "enlarged to 297x834");
  // In steps, as a drag goes.
  for (int step = 1; step <= 4; ++step)
    SetWindowPos(main_, nullptr, before.left, before.top, 297 + 20 * step, 834 + 10 * step,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectDrawnAsAFreshPaint(main_, "enlarged in steps");

  SetWindowPos(main_, nullptr, before.left, before.top, before.right - before.left,
               before.bottom - before.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectDrawnAsAFreshPaint(main_, "back to its size");
}

TEST_F(MonitorWindowTest, TheWindowIsNeverSmallerThanItsMinimumSize) {
  // However it is sized (here as the window manager applies a drag), the
  // outer size stays at least 220x200 at 96 dpi.
  RECT before;
  GetWindowRect(main_, &before);
  for (const SIZE asked : {SIZE{66, 120}, SIZE{150, 60}, SIZE{219, 199}}) {
    SCOPED_TRACE(std::to_string(asked.cx) + "x" + std::to_string(asked.cy));
    SetWindowPos(main_, nullptr, before.left, before.top, asked.cx, asked.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT now;
    GetWindowRect(main_, &now);
    EXPECT_EQ(now.right - now.left, std::max<LONG>(asked.cx, 220));
    EXPECT_EQ(now.bottom - now.top, std::max<LONG>(asked.cy, 200));
  }
  SetWindowPos(main_, nullptr, before.left, before.top, before.right - before.left,
               before.bottom - before.top, SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectDrawnAsAFreshPaint(main_, "back from its minimum size");
}

TEST_F(MonitorWindowTest, TheTotalsGridShowsNoSelectionUntilTheOperatorPicksARow) {
  ExpectGridMatchesCli();
  ClickRow(PlainOrderRow());
  const HWND totals = Control(kIdTotalsGrid);
  ASSERT_TRUE(
      WaitFor([&] { return Ask(totals, kGmRowCount) >= 2 && !GridRows(kIdTotalsGrid)[1][0].empty(); }));
  const auto highlighted = [&] {
    std::this_thread::sleep_for(500ms);
    Ask(main_, WM_NULL);
    const RECT r = ScreenClientRect(totals);
    return CountColour(CaptureScreen(r), r, AsPixel(GetSysColor(COLOR_HIGHLIGHT)));
  };
  EXPECT_EQ(Ask(totals, kGmSelection), 0);
  EXPECT_EQ(highlighted(), 0) << "a row shown selected";

  const LRESULT top = Ask(totals, kGmRowTop, 1);
  ASSERT_GE(top, 0);
  Ask(totals, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, top + 6));
  Ask(totals, WM_LBUTTONUP, 0, MAKELPARAM(12, top + 6));
  EXPECT_EQ(Ask(totals, kGmSelection), MAKELRESULT(1, 1));
  EXPECT_GT(highlighted(), 0) << "the picked row is not shown selected";
}

TEST_F(MonitorWindowTest, TheGridsHeadersAreCentred) {
  ExpectGridMatchesCli();
  std::this_thread::sleep_for(300ms);
  for (int id : {kIdOrdersGrid, kIdTotalsGrid}) {
    const HWND grid = Control(id);
    Ask(grid, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0));
    Ask(main_, WM_NULL);
    std::this_thread::sleep_for(300ms);
    const RECT client = ScreenClientRect(grid);
    const Shot shot = CaptureScreen(client);
    const auto header = GridRows(id)[0];
    int left = client.left;
    for (size_t c = 0; c < header.size(); ++c) {
      const int width = static_cast<int>(Ask(grid, kGmColumnWidth, c));
      const RECT cell{left, client.top, left + width, client.top + 17};
      left += width;
      if (cell.right > client.right || header[c].empty()) continue;
      SCOPED_TRACE(std::to_string(id) + " " + header[c]);
      // The text's black pixels, inside the cell's raised edges.
      int first = cell.right, last = cell.left - 1;
      for (int y = cell.top + 2; y < cell.bottom - 2; ++y) {
        for (int x = cell.left + 1; x < cell.right - 2; ++x) {
          if (shot.Pixel(x, y) != AsPixel(GetSysColor(COLOR_BTNTEXT))) continue;
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
      ASSERT_LE(first, last) << "no text in the header cell";
      const int before = first - cell.left, after = cell.right - 1 - last;
      EXPECT_LE(std::abs(before - after), 3) << "space before the text " << before << ", after " << after;
    }
  }
}

// Pixels ("ink") of `r` in a shot clearly darker than its face (the colour
// most of them have): the text's, black or greyed.
int Ink(const Shot& shot, const RECT& r) {
  const auto brightness = [](uint32_t p) {
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
  };
  const int face = brightness(MostCommonColour(shot, r));
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += brightness(shot.Pixel(x, y)) < face - 3 * 0x30;
  return n;
}

// The ink `text` leaves in `font`, as Wine draws it in this process (the
// same fonts and rasteriser as the window's).
int InkOfText(const std::wstring& text, const LOGFONTW& lf) {
  HFONT font = CreateFontIndirectW(&lf);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = 400;
  bi.bmiHeader.biHeight = -80;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_bitmap = SelectObject(mem, dib);
  HGDIOBJ old_font = SelectObject(mem, font);
  RECT all{0, 0, 400, 80};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  TextOutW(mem, 4, 4, text.c_str(), static_cast<int>(text.size()));
  GdiFlush();
  Shot shot;
  shot.at = all;
  const auto* p = static_cast<const uint32_t*>(bits);
  shot.pixels.assign(p, p + 400 * 80);
  for (uint32_t& px : shot.pixels) px &= 0x00FFFFFF;
  SelectObject(mem, old_font);
  SelectObject(mem, old_bitmap);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  DeleteObject(font);
  return Ink(shot, all);
}

TEST_F(MonitorWindowTest, TheButtonsAndTheDateAreBold) {
  ExpectGridMatchesCli();
  // Each button enabled (a greyed text is drawn otherwise): DEL with a
  // splitter row selected, SPLIT with an order row.
  const auto rows = GridRows(kIdOrdersGrid);
  int splitter_row = -1;
  for (size_t r = 1; r < rows.size() && splitter_row < 0; ++r)
    if (!rows[r].empty() && rows[r][0].rfind('*', 0) == 0) splitter_row = static_cast<int>(r);
  ASSERT_GT(splitter_row, 0) << "the world has splitter rows";
  int told_apart = 0;
  for (int id : {kIdRefresh, kIdCreateBreak, kIdDeleteBreak, kIdDatePicker}) {
    SCOPED_TRACE(id);
    ClickRow(id == kIdDeleteBreak ? splitter_row : PlainOrderRow());
    if (id == kIdCreateBreak || id == kIdDeleteBreak) {
      ASSERT_TRUE(IsWindowEnabled(Control(id)));
    }
    RedrawWindow(main_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    std::this_thread::sleep_for(500ms);
    Ask(main_, WM_NULL);
    // The design's font of the control (another process cannot read the
    // control's own font object under Wine).
    const int pixels = id == kIdDatePicker ? 11 : id == kIdRefresh ? 9 : 8;
    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"Arial", LF_FACESIZE);

    // The control draws its text in it: as much ink on its face as that
    // text leaves in the bold font, not in the regular one. Wine draws
    // Arial with Liberation Sans, whose bold at 9 and 11 pixels (REFRESH, the
    // date) leaves the very pixels of the regular: there the two cannot be
    // told apart on the screen, and only SPLIT and DEL are checked.
    std::wstring text = Text(Control(id));
    if (id == kIdDatePicker) {
      SYSTEMTIME today;
      GetLocalTime(&today);
      wchar_t date[64] = {};
      GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &today, nullptr, date, 64);
      text = date;
    }
    LOGFONTW regular = lf;
    regular.lfWeight = FW_NORMAL;
    const int bold_ink = InkOfText(text, lf);
    const int regular_ink = InkOfText(text, regular);
    RECT r;
    GetWindowRect(Control(id), &r);
    if (id == kIdDatePicker) r.right -= GetSystemMetrics(SM_CXVSCROLL) + 2;  // not the drop-down button
    InflateRect(&r, -3, -3);                                                 // the face, not the frame
    const int ink = Ink(CaptureScreen(r), r);
    if (bold_ink > regular_ink + regular_ink / 10) {
      ++told_apart;
      EXPECT_LT(std::abs(ink - bold_ink), std::abs(ink - regular_ink))
          << "ink " << ink << ", bold text " << bold_ink << ", regular " << regular_ink;
    }
  }
  EXPECT_GE(told_apart, 2) << "SPLIT and DEL at least";
}

// Wine's X11 driver leaves a managed window's maximising to the window
// manager, and Xvfb has none: the X window would keep its size while Windows
// calls it maximised. For the monitor's next start, Wine places its windows
// itself, as a window manager would.
class UnmanagedByWine {
 public:
  UnmanagedByWine() {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\tovane-monitor.exe\\X11 Driver", 0,
                    nullptr, 0, KEY_SET_VALUE, nullptr, &key_, nullptr);
    RegSetValueExW(key_, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"N"), 2 * sizeof(wchar_t));
  }
  ~UnmanagedByWine() {
    RegDeleteValueW(key_, L"Managed");
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
};

TEST_F(MonitorWindowTest, MaximisedAndRestoredTheWindowIsDrawnWhole) {
  PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EndWithin(*process_, 20s));
  {
    UnmanagedByWine unmanaged;
    process_.reset();
    ASSERT_EQ(StartMonitor(), "");
  }
  ExpectGridMatchesCli();
  ClickRow(PlainOrderRow());
  RECT before;
  GetWindowRect(main_, &before);

  ShowWindow(main_, SW_MAXIMIZE);
  RECT now;
  GetWindowRect(main_, &now);
  EXPECT_GT(now.right - now.left, before.right - before.left);
  ExpectDrawnAsAFreshPaint(main_, "maximised");
  ShowWindow(main_, SW_RESTORE);
  GetWindowRect(main_, &now);
  EXPECT_EQ(now.right - now.left, before.right - before.left);
  ExpectDrawnAsAFreshPaint(main_, "restored");
  // The next test starts the window anew, as Wine manages it.
  PostMessageW(main_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(EndWithin(*process_, 20s));
}

TEST_F(MonitorWindowTest, SplitWritesBreakTxtAndDelRemovesIt) {
  ExpectGridMatchesCli();
  const int row = PlainOrderRow();
  ASSERT_GT(row, 0);
  const fs::path break_txt = fs::u8path(OrderFolder(row)) / "Break.txt";
  ASSERT_FALSE(fs::exists(break_txt));

  ClickRow(row);
  ASSERT_TRUE(IsWindowEnabled(Control(kIdCreateBreak)));
  SendMessageW(Control(kIdBreakName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Wine test"));
  Ask(Control(kIdCreateBreak), BM_CLICK);
  EXPECT_TRUE(WaitFor([&] { return fs::exists(break_txt); }, 5s));
  // The watchers see the new file and the next tick rebuilds: a splitter row
  // above the order, as the tool reads the folder now.
  EXPECT_TRUE(WaitFor([&] { return GridRows(kIdOrdersGrid)[static_cast<size_t>(row)][0] == "*Wine test"; }));
  ExpectGridMatchesCli();

  ClickRow(row);
  ASSERT_TRUE(IsWindowEnabled(Control(kIdDeleteBreak)));
  Ask(Control(kIdDeleteBreak), BM_CLICK);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(break_txt); }, 5s));
  EXPECT_TRUE(WaitFor([&] { return GridRows(kIdOrdersGrid)[static_cast<size_t>(row)][0] != "*Wine test"; }));
  ExpectGridMatchesCli();
}

TEST_F(MonitorWindowTest, EscapeEmptiesTheNameBox) {
  SendMessageW(Control(kIdBreakName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Evening"));
  Ask(Control(kIdBreakName), WM_CHAR, VK_ESCAPE, 1);
  EXPECT_EQ(TextOf(Control(kIdBreakName)), "");
}

TEST_F(MonitorWindowTest, ADoubleClickOpensTheStorageInfoWindowWithTheOrdersTiles) {
  ExpectGridMatchesCli();
  const int row = PlainOrderRow();
  ASSERT_GT(row, 0);
  const std::string folder = OrderFolder(row);
  const std::string sort = GridRows(kIdOrdersGrid)[static_cast<size_t>(row)][0];
  const LPARAM at = MAKELPARAM(12, RowY(row));
  Ask(Control(kIdOrdersGrid), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ASSERT_TRUE(WaitFor([&] { return TopWindows(process_->id(), kStorageInfoClass).size() == 1; }, 10s));
  const HWND info = TopWindows(process_->id(), kStorageInfoClass).front();
  EXPECT_EQ(TextOf(info), "Storage Info");
  const HWND tiles = GetDlgItem(info, kIdTilePanel);
  ASSERT_TRUE(WaitFor([&] { return Ask(tiles, kTmListing) == 0; }));

  // What the window must show: the order's images as the core reads them.
  const TOrder order(folder + "\\");
  std::string want;
  for (const TFileImage& image : order.FileImageList)
    want += TileTitleTop(image.Copies, AnsiToUtf8(image.PaperCollectionName)) + "\t" +
            AnsiToUtf8(image.RealFileName) + "\n";
  ASSERT_FALSE(order.FileImageList.empty());
  EXPECT_EQ(TextOf(tiles), want);
  EXPECT_EQ(Ask(tiles, kTmTileCount), static_cast<LRESULT>(order.FileImageList.size()));
  EXPECT_EQ(TextOf(GetDlgItem(info, kIdSort)), sort);
  const Bgr24Image thumb = MakeThumbnail(LoadBmpFile(order.FileImageList[0].ThumbFileName).View());
  EXPECT_EQ(Ask(tiles, kTmTileSize, 0), MAKELRESULT(thumb.width(), thumb.height()));

  // Two more at once; one closed while it lists. The others stay.
  Ask(Control(kIdOrdersGrid), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  Ask(Control(kIdOrdersGrid), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ASSERT_TRUE(WaitFor([&] { return TopWindows(process_->id(), kStorageInfoClass).size() == 3; }, 10s));
  // Each new one stepped past those open, none hiding another, every one
  // wholly on the screen's work area.
  std::vector<RECT> placed;
  for (HWND w : TopWindows(process_->id(), kStorageInfoClass)) {
    RECT r{};
    GetWindowRect(w, &r);
    MONITORINFO screen{};
    screen.cbSize = sizeof(screen);
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &screen);
    RECT on{};
    IntersectRect(&on, &r, &screen.rcWork);
    EXPECT_TRUE(EqualRect(&on, &r));
    for (const RECT& other : placed) EXPECT_FALSE(other.left == r.left && other.top == r.top);
    placed.push_back(r);
  }
  const HWND closing = TopWindows(process_->id(), kStorageInfoClass).front();
  Ask(closing, WM_CLOSE);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(closing); }, 5s));
  EXPECT_EQ(TopWindows(process_->id(), kStorageInfoClass).size(), 2u);
  for (HWND w : TopWindows(process_->id(), kStorageInfoClass)) {
    EXPECT_TRUE(WaitFor([&] { return Ask(GetDlgItem(w, kIdTilePanel), kTmListing) == 0; }));
    EXPECT_EQ(TextOf(GetDlgItem(w, kIdTilePanel)), want);
    Ask(w, WM_CLOSE);
  }
  EXPECT_TRUE(WaitFor([&] { return TopWindows(process_->id(), kStorageInfoClass).empty(); }, 5s));
}

// Sets the picker's day through the real control message: DTM_SETSYSTEMTIME
// points to a SYSTEMTIME, which must live in the window's own process.
void SetPickerDay(HANDLE process, HWND picker, const SYSTEMTIME& day) {
  void* remote =
      VirtualAllocEx(process, nullptr, sizeof(SYSTEMTIME), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(WriteProcessMemory(process, remote, &day, sizeof(day), nullptr));
  Ask(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(remote));
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
}

TEST_F(MonitorWindowTest, PickingAnotherDayShowsItsTableAndPickingTodayBringsTheDayBack) {
  ExpectGridMatchesCli();
  const HWND picker = Control(kIdDatePicker);
  SYSTEMTIME today;
  GetLocalTime(&today);
  // A day that has no print log and no orders: 1 January 2001.
  SYSTEMTIME other{};
  other.wYear = 2001;
  other.wMonth = 1;
  other.wDay = 1;
  SetPickerDay(process_->native_handle(), picker, other);
  Ask(picker, WM_KEYDOWN, VK_RETURN, 1);  // Enter commits the picked day
  ExpectGridMatchesCli("2001-01-01");
  EXPECT_EQ(Ask(Control(kIdOrdersGrid), kGmRowCount), 2);
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(picker) != 0; }, 10s));

  SetPickerDay(process_->native_handle(), picker, today);
  Ask(picker, WM_KEYDOWN, VK_RETURN, 1);
  ExpectGridMatchesCli();
}

// A history window's chart as its text: per bar its label and its total
// ("-", read as -1: nothing known of it, a day after today).
std::vector<std::pair<std::string, int64_t>> ChartBars(HWND chart) {
  std::vector<std::pair<std::string, int64_t>> bars;
  for (const std::string& line : SplitLines(TextOf(chart))) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    const std::string total = line.substr(tab + 1);
    bars.emplace_back(line.substr(0, tab), total == "-" ? -1 : std::stoll(total));
  }
  return bars;
}

// Whether every bar's label starts with `prefix` (a month, "2026-12", or a
// year's weeks, "2026-W"), and there are bars.
bool AllBarsStartWith(const std::vector<std::pair<std::string, int64_t>>& bars, const std::string& prefix) {
  return !bars.empty() && std::all_of(bars.begin(), bars.end(),
                                      [&](const auto& bar) { return bar.first.rfind(prefix, 0) == 0; });
}

int64_t SumOfBars(const std::vector<std::pair<std::string, int64_t>>& bars) {
  int64_t sum = 0;
  for (const auto& bar : bars) sum += std::max<int64_t>(0, bar.second);
  return sum;
}

// The visible windows of `cls` that `owner` owns.
std::vector<HWND> OwnedWindows(HWND owner, const wchar_t* cls) {
  DWORD pid = 0;
  GetWindowThreadProcessId(owner, &pid);
  std::vector<HWND> owned;
  for (HWND w : TopWindows(pid, cls))
    if (GetWindow(w, GW_OWNER) == owner) owned.push_back(w);
  return owned;
}

// What the system's save dialog owned by `owner` showed in its file name
// field before `path` was typed there and Save pressed; "" when no dialog
// came. Runs on a thread of its own while the window's thread is inside the
// dialog.
std::string SaveThroughTheDialog(HWND owner, const std::string& path, std::string& title) {
  HWND dialog = nullptr;
  if (!WaitFor(
          [&] {
            const auto found = OwnedWindows(owner, L"#32770");
            dialog = found.empty() ? nullptr : found.front();
            return dialog != nullptr;
          },
          20s))
    return "";
  title = TextOf(dialog);
  // The file name field: the explorer-style dialog's combo box (its edit
  // inside) or the older edit.
  HWND field = GetDlgItem(dialog, cmb13);
  if (field) {
    if (HWND edit = FindWindowExW(field, nullptr, L"Edit", nullptr)) field = edit;
  } else {
    field = GetDlgItem(dialog, edt1);
  }
  if (!field) {
    Ask(dialog, WM_COMMAND, IDCANCEL);
    return "";
  }
  const std::string shown = TextOf(field);
  const std::wstring wide = W(path);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  Ask(GetDlgItem(dialog, IDOK), BM_CLICK);
  return shown;
}

TEST_F(MonitorWindowTest, ADoubleClickOnTheTotalOpensTheHistoryOfTheMonth) {
  ExpectGridMatchesCli();
  const std::string total = TextOf(Control(kIdTotalCount));
  // A double click as the system delivers it to the label.
  const HWND label = Control(kIdTotalCount);
  const LPARAM at = MAKELPARAM(3, 3);
  Ask(label, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Ask(label, WM_LBUTTONUP, 0, at);
  Ask(label, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  Ask(label, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(WaitFor([&] { return OwnedWindows(main_, kHistoryClass).size() == 1; }, 10s));
  const HWND history = OwnedWindows(main_, kHistoryClass).front();
  EXPECT_EQ(TextOf(history), "History");
  const HWND chart = GetDlgItem(history, kIdChart);
  const HWND month = GetDlgItem(history, kIdMonth);
  // Beside its own main window, as a storage window opens.
  {
    RECT main{}, own{};
    GetWindowRect(main_, &main);
    GetWindowRect(history, &own);
    MONITORINFO screen{};
    screen.cbSize = sizeof(screen);
    GetMonitorInfoW(MonitorFromWindow(main_, MONITOR_DEFAULTTONEAREST), &screen);
    const RECT& wa = screen.rcWork;
    const PlacementRect want = PlaceBesideOwner(
        {main.left, main.top, main.right - main.left, main.bottom - main.top}, own.right - own.left,
        own.bottom - own.top, HistoryWindowDesign().min_size.width, HistoryWindowDesign().min_size.height,
        {wa.left, wa.top, wa.right - wa.left, wa.bottom - wa.top});
    EXPECT_EQ(own.left, want.left);
    EXPECT_EQ(own.top, want.top);
  }

  // The month of the day shown, one bar a day; the world's day has the
  // main window's total.
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string this_month = Today().substr(0, 7);
  EXPECT_EQ(TextOf(month), MonthCaption(now.wYear, now.wMonth));
  std::vector<std::pair<std::string, int64_t>> bars;
  ASSERT_TRUE(WaitFor([&] { return AllBarsStartWith(bars = ChartBars(chart), this_month); }))
      << TextOf(chart) << "\nstatus: " << TextOf(GetDlgItem(history, kIdHistoryStatus));
  EXPECT_EQ(bars.size(), static_cast<size_t>(DaysInMonth(now.wYear, now.wMonth)));
  const auto today =
      std::find_if(bars.begin(), bars.end(), [](const auto& bar) { return bar.first == Today(); });
  ASSERT_NE(today, bars.end());
  EXPECT_EQ(today->second, std::stoll(total)) << "the day's total as the main window shows it: " << total;
  // The days after today are not known yet: no figure, not 0.
  for (auto later = today + 1; later != bars.end(); ++later) EXPECT_EQ(later->second, -1) << later->first;
  const int64_t month_total = SumOfBars(bars);
  EXPECT_EQ(TextOf(GetDlgItem(history, kIdHistoryStatus)), "");
  // The per-format table ends with the month's total.
  const std::vector<std::string> formats = SplitLines(TextOf(GetDlgItem(history, kIdHistoryFormats)));
  ASSERT_GE(formats.size(), 3u);
  EXPECT_EQ(formats.front(), "FORMAT\tPrinted\tOrdered\tReprinted\tFrom");
  EXPECT_EQ(formats.back().substr(0, formats.back().find('\t', 6)), "Total\t" + std::to_string(month_total));

  // The day's bar is painted in the formats' colours: most of its stack is
  // neither the chart's white nor a grey of the axes, grid and texts.
  {
    const auto index = static_cast<WPARAM>(today - bars.begin());
    const LRESULT span = Ask(chart, kCmBarSpan, index), extent = Ask(chart, kCmBarExtent, index);
    RECT bar{LOWORD(span), LOWORD(extent), HIWORD(span), HIWORD(extent)};
    ASSERT_GT(bar.right - bar.left, 2);
    ASSERT_GT(bar.bottom - bar.top, 2);
    MapWindowPoints(chart, nullptr, reinterpret_cast<POINT*>(&bar), 2);
    InflateRect(&bar, -1, -1);
    RedrawWindow(history, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(500ms);
    Ask(history, WM_NULL);
    const Shot shot = CaptureScreen(bar);
    int coloured = 0;
    for (uint32_t px : shot.pixels) {
      const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
      coloured += std::max({r, g, b}) - std::min({r, g, b}) >= 40;
    }
    const int area = (bar.right - bar.left) * (bar.bottom - bar.top);
    EXPECT_GT(coloured, area * 2 / 3) << coloured << " of " << area << " pixels in a format's colour";
    if (const std::string shots = Env("TOVANE_WINDOW_SCREENSHOT"); !shots.empty()) {
      const std::string path = shots.substr(0, shots.find_last_of("\\/") + 1) + "history-window-windows.png";
      EXPECT_TRUE(CaptureRect(ScreenClientRect(history), path)) << path;
    }
  }

  // The month before: its name at once, then its chart.
  Ask(GetDlgItem(history, kIdPrevMonth), BM_CLICK);
  const int prev_year = now.wMonth == 1 ? now.wYear - 1 : now.wYear;
  const int prev_month = now.wMonth == 1 ? 12 : now.wMonth - 1;
  EXPECT_EQ(TextOf(month), MonthCaption(prev_year, prev_month));
  const std::string before = IsoTextOf(CalendarDate{prev_year, prev_month, 1}).substr(0, 7);
  EXPECT_TRUE(WaitFor([&] { return AllBarsStartWith(bars = ChartBars(chart), before); })) << TextOf(chart);
  EXPECT_EQ(bars.size(), static_cast<size_t>(DaysInMonth(prev_year, prev_month)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(history, kIdNextMonth)));

  // Back, and by weeks: fewer bars, the same copies.
  Ask(GetDlgItem(history, kIdNextMonth), BM_CLICK);
  EXPECT_EQ(TextOf(month), MonthCaption(now.wYear, now.wMonth));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(history, kIdNextMonth))) << "no month after this one yet";
  EXPECT_TRUE(WaitFor([&] { return AllBarsStartWith(bars = ChartBars(chart), this_month); }))
      << TextOf(chart);
  Ask(GetDlgItem(history, kIdByWeek), BM_CLICK);
  EXPECT_EQ(Ask(GetDlgItem(history, kIdByWeek), BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(Ask(GetDlgItem(history, kIdByDay), BM_GETCHECK), BST_UNCHECKED);
  // ISO weeks: "2026-W51" (early January's may be the year before's).
  const auto by_weeks = [&] {
    bars = ChartBars(chart);
    return !bars.empty() && std::all_of(bars.begin(), bars.end(), [](const auto& bar) {
      return bar.first.size() == 8 && bar.first.compare(4, 2, "-W") == 0;
    });
  };
  EXPECT_TRUE(WaitFor(by_weeks)) << TextOf(chart);
  EXPECT_GE(bars.size(), 4u);
  EXPECT_LE(bars.size(), 6u);
  EXPECT_EQ(SumOfBars(bars), month_total);

  // Save as CSV, through the system's dialog: the bytes the tool writes for
  // the month by weeks.
  std::string folder = world_;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::string path = folder + "\\history-by-week.csv";
  std::error_code ignored;
  fs::remove(fs::u8path(path), ignored);
  std::string shown, title;
  std::thread dialog([&] { shown = SaveThroughTheDialog(history, path, title); });
  DWORD_PTR result = 0;
  SendMessageTimeoutW(GetDlgItem(history, kIdSaveCsv), BM_CLICK, 0, 0, 0, 60000, &result);
  dialog.join();
  EXPECT_EQ(title, "Save as CSV");
  EXPECT_EQ(shown, "history-" + this_month + ".csv");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(fs::u8path(path)); }, 10s));
  EXPECT_EQ(TextOf(GetDlgItem(history, kIdHistoryStatus)), "Saved to " + path);
  std::ifstream in(fs::u8path(path), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const ProgramRun cli = RunProgram(cli_, "history --dir \"" + world_ + "\" --csv --by week");
  ASSERT_EQ(cli.exit_code, 0u) << cli.out;
  std::string want;
  for (char c : cli.out) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(bytes, want);

  // The printer goes on with the day: once the main window has rebuilt it,
  // the chart shows its new total.
  const int64_t day_before = std::stoll(total);
  int64_t day_after = day_before;
  for (int step = 0; step < 20 && day_after == day_before; ++step) {
    ASSERT_EQ(RunProgram(sim_, "run \"" + world_ + "\" --steps 1 --interval-ms 0").exit_code, 0u);
    const ProgramRun now_total = RunProgram(sim_, "total \"" + world_ + "\"");
    ASSERT_EQ(now_total.exit_code, 0u) << now_total.out;
    day_after = std::stoll(now_total.out);
  }
  ASSERT_NE(day_after, day_before) << "the simulator printed nothing in 20 steps";
  EXPECT_TRUE(WaitFor([&] { return std::stoll(TextOf(Control(kIdTotalCount))) == day_after; }))
      << TextOf(Control(kIdTotalCount));
  EXPECT_TRUE(WaitFor([&] { return by_weeks() && SumOfBars(bars) == month_total - day_before + day_after; }))
      << TextOf(chart);

  // A larger window: the chart laid out again across its new width.
  const HWND last = GetDlgItem(history, kIdChart);
  const auto last_right = [&] {
    const LRESULT n = Ask(last, kCmBarCount);
    return n > 0 ? static_cast<int>(HIWORD(Ask(last, kCmBarSpan, static_cast<WPARAM>(n - 1)))) : 0;
  };
  const int right_before = last_right();
  RECT outer;
  GetWindowRect(history, &outer);
  SetWindowPos(history, nullptr, 0, 0, outer.right - outer.left + 200, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  EXPECT_TRUE(WaitFor([&] { return last_right() >= right_before + 150; }, 10s))
      << "the last bar ends at " << last_right() << ", before at " << right_before;
  // And never smaller than designed (600x420 at 96 dpi), where "Save as
  // CSV…" keeps clear of the switch.
  SetWindowPos(history, nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  GetWindowRect(history, &outer);
  EXPECT_EQ(outer.right - outer.left, 600);
  EXPECT_EQ(outer.bottom - outer.top, 420);
  RECT save{};
  GetWindowRect(GetDlgItem(history, kIdSaveCsv), &save);
  for (const int id : {kIdByDay, kIdByWeek, kIdByMonth}) {
    RECT radio{}, both{};
    GetWindowRect(GetDlgItem(history, id), &radio);
    EXPECT_FALSE(IntersectRect(&both, &save, &radio)) << "Save as CSV covers the switch's choice " << id;
  }

  Ask(history, WM_CLOSE);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(history); }, 5s));
}

TEST_F(MonitorWindowTest, HistoryInTheSystemMenuOpensOneWindowThatGoesWithTheMainWindow) {
  const auto open_from_menu = [&] {
    PostMessageW(main_, WM_SYSCOMMAND, kIdMenuFirst + 16 * static_cast<int>(MainMenuCommand::kHistory), 0);
  };
  open_from_menu();
  ASSERT_TRUE(WaitFor([&] { return OwnedWindows(main_, kHistoryClass).size() == 1; }, 10s));
  const HWND history = OwnedWindows(main_, kHistoryClass).front();
  ASSERT_TRUE(WaitFor([&] { return !ChartBars(GetDlgItem(history, kIdChart)).empty(); }));
  // Asked again: the same window, not a second one.
  open_from_menu();
  Ask(main_, WM_NULL);
  EXPECT_EQ(OwnedWindows(main_, kHistoryClass), std::vector<HWND>{history});

  // The main window closed with the history open: both go, and the program
  // ends as a close ends it.
  PostMessageW(main_, WM_CLOSE, 0, 0);
  const auto end = EndWithin(*process_, 20s);
  ASSERT_TRUE(end) << "the program did not end";
  EXPECT_EQ(end->exit_status, 0);
  EXPECT_FALSE(IsWindow(history));
}

// Rows do not move under the pointer while the printer works: scrolled up
// to an order, the operator keeps it where he aimed as new orders come in;
// with the end of the day in view, the view follows the new orders.
TEST_F(MonitorWindowTest, RowsStayUnderThePointerWhileThePrinterWorks) {
  ExpectGridMatchesCli();
  const HWND grid = Control(kIdOrdersGrid);
  RECT was{};
  GetWindowRect(main_, &was);
  // Short enough for the day's rows to need the scroll bar.
  SetWindowPos(main_, nullptr, 0, 0, was.right - was.left, 560, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const LRESULT rows = Ask(grid, kGmRowCount);
  Ask(grid, WM_VSCROLL, MAKEWPARAM(SB_TOP, 0));
  ASSERT_EQ(Ask(grid, kGmTopRow), 1);
  ASSERT_LT(Ask(grid, kGmRowTop, static_cast<WPARAM>(rows - 1)), 0) << "the whole day fits: nothing to scroll";

  // A new order of the day, as the printer's software files one.
  // The day's last order (a row with a sort) is the one copied.
  int last = static_cast<int>(rows) - 2;
  const auto cells = GridRows(kIdOrdersGrid);
  while (last > 1 && (cells[static_cast<size_t>(last)].empty() ||
                      !std::isdigit(static_cast<unsigned char>(cells[static_cast<size_t>(last)][0][0]))))
    --last;
  const fs::path source = fs::u8path(OrderFolder(last));
  std::vector<fs::path> added;
  const auto add_order = [&](int sort) {
    char tail[8];
    snprintf(tail, sizeof(tail), "%04d", sort);
    const std::string name = source.filename().string().substr(0, 10) + tail;
    const fs::path folder = source.parent_path() / name;
    fs::copy(source, folder, fs::copy_options::recursive);
    fs::rename(folder / (source.filename().string() + ".ord"), folder / (name + ".ord"));
    added.push_back(folder);
  };
  struct Case {
    const char* what;
    int sort;
    bool at_end;  // the end of the day in view when it comes
  };
  for (const Case& c : {Case{"scrolled up", 9001, false}, Case{"following the end", 9002, true}}) {
    SCOPED_TRACE(c.what);
    if (c.at_end) Ask(grid, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0));
    const LRESULT top = Ask(grid, kGmTopRow);
    const LRESULT before = Ask(grid, kGmRowCount);
    add_order(c.sort);
    ASSERT_TRUE(WaitFor([&] { return Ask(grid, kGmRowCount) > before; }));
    const LRESULT now = Ask(grid, kGmRowCount);
    if (c.at_end) {
      EXPECT_GT(Ask(grid, kGmTopRow), top);
      EXPECT_GE(Ask(grid, kGmRowTop, static_cast<WPARAM>(now - 1)), 0) << "the new end is in view";
    } else {
      EXPECT_EQ(Ask(grid, kGmTopRow), top);
    }
  }
  // Taken away again; a removed folder is no change the watchers report, so
  // REFRESH shows the day as it is.
  for (const fs::path& folder : added) fs::remove_all(folder);
  Ask(Control(kIdRefresh), BM_CLICK);
  SetWindowPos(main_, nullptr, 0, 0, was.right - was.left, was.bottom - was.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ExpectGridMatchesCli();
}

// Tab leaves the orders grid for the controls after it, as in a dialog; the
// grid keeps its current row.
TEST_F(MonitorWindowTest, TabLeavesTheGridForTheSplitterControls) {
  ExpectGridMatchesCli();
  const int row = PlainOrderRow();
  ASSERT_GT(row, 0);
  ClickRow(row);  // the grid takes the focus from the click
  const HWND grid = Control(kIdOrdersGrid);
  const DWORD thread = GetWindowThreadProcessId(main_, nullptr);
  const auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
  };
  ASSERT_TRUE(WaitFor([&] { return focus() == grid; }, 5s));
  std::vector<HWND> reached;
  for (int tab = 0; tab < 5; ++tab) {
    const HWND from = focus();
    // As the system posts the key to the control with the focus.
    PostMessageW(from, WM_KEYDOWN, VK_TAB, 0x000F0001);
    PostMessageW(from, WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC00F0001));
    WaitFor([&] { return focus() != from; }, 2s);
    reached.push_back(focus());
    EXPECT_EQ(Ask(grid, kGmCurrentRow), row);
  }
  EXPECT_NE(reached.front(), grid);
  for (int id : {kIdBreakName, kIdCreateBreak}) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), Control(id)), reached.end()) << "control " << id;
  }
}

// A double click anywhere in the total counter's designed place opens the
// history, not only on the few pixels of a short total's text.
TEST_F(MonitorWindowTest, ADoubleClickInTheTotalsDesignedPlaceOpensTheHistory) {
  ExpectGridMatchesCli();
  RECT label{}, link{};
  GetWindowRect(Control(kIdTotalCount), &label);
  GetWindowRect(Control(kIdUrl), &link);
  MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&label), 2);
  MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&link), 2);
  const int x = label.right + 2;
  if (x >= link.left) GTEST_SKIP() << "the day's total fills the counter's place";
  const int y = (label.top + label.bottom) / 2;
  Ask(main_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, label.top - 6));  // above it: nothing
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(OwnedWindows(main_, kHistoryClass).empty());
  Ask(main_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  Ask(main_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Ask(main_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  Ask(main_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  ASSERT_TRUE(WaitFor([&] { return OwnedWindows(main_, kHistoryClass).size() == 1; }, 10s));
  const HWND history = OwnedWindows(main_, kHistoryClass).front();
  Ask(history, WM_CLOSE);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(history); }, 5s));
}

// Escape closes a storage info window, as it closes the history window.
TEST_F(MonitorWindowTest, EscapeClosesAStorageInfoWindow) {
  ExpectGridMatchesCli();
  const int row = PlainOrderRow();
  ASSERT_GT(row, 0);
  Ask(Control(kIdOrdersGrid), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(12, RowY(row)));
  ASSERT_TRUE(WaitFor([&] { return TopWindows(process_->id(), kStorageInfoClass).size() == 1; }, 10s));
  const HWND info = TopWindows(process_->id(), kStorageInfoClass).front();
  // As the system posts the key to the window with the focus.
  PostMessageW(info, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PostMessageW(info, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001));
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(info); }, 5s));
}

TEST_F(MonitorWindowTest, ClosingWritesTheReportAndConfigIniWithEveryKey) {
  ExpectGridMatchesCli();
  // A column made wider by dragging its header separator, and the group panel
  // made taller with the splitter bar: both come back in Config.ini.
  const HWND grid = Control(kIdOrdersGrid);
  const int edge = static_cast<int>(Ask(grid, kGmColumnWidth, 0) + Ask(grid, kGmColumnWidth, 1) +
                                    Ask(grid, kGmColumnWidth, 2)) -
                   1;
  Ask(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, 8));
  Ask(grid, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 20, 8));
  Ask(grid, WM_LBUTTONUP, 0, MAKELPARAM(edge + 20, 8));
  EXPECT_EQ(Ask(grid, kGmColumnWidth, 2), 145);

  RECT g;
  GetWindowRect(grid, &g);
  // The splitter bar, a control of its own, lies right below the grid; the
  // points are in its client coordinates when the button goes down.
  const HWND splitter = Control(kIdSplitterBar);
  RECT b;
  GetWindowRect(splitter, &b);
  ASSERT_EQ(b.top, g.bottom);
  Ask(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 4));
  Ask(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, static_cast<WORD>(4 - 40)));
  Ask(splitter, WM_LBUTTONUP, 0, MAKELPARAM(20, static_cast<WORD>(4 - 40)));
  RECT g2;
  GetWindowRect(grid, &g2);
  EXPECT_EQ(g2.bottom, g.bottom - 40);

  const std::string total = TextOf(Control(kIdTotalCount));
  RECT outer;
  GetWindowRect(main_, &outer);
  PostMessageW(main_, WM_CLOSE, 0, 0);
  const auto end = EndWithin(*process_, 20s);
  ASSERT_TRUE(end) << "the window did not end";
  EXPECT_EQ(end->exit_status, 0);

  const auto ini = ReadIni(fs::u8path(world_) / "Config.ini");
  const std::map<std::string, std::vector<std::string>> keys = {
      {"Window", {"Left", "Top", "Width", "Height", "Splitter"}},
      {"Path", {"Order", "Storage", "MachineNetworkName"}},
      {"ColWidth", {"Col0", "Col1", "Col2", "Col3", "Col4"}},
      {"TotalColWidth", {"Col0", "Col1", "Col2"}}};
  for (const auto& [section, names] : keys) {
    for (const std::string& name : names) {
      SCOPED_TRACE(section + "." + name);
      ASSERT_TRUE(ini.count(section) && ini.at(section).count(name));
    }
  }
  EXPECT_FALSE(ini.at("Path").count("NetworkRoot")) << "a Linux key, never written on Windows";
  EXPECT_EQ(ini.at("Window").at("Left"), std::to_string(outer.left));
  EXPECT_EQ(ini.at("Window").at("Top"), std::to_string(outer.top));
  EXPECT_EQ(ini.at("Window").at("Width"), std::to_string(outer.right - outer.left));
  EXPECT_EQ(ini.at("Window").at("Height"), std::to_string(outer.bottom - outer.top));
  EXPECT_EQ(ini.at("Window").at("Splitter"), "275");
  EXPECT_EQ(ini.at("Path").at("MachineNetworkName"), "MINILAB-PC");
  const std::map<std::string, std::string> widths = {
      {"Col0", "32"}, {"Col1", "76"}, {"Col2", "145"}, {"Col3", "39"}, {"Col4", "64"}};
  EXPECT_EQ(ini.at("ColWidth"), widths);
  const std::map<std::string, std::string> total_widths = {{"Col0", "100"}, {"Col1", "31"}, {"Col2", "33"}};
  EXPECT_EQ(ini.at("TotalColWidth"), total_widths);

  // The day's report, written at the close, holds the total the label showed.
  const auto report = ReadIni(fs::u8path(world_) / (Today() + ".QRNLog"));
  ASSERT_TRUE(report.count("Printed") && report.at("Printed").count("Total"));
  EXPECT_EQ(report.at("Printed").at("Total"), total);
  const ProgramRun sim_total = RunProgram(sim_, "total \"" + world_ + "\"");
  EXPECT_EQ(std::stoll(report.at("Printed").at("Total")), std::stoll(sim_total.out));
}

TEST_F(MonitorWindowTest, TheEndOfTheSessionClosesItAsAClose) {
  // Windows asks before it ends the session and then tells: the window saves
  // when asked, and closes as a close does when told.
  const fs::path config = fs::u8path(world_) / "Config.ini";
  fs::remove(config);
  EXPECT_EQ(Ask(main_, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(fs::exists(config)) << "saved when asked, before the session ends";
  EXPECT_TRUE(IsWindow(main_)) << "the window stays until told the session ends";
  PostMessageW(main_, WM_ENDSESSION, TRUE, 0);
  const auto end = EndWithin(*process_, 20s);
  ASSERT_TRUE(end) << "the window did not end";
  EXPECT_EQ(end->exit_status, 0);
  const auto ini = ReadIni(config);
  for (const char* section : {"Window", "Path", "ColWidth", "TotalColWidth"})
    EXPECT_TRUE(ini.count(section)) << section;
  EXPECT_EQ(ini.count("Window") ? ini.at("Window").size() : 0u, 5u);
}

// Windows' display scaling, as Wine takes it: the LogPixels value of the
// user's desktop settings, read by each program as it starts.
class DisplayScaling {
 public:
  explicit DisplayScaling(DWORD dpi) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                    KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key_, nullptr);
    DWORD size = sizeof(saved_);
    had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved_), &size) ==
           ERROR_SUCCESS;
    RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof(dpi));
  }
  ~DisplayScaling() {
    if (had_) {
      RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved_),
                     sizeof(saved_));
    } else {
      RegDeleteValueW(key_, L"LogPixels");
    }
    RegCloseKey(key_);
  }

 private:
  HKEY key_ = nullptr;
  DWORD saved_ = 0;
  bool had_ = false;
};

TEST_F(MonitorWindowTest, AtOneAndAHalfTimesTheDesignIsScaledAndConfigKeepsTheDesignsSizes) {
  // A window started while the desktop is set to 144 dpi.
  PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EndWithin(*process_, 20s));
  // Tall enough for the group panel at its scaled height and rows above it
  // (the height saved at 96 dpi is in screen pixels, as Windows places it).
  const fs::path config = fs::u8path(world_) / "Config.ini";
  std::string text;
  {
    std::ifstream in(config, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      text += (line.rfind("Height=", 0) == 0 ? std::string("Height=860\r") : line) + "\n";
  }
  std::ofstream(config, std::ios::binary) << text;
  auto before = ReadIni(config);
  {
    DisplayScaling scaling(144);
    process_.reset();
    ASSERT_EQ(StartMonitor(), "");
  }
  const HWND grid = Control(kIdOrdersGrid);
  EXPECT_TRUE(WaitFor([&] { return Ask(grid, kGmRowCount) > 2; }));
  const int top = static_cast<int>(Ask(grid, kGmTopRow));
  EXPECT_EQ(Ask(grid, kGmRowTop, top + 1) - Ask(grid, kGmRowTop, top), 24) << "rows of 16 at 96 dpi";
  EXPECT_EQ(Ask(grid, kGmRowTop, top), 26) << "the header row of 17 at 96 dpi";
  EXPECT_EQ(Ask(grid, kGmColumnWidth, 0), 48);
  RECT lamp;
  GetClientRect(Control(kIdOrderLamp), &lamp);
  EXPECT_EQ(lamp.right, 15);
  EXPECT_EQ(lamp.bottom, 14);
  RECT refresh;
  GetWindowRect(Control(kIdRefresh), &refresh);
  EXPECT_EQ(refresh.bottom - refresh.top, 33);

  PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(EndWithin(*process_, 20s));
  const auto ini = ReadIni(config);
  ASSERT_TRUE(ini.count("ColWidth"));
  EXPECT_EQ(ini.at("ColWidth"), before["ColWidth"]);
  EXPECT_EQ(ini.at("Window").at("Splitter"), before["Window"]["Splitter"]);
}

// Setting up from the window: a second tovane-monitor.exe started in an
// empty folder beside the world. Its first start asks for the settings; the
// simulated day's folders typed in, OK turns the lamps green and fills the
// table without a restart; a wrong folder's reason shows under its field and
// on its lamp; Cancel changes nothing; OK keeps the other sections.
class SettingsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    world_ = Env("TOVANE_WINDOW_WORLD");
    if (world_.empty()) return;
    const std::string sim = Env("TOVANE_SIM_EXE", TOVANE_SIM_EXE);
    // The day as the main window's tests left it, or a fresh one.
    if (!fs::exists(fs::u8path(world_) / "Config.ini")) {
      const ProgramRun init = RunProgram(sim, "init \"" + world_ + "\" --force --orders 16 --seed 11");
      if (init.exit_code != 0) setup_error_ = "tovane-sim init failed: " + init.out;
    }
    folder_ = world_ + "-first";
    std::error_code ignored;
    fs::remove_all(fs::u8path(folder_), ignored);
    fs::create_directories(fs::u8path(folder_));
    try {
      process_ = std::make_unique<testing::ChildProcess>(testing::ChildLaunch{
          .argv = {Env("TOVANE_MONITOR_EXE", TOVANE_MONITOR_EXE)}, .cwd = fs::u8path(folder_), .env = {}});
    } catch (const std::exception& e) {
      setup_error_ = std::string("cannot start the monitor: ") + e.what();
      return;
    }
    WaitFor([] { return !TopWindows(process_->id(), kMainWindowClass).empty(); }, 30s);
    const auto found = TopWindows(process_->id(), kMainWindowClass);
    if (found.empty()) setup_error_ = "the monitor window did not appear";
    if (!found.empty()) main_ = found.front();
  }
  static void TearDownTestSuite() {
    if (process_ && !process_->Poll()) {
      PostMessageW(main_, WM_CLOSE, 0, 0);
      EndWithin(*process_, 15s);
    }
    process_.reset();
  }
  void SetUp() override {
    if (world_.empty()) {
      GTEST_SKIP() << "needs a display and the printer controller's share mapped to a simulated world: "
                      "scripts/cross-test runs it under Wine on Xvfb with TOVANE_WINDOW_WORLD set";
    }
    ASSERT_EQ(setup_error_, "");
    ASSERT_TRUE(IsWindow(main_));
  }

  static HWND Settings() {
    const auto found = TopWindows(process_->id(), kSettingsClass);
    return found.empty() ? nullptr : found.front();
  }
  static HWND Field(SettingsPart part, SettingsField field) { return GetDlgItem(Settings(), SettingsFieldId(part, field)); }
  // The text of a field as typing leaves it: the edit reports the change.
  static void Type(SettingsField field, const std::string& text) {
    const std::wstring wide = W(text);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(Field(kIdFieldEdit, field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
  }
  static void Press(int id) { Ask(GetDlgItem(Settings(), id), BM_CLICK); }
  // Opens the settings as the system menu's command does.
  static void OpenFromTheSystemMenu() {
    PostMessageW(main_, WM_SYSCOMMAND, kIdMenuFirst + 16 * static_cast<int>(MainMenuCommand::kSettings), 0);
    ASSERT_TRUE(WaitFor([] { return Settings() != nullptr; }, 10s));
  }
  static std::string ConfigBytes() {
    std::ifstream in(fs::u8path(folder_) / "Config.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static inline std::string world_, folder_, setup_error_;
  static inline std::unique_ptr<testing::ChildProcess> process_;
  static inline HWND main_ = nullptr;
};

TEST_F(SettingsWindowTest, AFirstStartAsksAndOkWithTheSimulatedDayStartsWatching) {
  ASSERT_TRUE(WaitFor([] { return Settings() != nullptr; }, 15s)) << "the settings did not open by themselves";
  EXPECT_EQ(GetWindow(Settings(), GW_OWNER), main_);
  EXPECT_EQ(TextOf(Field(kIdFieldEdit, SettingsField::kStorage)), "D:\\Storage\\");
  const auto paths = ReadIni(fs::u8path(world_) / "Config.ini").at("Path");
  Type(SettingsField::kOrder, paths.at("Order"));
  Type(SettingsField::kStorage, paths.at("Storage"));
  Type(SettingsField::kMachineNetworkName, paths.at("MachineNetworkName"));
  for (SettingsField field : SettingsFields()) {
    EXPECT_TRUE(WaitFor([&] { return TextOf(Field(kIdFieldCheck, field)).find("is there") != std::string::npos; }, 20s))
        << SettingsKeyOf(field) << ": " << TextOf(Field(kIdFieldCheck, field));
  }
  if (const std::string shot = Env("TOVANE_WINDOW_SCREENSHOT"); !shot.empty()) {
    const std::string path = shot.substr(0, shot.find_last_of("\\/") + 1) + "settings-window-windows.png";
    RedrawWindow(Settings(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    std::this_thread::sleep_for(500ms);
    // The client area: without a window manager Wine draws no frame.
    EXPECT_TRUE(CaptureRect(ScreenClientRect(Settings()), path)) << path;
  }
  Press(kIdSettingsOk);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  const auto written = ReadIni(fs::u8path(folder_) / "Config.ini").at("Path");
  EXPECT_EQ(written.at("Storage"), paths.at("Storage"));
  EXPECT_EQ(written.at("Order"), paths.at("Order"));
  for (int id : {kIdOrderLamp, kIdStorageLamp, kIdStateLamp}) {
    EXPECT_TRUE(WaitFor([&] { return Ask(GetDlgItem(main_, id), kLmState) == 1; })) << "lamp " << id;
  }
  EXPECT_TRUE(WaitFor([] { return Ask(GetDlgItem(main_, kIdOrdersGrid), kGmRowCount) > 2; }))
      << TextOf(GetDlgItem(main_, kIdOrdersGrid));
  EXPECT_EQ(TextOf(GetDlgItem(main_, kIdStorageLamp)), "Storage: " + paths.at("Storage"));
}

TEST_F(SettingsWindowTest, AWrongFolderExplainsItselfUnderItsFieldAndOnItsLamp) {
  OpenFromTheSystemMenu();
  const std::string wrong = world_ + "\\no-storage\\";
  Type(SettingsField::kStorage, wrong);
  std::string reason;
  ASSERT_TRUE(WaitFor([&] {
    reason = TextOf(Field(kIdFieldCheck, SettingsField::kStorage));
    return reason.find("does not exist") != std::string::npos;
  })) << reason;
  EXPECT_EQ(reason, wrong + " does not exist: choose the folder where the printer keeps the order folders.");
  Press(kIdSettingsOk);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  const HWND lamp = GetDlgItem(main_, kIdStorageLamp);
  EXPECT_TRUE(WaitFor([&] { return TextOf(lamp) == "Storage: " + wrong + "\n" + reason; })) << TextOf(lamp);
  EXPECT_EQ(Ask(lamp, kLmState), 3);
  // A click on the red lamp opens the settings again, with the keyboard in
  // the lamp's own field.
  Ask(lamp, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  Ask(lamp, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(WaitFor([] { return Settings() != nullptr; }, 10s));
  GUITHREADINFO focus{};
  focus.cbSize = sizeof(focus);
  EXPECT_TRUE(WaitFor([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &focus) &&
           focus.hwndFocus == Field(kIdFieldEdit, SettingsField::kStorage);
  }, 5s));
  // Back to the day's folder for the tests that follow.
  Type(SettingsField::kStorage, ReadIni(fs::u8path(world_) / "Config.ini").at("Path").at("Storage"));
  Press(kIdSettingsOk);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  EXPECT_TRUE(WaitFor([&] { return Ask(lamp, kLmState) == 1; }));
}

// A check's sentence gets the lines it needs: the check grows and what is
// under it moves down; an emptied field says it is empty.
TEST_F(SettingsWindowTest, ALongCheckGetsItsLinesAndAnEmptyFieldSaysSo) {
  const std::string before = ConfigBytes();
  OpenFromTheSystemMenu();
  const std::string wrong = world_ + "\\a-folder-whose-name-runs-on-and-on\\past-the-width-of-the-field\\"
                                     "and-further-still-so-that-its-check-wraps\\";
  Type(SettingsField::kStorage, wrong);
  const HWND check = Field(kIdFieldCheck, SettingsField::kStorage);
  ASSERT_TRUE(WaitFor([&] { return TextOf(check).find("does not exist") != std::string::npos; })) << TextOf(check);
  RECT box{}, below{};
  GetWindowRect(check, &box);
  GetWindowRect(Field(kIdFieldLabel, SettingsField::kMachineNetworkName), &below);
  // Three lines of the 11-pixel font: 12 pixels a line under Wine, 13 on Windows.
  EXPECT_GE(box.bottom - box.top, 3 * 12) << "the check kept one line for a sentence of three";
  EXPECT_GE(below.top, box.bottom) << "the field under the check did not move down";
  RECT ok{}, client{};
  GetWindowRect(GetDlgItem(Settings(), kIdSettingsOk), &ok);
  GetClientRect(Settings(), &client);
  MapWindowPoints(Settings(), nullptr, reinterpret_cast<POINT*>(&client), 2);
  EXPECT_LE(ok.bottom, client.bottom) << "OK fell off the window";

  Type(SettingsField::kOrder, "");
  EXPECT_TRUE(WaitFor([&] { return TextOf(Field(kIdFieldCheck, SettingsField::kOrder)).rfind("No folder given", 0) == 0; }))
      << TextOf(Field(kIdFieldCheck, SettingsField::kOrder));
  Press(kIdSettingsCancel);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  EXPECT_EQ(ConfigBytes(), before);
}

TEST_F(SettingsWindowTest, CancelLeavesConfigIniByteForByte) {
  const std::string before = ConfigBytes();
  ASSERT_FALSE(before.empty());
  OpenFromTheSystemMenu();
  Type(SettingsField::kOrder, world_ + "\\elsewhere\\");
  Type(SettingsField::kMachineNetworkName, "OTHER-PC");
  Press(kIdSettingsCancel);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  EXPECT_EQ(ConfigBytes(), before);
  // The window watches what it watched.
  EXPECT_EQ(Ask(GetDlgItem(main_, kIdStateLamp), kLmState), 1);
}

TEST_F(SettingsWindowTest, OkKeepsEverySectionButPath) {
  // Sections as a shop's Config.ini holds them after some runs, and one the
  // program does not know.
  const std::string extra =
      "[Window]\r\nLeft=5\r\nTop=6\r\nWidth=320\r\nHeight=700\r\nSplitter=180\r\n[ColWidth]\r\nCol0=41\r\n"
      "Col1=70\r\nCol2=99\r\nCol3=30\r\nCol4=61\r\n[TotalColWidth]\r\nCol0=90\r\nCol1=31\r\nCol2=32\r\n"
      "[Counter]\r\nSerial=17\r\n";
  std::ofstream(fs::u8path(folder_) / "Config.ini", std::ios::binary | std::ios::app) << extra;
  const auto before = ReadIni(fs::u8path(folder_) / "Config.ini");
  OpenFromTheSystemMenu();
  Type(SettingsField::kMachineNetworkName, "\xC5\x81\xC3\xB3" "d\xC5\xBA");
  Press(kIdSettingsOk);
  EXPECT_NE(TextOf(GetDlgItem(Settings(), kIdRefusal)).find("cannot store"), std::string::npos);
  Type(SettingsField::kMachineNetworkName, before.at("Path").at("MachineNetworkName"));
  Press(kIdSettingsOk);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  const std::string after = ConfigBytes();
  EXPECT_NE(after.find(extra), std::string::npos) << after;
  EXPECT_EQ(ReadIni(fs::u8path(folder_) / "Config.ini"), before);
}

// The warnings' switch and thresholds: shown as in use, a threshold that is
// no whole number refused on OK, then set, written to Config.ini's
// [Attention] with nothing else changed. Last of the suite: the window
// warns no more afterwards.
TEST_F(SettingsWindowTest, TheWarningsAreSetInTheWindowAndWrittenToConfigIni) {
  OpenFromTheSystemMenu();
  const HWND box = GetDlgItem(Settings(), kIdAttentionSwitch);
  const HWND idle = GetDlgItem(Settings(), MinutesFieldId(MinutesField::kIdle));
  const HWND paper = GetDlgItem(Settings(), MinutesFieldId(MinutesField::kPaper));
  EXPECT_EQ(Ask(box, BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(TextOf(box), "Warn in the tray and on the desktop (Enabled)");
  EXPECT_EQ(TextOf(idle), "10");
  EXPECT_EQ(TextOf(paper), "15");
  // Under the last field's check, above OK.
  RECT check{}, at{}, ok{};
  GetWindowRect(Field(kIdFieldCheck, SettingsFields().back()), &check);
  GetWindowRect(box, &at);
  GetWindowRect(GetDlgItem(Settings(), kIdSettingsOk), &ok);
  EXPECT_GE(at.top, check.bottom);
  EXPECT_LT(at.bottom, ok.top);

  const auto type = [](HWND edit, const std::string& text) {
    const std::wstring wide = W(text);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
  };
  const auto before = ReadIni(fs::u8path(folder_) / "Config.ini");
  type(paper, "2000");
  Press(kIdSettingsOk);
  EXPECT_EQ(
      TextOf(GetDlgItem(Settings(), kIdRefusal)).rfind("PaperMinutes takes a whole number of minutes", 0), 0u)
      << TextOf(GetDlgItem(Settings(), kIdRefusal));
  EXPECT_EQ(ReadIni(fs::u8path(folder_) / "Config.ini"), before);

  type(idle, "25");
  type(paper, "40");
  Press(kIdAttentionSwitch);
  EXPECT_EQ(Ask(box, BM_GETCHECK), BST_UNCHECKED);
  Press(kIdSettingsOk);
  ASSERT_TRUE(WaitFor([] { return Settings() == nullptr; }, 10s));
  auto after = ReadIni(fs::u8path(folder_) / "Config.ini");
  ASSERT_TRUE(after.count("Attention"));
  EXPECT_EQ(after.at("Attention").at("Enabled"), "0");
  EXPECT_EQ(after.at("Attention").at("IdleMinutes"), "25");
  EXPECT_EQ(after.at("Attention").at("PaperMinutes"), "40");
  after.erase("Attention");
  auto others = before;
  others.erase("Attention");
  EXPECT_EQ(after, others);
}

// What a window's tooltips control holds for one of its controls, read from
// this process: the tool's description and a buffer for its text are placed
// in the window's process, where the control reads and fills them. Empty when
// no tooltips control of the window knows the control.
std::string ToolTipOf(HWND window, HWND control) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  std::vector<HWND> tips;
  struct Find {
    DWORD pid;
    HWND owner;
    std::vector<HWND>* found;
  } find{pid, window, &tips};
  EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        const auto* f = reinterpret_cast<const Find*>(data);
        DWORD of = 0;
        GetWindowThreadProcessId(hwnd, &of);
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (of == f->pid && lstrcmpW(name, TOOLTIPS_CLASSW) == 0 && GetWindow(hwnd, GW_OWNER) == f->owner)
          f->found->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&find));
  const HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return {};
  constexpr size_t kChars = 1024;  // the most a tooltips control copies out
  std::string text;
  for (const HWND tip : tips) {
    auto* remote =
        static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t),
                                          MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote) break;
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = window;
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof(ti));
    WriteProcessMemory(process, remote, &ti, sizeof(ti), nullptr);
    Ask(tip, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(remote));
    std::wstring buffer(kChars, L'\0');
    ReadProcessMemory(process, remote + sizeof(ti), buffer.data(), kChars * sizeof(wchar_t), nullptr);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    buffer.resize(wcsnlen(buffer.c_str(), kChars));
    if (!buffer.empty()) {
      text = U(buffer);
      break;
    }
  }
  CloseHandle(process);
  return text;
}

// The notification area: a window of its own on a world of its own (laid
// out without a share, \\?\DIR\net\HOST), whose rolls are short and whose
// thresholds are small through Config.ini; the simulator prints, is paused,
// and loses its controller's folder. The icon's hidden owner tells what the
// icon was asked to show (view_messages.h).
class TrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string world = Env("TOVANE_WINDOW_WORLD");
    if (world.empty()) GTEST_SKIP() << "needs a display: scripts/cross-test runs it under Wine on Xvfb";
    sim_ = Env("TOVANE_SIM_EXE", TOVANE_SIM_EXE);
    dir_ = world + "-tray";
    std::error_code ignored;
    fs::remove_all(fs::u8path(dir_), ignored);
    const ProgramRun init = RunProgram(sim_, "init \"" + dir_ + "\" --orders 16 --seed 5 --no-share");
    ASSERT_EQ(init.exit_code, 0u) << init.out;
    // Rolls of 25 m, which the simulator (far faster than a printer) uses
    // in well under 15 minutes.
    const fs::path state = fs::u8path(dir_) / "sim-state.ini";
    std::string text;
    {
      std::ifstream in(state, std::ios::binary);
      for (std::string line; std::getline(in, line);)
        text += (line.rfind("Remain=", 0) == 0 ? std::string("Remain=25000") : line) + "\n";
    }
    std::ofstream(state, std::ios::binary) << text;
    std::ofstream(fs::u8path(dir_) / "Config.ini", std::ios::binary | std::ios::app)
        << "[Attention]\r\nIdleMinutes=0.2\r\nPaperMinutes=15\r\nTroubleSeconds=3\r\n";
    ASSERT_NO_THROW(monitor_ = std::make_unique<testing::ChildProcess>(testing::ChildLaunch{
                        .argv = {Env("TOVANE_MONITOR_EXE", TOVANE_MONITOR_EXE)}, .cwd = fs::u8path(dir_), .env = {}}));
    ASSERT_TRUE(WaitFor([&] { return !TopWindows(monitor_->id(), kMainWindowClass).empty(); }, 30s));
    main_ = TopWindows(monitor_->id(), kMainWindowClass).front();
  }

  // The simulator is asked to stop and the window to close; what does not
  // end then is killed.
  void TearDown() override {
    if (run_) {
      RunProgram(sim_, "stop \"" + dir_ + "\"");
      EndWithin(*run_, 15s);
      run_.reset();
    }
    if (monitor_) {
      PostMessageW(main_, WM_CLOSE, 0, 0);
      EndWithin(*monitor_, 15s);
      monitor_.reset();
    }
  }

  std::string Tray() const { return TextOf(GetDlgItem(main_, kIdTray)); }
  int Count(const std::string& needle) const {
    const std::string text = Tray();
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

  std::string sim_, dir_;
  std::unique_ptr<testing::ChildProcess> monitor_, run_;
  HWND main_ = nullptr;
};

TEST_F(TrayTest, TheIconShowsTheSummaryAndEachAlertAsksForItsBalloonOnce) {
  ASSERT_TRUE(WaitFor([&] { return Tray().find("copies waiting") != std::string::npos; }, 30s)) << Tray();
  EXPECT_NE(Tray().find("Icon\tshown\n"), std::string::npos) << Tray();
  EXPECT_NE(Tray().find("Tip\tPaper ch "), std::string::npos) << Tray();
  EXPECT_NE(Tray().find("Lamps: all green"), std::string::npos) << Tray();

  // The roll runs short while the simulator prints.
  ASSERT_NO_THROW(run_ = std::make_unique<testing::ChildProcess>(testing::ChildLaunch{
                      .argv = {sim_, "run", dir_, "--interval-ms", "700"}, .env = {}, .hidden = true}));
  ASSERT_TRUE(WaitFor([&] { return Tray().find("Balloon\tPaper ") != std::string::npos; }, 90s)) << Tray();
  EXPECT_NE(Tray().find(" m, "), std::string::npos) << Tray();
  // The forecast: in the tray's tooltip, and in the remaining length's own
  // tooltip ("6.52 m, about 25 min at the present rate").
  const auto tip = [&] {
    const std::string text = Tray();
    const size_t at = text.find("Tip\t");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
  };
  // The time left reads "about N min", or "less than a minute" on a roll
  // about to run out: the simulated roll runs short fast.
  const auto says_time_left = [](const std::string& text) {
    return text.find(" min at the present rate") != std::string::npos ||
           text.find("less than a minute at the present rate") != std::string::npos;
  };
  EXPECT_TRUE(WaitFor([&] { return says_time_left(tip()); }, 30s)) << tip();
  const HWND length = GetDlgItem(main_, kIdRemainLength);
  std::string forecast;
  EXPECT_TRUE(WaitFor(
      [&] {
        forecast = ToolTipOf(main_, length);
        return says_time_left(forecast);
      },
      30s))
      << "the remaining length's tooltip: " << forecast;
  EXPECT_TRUE(!forecast.empty() && std::isdigit(static_cast<unsigned char>(forecast[0])) &&
              (forecast.find(" m, about ") != std::string::npos ||
               forecast.find(" m, less than a minute ") != std::string::npos))
      << forecast;

  // The printer stops with work waiting.
  ASSERT_EQ(RunProgram(sim_, "pause \"" + dir_ + "\"").exit_code, 0u);
  ASSERT_TRUE(WaitFor([&] { return Count("Balloon\tThe printer is idle") > 0; }, 60s)) << Tray();
  EXPECT_NE(Tray().find("Nothing printed for "), std::string::npos) << Tray();
  std::this_thread::sleep_for(8s);
  EXPECT_EQ(Count("Balloon\tThe printer is idle"), 1) << Tray();
  ASSERT_EQ(RunProgram(sim_, "stop \"" + dir_ + "\"").exit_code, 0u);

  // The controller's folder goes away.
  const fs::path share = fs::u8path(dir_) / "net" / "MINILAB-PC";
  fs::rename(share, fs::u8path(dir_) / "net" / "MINILAB-PC-gone");
  ASSERT_TRUE(WaitFor([&] { return Count("Balloon\tState lamp red") > 0; }, 60s)) << Tray();
  // The lamp's tooltip as it reads once its check has answered (the
  // restart cycle's yellow shows the folder alone for a moment).
  std::string hint;
  EXPECT_TRUE(WaitFor([&] {
    hint = TextOf(GetDlgItem(main_, kIdStateLamp));
    while (!hint.empty() && hint.back() == '\n') hint.pop_back();
    return hint.find('\n') != std::string::npos;
  }, 20s)) << "the lamp's tooltip says why: " << hint;
  std::string one_line;
  for (char c : hint) one_line += c == '\n' ? std::string(" / ") : std::string(1, c);
  EXPECT_NE(Tray().find("Balloon\tState lamp red\t" + one_line + "\n"), std::string::npos) << Tray();
  std::this_thread::sleep_for(8s);
  EXPECT_EQ(Count("Balloon\tState lamp red"), 1) << Tray();
  fs::rename(fs::u8path(dir_) / "net" / "MINILAB-PC-gone", share);
}

// The alerts window from the system menu: the table of today's alerts
// follows a red lamp while it is open, its start at once and its end when
// the share comes back.
TEST_F(TrayTest, TheAlertsWindowFromTheSystemMenuListsARedLampUntilItEnds) {
  ASSERT_TRUE(WaitFor([&] { return Tray().find("Lamps: all green") != std::string::npos; }, 30s)) << Tray();
  const auto open_from_menu = [&] {
    PostMessageW(main_, WM_SYSCOMMAND, kIdMenuFirst + 16 * static_cast<int>(MainMenuCommand::kAlerts), 0);
  };
  open_from_menu();
  ASSERT_TRUE(WaitFor([&] { return OwnedWindows(main_, kAlertsClass).size() == 1; }, 10s));
  const HWND alerts = OwnedWindows(main_, kAlertsClass).front();
  EXPECT_EQ(TextOf(alerts), kAlertsTitle);
  const HWND table = GetDlgItem(alerts, kIdAlertsTable);
  std::string header;
  for (const ColumnDesign& c : kAlertsColumnDesigns) header += (header.empty() ? "" : "\t") + std::string(c.header);
  EXPECT_EQ(TextOf(table), header + "\n");
  EXPECT_EQ(TextOf(GetDlgItem(alerts, kIdAlertsCount)), kNoAlertsText);

  const fs::path share = fs::u8path(dir_) / "net" / "MINILAB-PC";
  fs::rename(share, fs::u8path(dir_) / "net" / "MINILAB-PC-gone");
  ASSERT_TRUE(WaitFor([&] { return TextOf(table).find("\ttrouble\tState: ") != std::string::npos; }, 60s))
      << TextOf(table);
  // One row: its start, no end yet.
  const std::string rows = TextOf(table).substr(header.size() + 1);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 1) << rows;
  EXPECT_EQ(rows.find("\t\ttrouble\t"), 8u) << rows;  // HH:MM:SS, then an empty end
  EXPECT_EQ(TextOf(GetDlgItem(alerts, kIdAlertsCount)), "1 alert today, 1 active");

  // Asked again: the same window, not a second one.
  open_from_menu();
  Ask(main_, WM_NULL);
  EXPECT_EQ(OwnedWindows(main_, kAlertsClass), std::vector<HWND>{alerts});

  fs::rename(fs::u8path(dir_) / "net" / "MINILAB-PC-gone", share);
  ASSERT_TRUE(
      WaitFor([&] { return TextOf(GetDlgItem(alerts, kIdAlertsCount)) == "1 alert today, 0 active"; }, 60s))
      << TextOf(table);
  const std::string ended = TextOf(table).substr(header.size() + 1);
  EXPECT_EQ(ended.find("\ttrouble\t"), 17u) << ended;  // HH:MM:SS TAB HH:MM:SS
}

// The runner the tests above start their programs with: arguments reach a
// child as its C runtime reads them back, whatever blanks, quotes and
// backslashes they hold (a world's folder may have any of them), and a child
// still running is killed, by Kill() and by the end of its ChildProcess. The
// child is this program (see main).
TEST(WindowsChildProcess, ArgumentsArriveAsGivenAndAChildStillRunningIsKilled) {
  const std::string self = U([] {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path;
  }());
  const testing::TempDir dir;
  const fs::path written = dir / "arguments.txt";
  const std::vector<std::string> arguments = {
      "plain", "two words", "", "say \"hi\"", "C:\\a b\\", "a\\\\\"b", "tab\there", "end\\"};
  std::vector<std::string> argv = {self, "--write-arguments", written.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const testing::RunResult run = testing::RunToEnd({.argv = argv, .env = {}});
  ASSERT_EQ(run.end.exit_status, 0) << run.err;
  std::string want;
  for (const std::string& a : arguments) want += a + "\n";
  EXPECT_EQ(testing::ReadBytes(written), want);

  testing::ChildProcess waiting({.argv = {self, "--wait"}, .env = {}});
  EXPECT_FALSE(waiting.WaitUntil(testing::Clock::now() + 300ms)) << "the child did not wait";
  waiting.Kill();
  ASSERT_TRUE(waiting.Poll()) << "Kill() returned before the child ended";
  EXPECT_EQ(waiting.Poll()->signal, 9);

  HANDLE left = nullptr;
  {
    const testing::ChildProcess abandoned({.argv = {self, "--wait"}, .env = {}});
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), abandoned.native_handle(), GetCurrentProcess(), &left,
                                SYNCHRONIZE, FALSE, 0));
    EXPECT_EQ(WaitForSingleObject(left, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  }
  EXPECT_EQ(WaitForSingleObject(left, 0), WAIT_OBJECT_0) << "the child outlived its ChildProcess";
  CloseHandle(left);
}

}  // namespace
}  // namespace tovane::win32_test

int main(int argc, char** argv) {
  // --capture FILE: a PNG of the first monitor window on the screen (for
  // looking at the window by hand).
  if (argc == 3 && std::string(argv[1]) == "--capture") {
    HWND hwnd = FindWindowW(tovane::win32::kMainWindowClass, nullptr);
    return hwnd && tovane::win32_test::CaptureWindow(hwnd, argv[2]) ? 0 : 1;
  }
  // The runner's test starts this program as its child: --write-arguments
  // FILE writes the arguments after FILE one per line; --wait waits to be
  // killed.
  if (argc >= 3 && std::string(argv[1]) == "--write-arguments") {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << "\n";
    return out.flush() ? 0 : 1;
  }
  if (argc == 2 && std::string(argv[1]) == "--wait") {
    Sleep(60000);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
