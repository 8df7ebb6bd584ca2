// The Win32 loader in this process, under Wine: every design's controls
// built by name with their ids, a click reaching the control's own callback
// under the guard, a label added to a copy of the history and settings
// designs showing in those real windows with no view file touched, the
// secondary windows' one shape (one of a kind, closed newest first; the
// settings window on it as a dialog), and a registered action behind every
// command of the menu.
#include <gtest/gtest.h>
// windows.h first: the other system headers build on its types.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "controller/history_controller.h"
#include "design/window_design.h"
#include "support/temp_dir.h"
#include "win32_view/child_window.h"
#include "win32_view/child_windows.h"
#include "win32_view/designed_window.h"
#include "win32_view/history_window.h"
#include "win32_view/main_menu.h"
#include "win32_view/settings_window.h"
#include "win32_view/view_messages.h"
#include "win32_view/win32_ui_services.h"
#include "win32_view/win32_util.h"

namespace tovane::win32 {
namespace {

// A plain top-level window whose messages go to the loader under test.
class Host {
 public:
  Host() {
    static const bool registered = [] {
      INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_DATE_CLASSES | ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
      InitCommonControlsEx(&icc);
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = &Host::Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TovaneLoaderTestHost";
      return RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd = CreateWindowExW(0, L"TovaneLoaderTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                           600, 800, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~Host() { DestroyWindow(hwnd); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The client area of the design's size at the window's DPI.
  void SizeTo(const WindowDesign& design) {
    const Dpi dpi{DpiOf(hwnd)};
    RECT r{0, 0, dpi(design.client.width), dpi(design.client.height)};
    AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND hwnd = nullptr;
  static inline DesignedWindow* loader = nullptr;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (LRESULT result = 0; loader && loader->Handle(msg, wparam, lparam, result)) return result;
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
};

// A control's place in its parent's client area.
LayoutRect PlaceOf(HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool Painted(ControlKind kind) { return kind == ControlKind::kPanel || kind == ControlKind::kRaisedPanel; }

bool ShowsCaption(ControlKind kind) {
  return kind == ControlKind::kLabel || kind == ControlKind::kLink || kind == ControlKind::kButton ||
         kind == ControlKind::kRadio || kind == ControlKind::kEdit || kind == ControlKind::kCheckBox;
}

// What the tooltips control holds for `control`, and whether it knows it.
std::wstring TooltipText(HWND tooltips, HWND owner, HWND control) {
  wchar_t buffer[1024] = {};
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = buffer;
  SendMessageW(tooltips, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&ti));
  return buffer;
}
bool HasTool(HWND tooltips, HWND owner, HWND control) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.hwnd = owner;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  return SendMessageW(tooltips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti)) != 0;
}

// A copy of a design with one more label, the way a developer adds one: a
// line in the design's list, nothing else.
struct DesignWithLabel {
  DesignWithLabel(const WindowDesign& original, LayoutRect rect, unsigned anchors) : design(original) {
    controls.assign(original.controls.begin(), original.controls.end());
    controls.push_back(ControlDesign{"lbAddedByTheTest", ControlKind::kLabel, "", rect, anchors, Dock::kNone,
                                     DesignFont{"Arial", 11, true, false}, kDesignMaroon, kTransparent,
                                     TextAlign::kLeftCentre, false, "Added to the design only", "Its hint"});
    design.controls = controls;
  }
  std::vector<ControlDesign> controls;
  WindowDesign design;
};

TEST(DesignedWindow, BuildsEveryControlOfEveryDesignByNameWithItsIdCaptionAndPlace) {
  for (const WindowDesign* design : AllWindowDesigns()) {
    SCOPED_TRACE(design->name);
    Host host;
    ASSERT_NE(host.hwnd, nullptr);
    host.SizeTo(*design);
    DesignedWindow built(
        host.hwnd, *design, [] {}, false);
    built.LayOut();
    RECT client{};
    GetClientRect(host.hwnd, &client);
    const std::vector<LayoutRect> want = LayOutWindow(
        *design, {static_cast<int>(client.right), static_cast<int>(client.bottom)}, DpiOf(host.hwnd));
    for (size_t i = 0; i < design->controls.size(); ++i) {
      const ControlDesign& d = design->controls[i];
      SCOPED_TRACE(d.name);
      EXPECT_TRUE(built.Built(i));
      const HWND control = built.Control(d.name);
      if (Painted(d.kind)) {
        EXPECT_EQ(control, nullptr) << "a panel is painted by its window";
        continue;
      }
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(GetParent(control), host.hwnd);
      EXPECT_EQ(GetDlgCtrlID(control), DesignControlId(*design, d.name));
      if (ShowsCaption(d.kind)) {
        EXPECT_EQ(Utf8(WindowText(control)), d.caption);
      }
      EXPECT_EQ(IsWindowEnabled(control) != 0, d.enabled);
      if (!d.auto_size) {
        const LayoutRect at = PlaceOf(control);
        EXPECT_EQ(at.x, want[i].x);
        EXPECT_EQ(at.y, want[i].y);
        EXPECT_EQ(at.width, want[i].width);
        EXPECT_EQ(at.height, want[i].height);
      }
    }
    // A name the design does not have is the program's mistake, never a
    // control that happens to answer.
    EXPECT_THROW(built.Control("lbNoSuchControl"), std::logic_error);
    EXPECT_THROW(built.OnClick("btNoSuchButton", [] {}), std::logic_error);
  }
}

TEST(DesignedWindow, AClickRunsTheControlsOwnCallbackAndWhatItThrowsGoesToTheWindowsHook) {
  Host host;
  host.SizeTo(HistoryWindowDesign());
  int errors = 0;
  DesignedWindow built(
      host.hwnd, HistoryWindowDesign(), [&errors] { ++errors; }, false);
  Host::loader = &built;
  std::vector<std::string> clicked;
  built.OnClick("btPrevMonth", [&] { clicked.push_back("btPrevMonth"); });
  built.OnClick("rbByWeek", [&] { clicked.push_back("rbByWeek"); });
  built.OnClick("btNextMonth", [] { throw std::runtime_error("a behaviour failed"); });

  SendMessageW(built.Control("rbByWeek"), BM_CLICK, 0, 0);
  SendMessageW(built.Control("btPrevMonth"), BM_CLICK, 0, 0);
  SendMessageW(built.Control("btSaveCsv"), BM_CLICK, 0, 0);  // bound to nothing: nothing runs
  EXPECT_EQ(clicked, (std::vector<std::string>{"rbByWeek", "btPrevMonth"}));
  EXPECT_EQ(errors, 0);
  SendMessageW(built.Control("btNextMonth"), BM_CLICK, 0, 0);
  EXPECT_EQ(errors, 1) << "the error reached the window's hook, not the system";
  Host::loader = nullptr;
}

// A tooltip the behaviour sets as it runs: a control the design gave no hint
// gets one (one tool, its text changed on later calls, line breaks kept); a
// designed hint is replaced; a painted panel has no window to hint.
TEST(DesignedWindow, ARunTimeHintIsAddedWhereTheDesignGaveNoneAndReplacesADesignedOne) {
  Host host;
  host.SizeTo(MainWindowDesign());
  DesignedWindow built(
      host.hwnd, MainWindowDesign(), [] {}, false);
  const HWND tips = built.Tooltips();
  const HWND length = built.Control("lbCurrentRemainLenght");
  ASSERT_STREQ(DesignOf(MainWindowDesign(), "lbCurrentRemainLenght").hint, "")
      << "the case needs a control without a hint";
  EXPECT_FALSE(HasTool(tips, host.hwnd, length));
  const LRESULT tools = SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0);

  built.SetHint("lbCurrentRemainLenght", L"6.52 m, about 25 min at the present rate");
  EXPECT_TRUE(HasTool(tips, host.hwnd, length));
  EXPECT_EQ(TooltipText(tips, host.hwnd, length), L"6.52 m, about 25 min at the present rate");
  const std::wstring two_lines =
      L"6.4 m, about 24 min at the present rate\nThe 12 copies waiting need about 3.1 m: they fit on the "
      L"roll";
  built.SetHint("lbCurrentRemainLenght", two_lines);
  EXPECT_EQ(TooltipText(tips, host.hwnd, length), two_lines);
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), tools + 1)
      << "one tool for the label, not one a call";

  const HWND refresh = built.Control("btRefresh");
  EXPECT_EQ(TooltipText(tips, host.hwnd, refresh), L"Refresh list");
  built.SetHint("btRefresh", L"Read the day again");
  EXPECT_EQ(TooltipText(tips, host.hwnd, refresh), L"Read the day again");
  EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), tools + 1);

  EXPECT_THROW(built.SetHint("Panel3", L"painted"), std::logic_error);
  EXPECT_THROW(built.SetHint("lbNoSuchLabel", L"none"), std::logic_error);
}

// The settings window's switch: the system's check box, its click toggling
// it and reaching the callback bound to it by name.
TEST(DesignedWindow, ACheckBoxIsTheSystemsAndItsClickReachesItsCallback) {
  Host host;
  host.SizeTo(SettingsWindowDesign());
  DesignedWindow built(
      host.hwnd, SettingsWindowDesign(), [] {}, false);
  built.LayOut();
  Host::loader = &built;
  const HWND box = built.Control(kAttentionSwitch);
  EXPECT_EQ(GetWindowLongPtrW(box, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(Utf8(WindowText(box)), DesignOf(SettingsWindowDesign(), kAttentionSwitch).caption);
  std::vector<LRESULT> seen;
  built.OnClick(kAttentionSwitch, [&] { seen.push_back(SendMessageW(box, BM_GETCHECK, 0, 0)); });
  SendMessageW(box, BM_CLICK, 0, 0);
  SendMessageW(box, BM_CLICK, 0, 0);
  EXPECT_EQ(seen, (std::vector<LRESULT>{BST_CHECKED, BST_UNCHECKED}));
  Host::loader = nullptr;
}

// The label's text and place in a window built from `design`.
void ExpectAddedLabel(HWND window, const WindowDesign& design) {
  ASSERT_NE(window, nullptr);
  const HWND label = GetDlgItem(window, DesignControlId(design, "lbAddedByTheTest"));
  ASSERT_NE(label, nullptr) << "the window did not build the label its design gained";
  wchar_t cls[64] = {};
  GetClassNameW(label, cls, 64);
  EXPECT_STREQ(cls, kLabelClass);
  EXPECT_EQ(Utf8(WindowText(label)), "Added to the design only");
  EXPECT_TRUE(IsWindowVisible(label));
  const Dpi dpi{DpiOf(window)};
  const LayoutRect at = PlaceOf(label);
  const LayoutRect& designed = DesignOf(design, "lbAddedByTheTest").rect;
  EXPECT_EQ(at.x, dpi(designed.x));
  EXPECT_EQ(at.width, dpi(designed.width));
  EXPECT_EQ(at.height, dpi(designed.height));
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_GE(at.y, 0);
  EXPECT_LE(at.y + at.height, client.bottom);
}

TEST(DesignedWindow, ALabelAddedToTheHistoryDesignShowsInTheHistoryWindow) {
  testing::TempDir dir;
  Host owner;
  Win32UiServices ui;
  // Under the month and the switch, left of "Save as CSV…".
  const DesignWithLabel copy(HistoryWindowDesign(), {240, 32, 200, 8}, kAnchorLeft | kAnchorTop);
  int errors = 0;
  HistoryPlace place;
  place.orders.StoragePath = dir.str();
  place.orders.OrderPath = dir.str();
  place.app_dir = dir.str();
  HistoryWindow::Open(
      owner.hwnd, copy.design,
      [&](IHistoryView& view) {
        return std::make_unique<THistoryController>(view, ui, place, CalendarDate{2024, 3, 15});
      },
      [&errors] { ++errors; });
  ExpectAddedLabel(HistoryWindow::Current(), copy.design);
  // What the window had before is still there and working.
  EXPECT_EQ(Utf8(WindowText(GetDlgItem(HistoryWindow::Current(), DesignControlId(copy.design, "lbMonth")))),
            MonthCaption(2024, 3));
  HistoryWindow::CloseAll();
  EXPECT_EQ(HistoryWindow::Current(), nullptr);
  EXPECT_EQ(errors, 0);
  ui.Close();
}

TEST(DesignedWindow, ALabelAddedToTheSettingsDesignShowsInTheSettingsWindow) {
  testing::TempDir dir;
  Host owner;
  Win32UiServices ui;
  // Beside OK and Cancel, on their line.
  const LayoutRect ok = DesignOf(SettingsWindowDesign(), "btOK").rect;
  const DesignWithLabel copy(SettingsWindowDesign(), {12, ok.y, 300, ok.height}, kAnchorLeft | kAnchorBottom);
  int errors = 0;
  SettingsWindow::Open(
      owner.hwnd, copy.design, ui, dir.str(), Settings{}, [](const Settings&) {}, [&errors] { ++errors; });
  ExpectAddedLabel(SettingsWindow::Current(), copy.design);
  const HWND ok_button = GetDlgItem(SettingsWindow::Current(), DesignControlId(copy.design, "btOK"));
  EXPECT_EQ(Utf8(WindowText(ok_button)), "OK");
  SettingsWindow::CloseAll();
  EXPECT_EQ(SettingsWindow::Current(), nullptr);
  EXPECT_EQ(errors, 0);
  ui.Close();
}

// Runs the thread's messages until `done` or five seconds have passed.
template <class Done>
bool PumpUntil(Done done) {
  const ULONGLONG until = GetTickCount64() + 5000;
  while (!done()) {
    if (GetTickCount64() > until) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  return true;
}

// The settings window is one of the secondary windows, as a dialog: centred
// over the main window in a fixed frame, one of a kind, and on the list the
// main window closes. Its height follows its checks' lines, so a resize must
// leave the places its checks gave the controls.
TEST(DesignedWindow, TheSettingsWindowIsADialogTheMainWindowClosesWithTheOthers) {
  testing::TempDir dir;
  Host owner;
  Win32UiServices ui;
  Settings current;
  current.storage_path = dir.str() +
                         "a-folder-whose-name-runs-on-and-on/past-the-width-of-the-field/"
                         "and-further-still-so-that-its-check-wraps/";
  int errors = 0;
  const auto open = [&] {
    SettingsWindow::Open(
        owner.hwnd, SettingsWindowDesign(), ui, dir.str(), current, [](const Settings&) {},
        [&errors] { ++errors; });
  };
  open();
  const HWND settings = SettingsWindow::Current();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(GetWindow(settings, GW_OWNER), owner.hwnd);
  EXPECT_EQ(ChildWindows::Count(), 1u);
  EXPECT_EQ(GetWindowLongW(settings, GWL_STYLE) & WS_THICKFRAME, 0);
  EXPECT_NE(GetWindowLongW(settings, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
  RECT client{}, outer{}, over{};
  GetClientRect(settings, &client);
  EXPECT_EQ(client.right, Dpi{DpiOf(owner.hwnd)}(SettingsWindowDesign().client.width));
  GetWindowRect(settings, &outer);
  GetWindowRect(owner.hwnd, &over);
  EXPECT_NEAR(outer.left + outer.right, over.left + over.right, 1);

  const HWND check = GetDlgItem(settings, SettingsFieldId(kIdFieldCheck, SettingsField::kStorage));
  ASSERT_TRUE(PumpUntil([&] {
    const std::string text = Utf8(WindowText(check));
    return !text.empty() && text != kCheckingText;
  }));
  const HWND below = GetDlgItem(settings, SettingsFieldId(kIdFieldLabel, SettingsField::kMachineNetworkName));
  const LayoutRect grown = PlaceOf(check);
  ASSERT_GT(
      grown.height,
      Dpi{DpiOf(owner.hwnd)}(
          DesignOf(SettingsWindowDesign(), SettingsControlsOf(SettingsField::kStorage).check).rect.height))
      << Utf8(WindowText(check));
  ASSERT_GE(PlaceOf(below).y, grown.y + grown.height);
  GetClientRect(settings, &client);
  SendMessageW(settings, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  EXPECT_EQ(PlaceOf(check).height, grown.height);
  EXPECT_GE(PlaceOf(below).y, grown.y + grown.height) << "the field under the check moved back up";

  // Asked for again: the same window.
  open();
  EXPECT_EQ(SettingsWindow::Current(), settings);
  EXPECT_EQ(ChildWindows::Count(), 1u);
  // The main window's close takes it with the others.
  ChildWindows::CloseAll();
  EXPECT_FALSE(IsWindow(settings));
  EXPECT_EQ(SettingsWindow::Current(), nullptr);
  EXPECT_EQ(ChildWindows::Count(), 0u);
  EXPECT_EQ(errors, 0);
  ui.Close();
}

// A secondary window of the test's own on the shared shape, built from the
// alerts window's design; it notes its end and whether the history window
// was still open then.
class PlainChildWindow final : public ChildWindow<PlainChildWindow> {
 public:
  static void OpenOver(HWND owner, std::vector<std::string>& ended) {
    if (BringForward()) return;
    PlainChildWindow* self =
        Create(new PlainChildWindow([] {}), owner, AlertsWindowDesign(), Placement::kBySystem);
    ASSERT_NE(self, nullptr);
    self->ended_ = &ended;
    ShowWindow(self->hwnd_, SW_SHOWNORMAL);
  }

 private:
  friend class BaseWindow<PlainChildWindow>;
  friend class ChildWindow<PlainChildWindow>;
  using ChildWindow::ChildWindow;
  ~PlainChildWindow() = default;
  static WindowClass Class() { return ClassNamed(L"TovaneLoaderTestChild"); }
  void OnDestroy() {
    if (ended_) ended_->push_back(HistoryWindow::Current() ? "plain, history open" : "plain, history gone");
  }

  std::vector<std::string>* ended_ = nullptr;
};

TEST(DesignedWindow, SecondaryWindowsAreOneOfAKindAndCloseNewestFirst) {
  testing::TempDir dir;
  Host owner;
  Win32UiServices ui;
  std::vector<std::string> ended;
  PlainChildWindow::OpenOver(owner.hwnd, ended);
  const HWND plain = PlainChildWindow::Current();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(GetWindow(plain, GW_OWNER), owner.hwnd);
  EXPECT_EQ(Utf8(WindowText(plain)), AlertsWindowDesign().title);
  EXPECT_NE(GetDlgItem(plain, DesignControlId(AlertsWindowDesign(), "lbAlertsCount")), nullptr);
  // Asked for again, minimised: the same window, restored.
  ShowWindow(plain, SW_MINIMIZE);
  PlainChildWindow::OpenOver(owner.hwnd, ended);
  EXPECT_EQ(PlainChildWindow::Current(), plain);
  EXPECT_FALSE(IsIconic(plain));
  EXPECT_EQ(ChildWindows::Count(), 1u);
  // Escape closes it, as a dialog; the next request opens a new one.
  SendMessageW(plain, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(plain));
  EXPECT_EQ(PlainChildWindow::Current(), nullptr);
  EXPECT_EQ(ChildWindows::Count(), 0u);
  EXPECT_EQ(ended, std::vector<std::string>{"plain, history gone"});

  ended.clear();
  PlainChildWindow::OpenOver(owner.hwnd, ended);
  HistoryPlace place;
  place.orders.StoragePath = dir.str();
  place.orders.OrderPath = dir.str();
  place.app_dir = dir.str();
  HistoryWindow::Open(
      owner.hwnd, HistoryWindowDesign(),
      [&](IHistoryView& view) {
        return std::make_unique<THistoryController>(view, ui, place, CalendarDate{2024, 3, 15});
      },
      [] {});
  ASSERT_NE(HistoryWindow::Current(), nullptr);
  EXPECT_EQ(ChildWindows::Count(), 2u);
  // The main window's close: the history, opened last, goes first.
  ChildWindows::CloseAll();
  EXPECT_EQ(ended, std::vector<std::string>{"plain, history gone"});
  EXPECT_EQ(HistoryWindow::Current(), nullptr);
  EXPECT_EQ(PlainChildWindow::Current(), nullptr);
  EXPECT_EQ(ChildWindows::Count(), 0u);
  ui.Close();
}

// Every command of the menu's design runs an action some file of the view
// registered (a window registers its own): none is a dead item.
TEST(DesignedWindow, EveryMenuCommandHasItsAction) {
  for (const MenuItemDesign& item : MainMenuDesign()) {
    SCOPED_TRACE(item.caption);
    EXPECT_NO_THROW(MenuCommands::Of(item.command));
  }
}

}  // namespace
}  // namespace tovane::win32
