/*
 * Describes the program's windows as constant tables of controls and turns such a table into
 * rectangles for a given client size and dpi. Small builder functions fill in what a family of
 * controls has in common. LayOutWindow() walks a table once, placing anchored controls against
 * their parent and handing docked ones to LayOutColumn(), while the settings window runs the same
 * layout in a reduced height and then shifts controls past its taller checks. Controls refer to
 * each other by name, so a parent must stand before its children, and the names returned by the
 * lookup functions must match the tables.
 */
#include "design/window_design.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace tovane {

namespace {

constexpr uint32_t kFormColour = 0xA6918C;
constexpr uint32_t kSurfaceColour = 0x8080FF;
constexpr uint32_t kGroupLabelColour = 0x004000;
constexpr uint32_t kTotalLabelColour = 0x804000;

// None of these sets holds the bottom edge, so a control using them keeps its designed y and
// height whatever the parent's height. They differ only in whether it stays, moves or stretches
// with the parent's width.
constexpr unsigned kLT = kAnchorLeft | kAnchorTop;
constexpr unsigned kTR = kAnchorTop | kAnchorRight;
constexpr unsigned kLTR = kAnchorLeft | kAnchorTop | kAnchorRight;

constexpr DesignFont Arial(int pixels, bool bold = false) { return DesignFont{"Arial", pixels, bold, false}; }

// One of the printer state panel's caption/value labels on its right side.
constexpr ControlDesign RightLabel(const char* name, const char* caption, LayoutRect rect, int pixels,
                                   uint32_t text, uint32_t background) {
  // Anchored to the top right, these labels keep 6 pixels from the panel's right edge (188 - 125 -
  // 57) and move with it. The table uses them in pairs with swapped colours: the caption is black
  // on the colour, the value below it has that colour on black.
  return ControlDesign{
      name, ControlKind::kLabel, "Panel3",           rect,  kTR,     Dock::kNone, Arial(pixels, true),
      text, background,          TextAlign::kCentre, false, caption, "",          true};
}

// A transparent label at the top left of its text, sized to it.
constexpr ControlDesign AutoSizedLabel(const char* name, const char* parent, const char* caption, int x,
                                       int y, DesignFont font, uint32_t colour) {
  // The 1 by 1 rectangle only marks the position. The size depends on the text, so the width and
  // height that LayOutWindow() returns for such a label are not the ones it needs on screen.
  return ControlDesign{
      name,         ControlKind::kLabel, parent, {x, y, 1, 1}, kLT, Dock::kNone, font, colour,
      kTransparent, TextAlign::kLeftTop, true,   caption,      "",  true};
}

// One of the small estimate labels.
constexpr ControlDesign EstLabel(const char* name, const char* caption, int x, int y, bool bold) {
  return AutoSizedLabel(name, "Panel3", caption, x, y, Arial(9, bold), kDesignBlack);
}

constexpr ControlDesign Lamp(const char* name, const char* hint, int y) {
  return ControlDesign{
      name,         ControlKind::kLamp, "Panel3",           {101, y, 10, 9}, kLT, Dock::kNone, {},
      kDesignBlack, kTransparent,       TextAlign::kCentre, false,           "",  hint,        true};
}

// A status-line label: bold white on its colour, sized to its text.
constexpr ControlDesign StatusLabel(const char* name, const char* caption, int x, unsigned anchors,
                                    uint32_t background, TextAlign align, const char* hint) {
  // With a width of 1, a right anchor in effect holds the label's left edge. Designed at x = 127
  // in the 204 wide window, the label has a right margin of 204 - 128 = 76, so at 96 dpi a 300
  // wide window puts it at 300 - 76 - 1 = 223. Room for its text has to be found from there.
  return ControlDesign{
      name,         ControlKind::kLabel, "",    {x, 711, 1, 1}, anchors, Dock::kNone, Arial(11, true),
      kDesignWhite, background,          align, true,           caption, hint,        true};
}

// clang-format off
constexpr std::array kMainControls{
    // The printer state panel.
    ControlDesign{"Panel3", ControlKind::kRaisedPanel, "", {8, 8, 188, 113}, kLTR, Dock::kNone, Arial(11),
                  kDesignBlack, kDesignSilver},
    ControlDesign{"lbCurrentWidthRoll", ControlKind::kLabel, "Panel3", {7, 7, 90, 38}, kLT, Dock::kNone,
                  Arial(35, true), kDesignLime, kDesignBlack, TextAlign::kCentre, false, "254"},
    ControlDesign{"lbCurrentSurface", ControlKind::kLabel, "Panel3", {7, 46, 90, 26}, kLT, Dock::kNone,
                  Arial(16, true), kSurfaceColour, kDesignBlack, TextAlign::kCentre, false, "GLOSSY"},
    Lamp("shpOrderMonitor", "Orders", 15),
    Lamp("shpStorageMonitor", "Storage", 35),
    Lamp("shpStateMonitor", "State", 55),
    RightLabel("Label1", "P-CHANNEL", {125, 4, 57, 10}, 8, kDesignBlack, kDesignYellow),
    RightLabel("lbCurrentPaperChannel", "99", {125, 14, 57, 21}, 16, kDesignYellow, kDesignBlack),
    RightLabel("Label2", "EMULSION", {125, 41, 57, 10}, 8, kDesignBlack, kDesignAqua),
    RightLabel("lbCurrentEmulseNumber", "6500", {125, 51, 57, 19}, 16, kDesignAqua, kDesignBlack),
    RightLabel("Label3", "LENGHT", {125, 76, 57, 10}, 8, kDesignBlack, kDesignWhite),
    RightLabel("lbCurrentRemainLenght", "999,99", {125, 86, 57, 21}, 16, kDesignWhite, kDesignBlack),
    EstLabel("Label4", "EST-M", 7, 81, false),
    EstLabel("lbMasterChanellEST", "-9999:-9999:-9999", 47, 81, true),
    EstLabel("Label7", "EST-CH", 7, 95, false),
    EstLabel("lbCurrentChanellEST", "-9999:-9999:-9999", 47, 95, true),

    // The orders area: the day's picker, the orders grid, and below the
    // splitter bar the group's totals with the splitter controls.
    ControlDesign{"Panel1", ControlKind::kPanel, "", {8, 126, 188, 582}, kAnchorAll, Dock::kNone, Arial(11),
                  kDesignBlack, kFormColour},
    ControlDesign{"Panel4", ControlKind::kRaisedPanel, "Panel1", {0, 0, 188, 30}, kLTR, Dock::kTop, Arial(11),
                  kDesignBlack, kDesignSilver},
    ControlDesign{"dtOrders", ControlKind::kDatePicker, "Panel4", {3, 4, 81, 22}, kLT, Dock::kNone,
                  Arial(11, true), kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, "", "Date of day"},
    ControlDesign{"btRefresh", ControlKind::kButton, "Panel4", {90, 4, 95, 22}, kLTR, Dock::kNone,
                  Arial(9, true), kDesignBlack, kTransparent, TextAlign::kCentre, false, "REFRESH",
                  "Refresh list"},
    ControlDesign{"sgOrders", ControlKind::kOrdersGrid, "Panel1", {0, 30, 188, 402}, kAnchorAll, Dock::kFill,
                  DesignFont{"Tahoma", 11}, kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, "", "", true,
                  kOrdersColumnDesigns},
    ControlDesign{"Panel2", ControlKind::kPanel, "Panel1", {0, 440, 188, 142}, kLTR, Dock::kBottom, Arial(11),
                  kDesignBlack, kDesignSilver},
    ControlDesign{"Splitter", ControlKind::kSplitterBar, "Panel1", {0, 432, 188, 8}, kLTR, Dock::kBottom, {},
                  kDesignBlack, kDesignSilver},
    ControlDesign{"Panel6", ControlKind::kRaisedPanel, "Panel2", {0, 0, 188, 142}, kAnchorAll, Dock::kFill,
                  Arial(11), kDesignBlack, kDesignSilver},
    ControlDesign{"lbSelectedSplitter", ControlKind::kLabel, "Panel6", {1, 1, 186, 18}, kLTR, Dock::kTop,
                  Arial(11, true), kDesignWhite, kGroupLabelColour, TextAlign::kCentre, false, "",
                  "Total printed"},
    ControlDesign{"sgTotals", ControlKind::kTotalsGrid, "Panel6", {1, 19, 186, 92}, kAnchorAll, Dock::kFill,
                  DesignFont{"Tahoma", 11}, kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, "", "", true,
                  kTotalsColumnDesigns},
    ControlDesign{"Panel5", ControlKind::kRaisedPanel, "Panel6", {1, 111, 186, 30}, kLTR, Dock::kBottom,
                  Arial(11), kDesignBlack, kDesignSilver},
    ControlDesign{"edBreakName", ControlKind::kEdit, "Panel5", {3, 5, 114, 20}, kLTR, Dock::kNone, Arial(11),
                  kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, "Untitled", "Splitter name"},
    ControlDesign{"btCreateBreak", ControlKind::kButton, "Panel5", {121, 5, 36, 20}, kTR, Dock::kNone,
                  Arial(8, true), kDesignBlack, kTransparent, TextAlign::kCentre, false, "SPLIT",
                  "Create named splitter", false},
    ControlDesign{"btDeleteBreak", ControlKind::kButton, "Panel5", {159, 5, 22, 20}, kTR, Dock::kNone,
                  Arial(8, true), kDesignBlack, kTransparent, TextAlign::kCentre, false, "DEL", "Delete splitter",
                  false},

    // The status line, anchored to the bottom edge.
    StatusLabel("lbTotalCount", " 00000 ", 8, kAnchorLeft | kAnchorBottom, kTotalLabelColour,
                TextAlign::kLeftCentre, "Total printed"),
    ControlDesign{"URL", ControlKind::kLink, "", {48, 711, 75, 14}, kAnchorLeft | kAnchorRight | kAnchorBottom,
                  Dock::kNone, DesignFont{"Arial", 11, false, true}, kDesignWhite, kTransparent,
                  TextAlign::kLeftCentre, false, kPublisherText, "More programs"},
    StatusLabel("lbSelectedSort", "s0000", 127, kAnchorRight | kAnchorBottom, kDesignOlive,
                TextAlign::kLeftCentre, "Total printed"),
    // Designed at x=160 with its caption, which puts its right edge next to
    // the panels' right edge; from there it grows leftwards with its text.
    StatusLabel("lbSelectedCount", " 00000 ", 160, kAnchorRight | kAnchorBottom, kDesignMaroon,
                TextAlign::kRightCentre, "Selected printed"),
};
// clang-format on

constexpr WindowDesign kMainWindow{"MF",        kMainTitle, {204, 730},   {220, 200},
                                   kFormColour, Arial(11),  kMainControls};

constexpr uint32_t kStorageColour = 0x884F56;

// One of the storage info window's white labels.
constexpr ControlDesign InfoLabel(const char* name, const char* caption, int x, int y, bool bold) {
  return AutoSizedLabel(name, "", caption, x, y, DesignFont{"Tahoma", 11, bold, false}, kDesignWhite);
}

// The labels have no right or bottom anchor and stay where they are, while the tile box takes up
// all growth. It keeps 8 pixels to the right (239 - 8 - 223) and 8 at the bottom (622 - 56 - 558),
// so a change to the window's designed size must go with one to this rectangle.
constexpr std::array kStorageInfoControls{
    InfoLabel("lbSortCaption", "Sort", 8, 8, false),
    InfoLabel("lbSort", "0", 74, 8, true),
    InfoLabel("lbTimeCaption", "Created", 8, 26, false),
    InfoLabel("lbTime", "00:00", 74, 26, true),
    ControlDesign{"SB",
                  ControlKind::kTileBox,
                  "",
                  {8, 56, 223, 558},
                  kAnchorAll,
                  Dock::kNone,
                  DesignFont{"Tahoma", 11},
                  kDesignBlack,
                  kDesignSilver},
};

constexpr WindowDesign kStorageInfoWindow{"StorageInfo",       kStorageInfoTitle, {239, 622},
                                          {160, 160},          kStorageColour,    DesignFont{"Tahoma", 11},
                                          kStorageInfoControls};

#if defined(_WIN32)
constexpr int kSettingsRows = 3;
#else
// The fourth row is the network root field, which the table below has only outside Windows.
// Everything under the fields hangs on this count: kAttentionTop is 10 + 4 * 62 = 258 here and 196
// with three rows. The count must agree with the rows used in kSettingsControls.
constexpr int kSettingsRows = 4;
#endif

// One field of the settings window: a row of caption, edit and Browse…
// button, with the field's check on the line below.
constexpr int kFieldRow = 62;
// Each row is 62 pixels high. In row 0 the caption takes y 10 to 26, the edit 27 to 49 and the
// check 51 to 69, and the next caption starts at 72. The 3 pixels between a check and the next
// caption matter to LayOutSettingsWindow(), which treats a control as below a check only if it
// starts at or after the check's bottom.
constexpr ControlDesign FieldLabel(const char* name, const char* caption, int row) {
  return ControlDesign{name,  ControlKind::kLabel, "", {12, 10 + row * kFieldRow, 380, 16}, kLT, Dock::kNone,
                       Arial(11, true), kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, caption};
}
// The width depends on whether the row has a Browse button. 418 ends at 430, 6 pixels before the
// button at 436; 508 ends at 520, where the button would end. Either way the right margin is kept
// when the window widens, because the button moves by the same amount as the edit grows.
constexpr ControlDesign FieldEdit(const char* name, const char* hint, int row, int width) {
  return ControlDesign{name,        ControlKind::kEdit, "",    {12, 27 + row * kFieldRow, width, 22},
                       kLTR,        Dock::kNone,        Arial(11), kDesignBlack,
                       kTransparent, TextAlign::kLeftCentre, false, "", hint};
}
constexpr ControlDesign FieldBrowse(const char* name, int row) {
  return ControlDesign{name, ControlKind::kButton, "", {436, 27 + row * kFieldRow, 84, 22}, kTR, Dock::kNone,
                       Arial(11), kDesignBlack, kTransparent, TextAlign::kCentre, false, "Browse...",
                       "Choose the folder"};
}
constexpr ControlDesign FieldCheck(const char* name, int row) {
  return ControlDesign{name,  ControlKind::kLabel, "", {12, 51 + row * kFieldRow, 508, 18}, kLTR, Dock::kNone,
                       Arial(11), kDesignBlack, kTransparent, TextAlign::kLeftTop, false, ""};
}

// The warnings' group under the fields: a caption, the switch, and a row
// per threshold of caption and edit (the edit on the right, as Browse...).
constexpr int kAttentionTop = 10 + kSettingsRows * kFieldRow;
// Covers the caption, the switch and two lines of minutes. The second line starts at 44 + 26 = 70
// and ends at 92, which leaves 8 pixels before the general check. A third line would need this
// raised by 26.
constexpr int kAttentionHeight = 100;
constexpr ControlDesign MinutesLabel(const char* name, const char* caption, int line) {
  return ControlDesign{name,         ControlKind::kLabel,
                       "",           {12, kAttentionTop + 44 + line * 26, 418, 22},
                       kLTR,         Dock::kNone,
                       Arial(11),    kDesignBlack,
                       kTransparent, TextAlign::kLeftCentre,
                       false,        caption};
}
constexpr ControlDesign MinutesEdit(const char* name, const char* hint, int line) {
  return ControlDesign{name,         ControlKind::kEdit,
                       "",           {436, kAttentionTop + 44 + line * 26, 84, 22},
                       kTR,          Dock::kNone,
                       Arial(11),    kDesignBlack,
                       kTransparent, TextAlign::kLeftCentre,
                       false,        "",
                       hint};
}

// clang-format off
constexpr std::array kSettingsControls{
    FieldLabel("lbOrder", "Print logs (Order)", 0),
    FieldEdit("edOrder", "The folder where the printer writes its daily print log", 0, 418),
    FieldBrowse("btOrderBrowse", 0),
    FieldCheck("lbOrderCheck", 0),
    FieldLabel("lbStorage", "Order folders (Storage)", 1),
    FieldEdit("edStorage", "The folder that holds the printer's order folders", 1, 418),
    FieldBrowse("btStorageBrowse", 1),
    FieldCheck("lbStorageCheck", 1),
    FieldLabel("lbMachineNetworkName", "Printer controller's network name (MachineNetworkName)", 2),
    FieldEdit("edMachineNetworkName", "The name whose QDWatch share holds the printer's status", 2, 508),
    FieldCheck("lbMachineNetworkNameCheck", 2),
#if !defined(_WIN32)
    FieldLabel("lbNetworkRoot", "Where the printer controller's shares are mounted (NetworkRoot)", 3),
    FieldEdit("edNetworkRoot", "The folder under which \\\\HOST\\SHARE is mounted as HOST/SHARE", 3, 418),
    FieldBrowse("btNetworkRootBrowse", 3),
    FieldCheck("lbNetworkRootCheck", 3),
#endif
    FieldLabel("lbAttention", "Warnings (Attention)", kSettingsRows),
    ControlDesign{kAttentionSwitch, ControlKind::kCheckBox, "", {12, kAttentionTop + 19, 508, 20}, kLTR,
                  Dock::kNone, Arial(11), kDesignBlack, kTransparent, TextAlign::kLeftCentre, false,
                  "Warn in the tray and on the desktop (Enabled)",
                  "Off: the tray stays quiet and no notification is shown"},
    MinutesLabel("lbIdleMinutes", "Printer idle while copies wait: warn after so many minutes (IdleMinutes)", 0),
    MinutesEdit("edIdleMinutes", "A whole number of minutes, 1 to 1440", 0),
    MinutesLabel("lbPaperMinutes", "Paper running out: warn when so many minutes are left (PaperMinutes)", 1),
    MinutesEdit("edPaperMinutes", "A whole number of minutes, 1 to 1440", 1),
    ControlDesign{"lbGeneralCheck", ControlKind::kLabel, "", {12, kAttentionTop + kAttentionHeight, 508, 18},
                  kLTR, Dock::kNone, Arial(11), kDesignBlack, kTransparent, TextAlign::kLeftTop, false, ""},
    ControlDesign{"lbRefusal", ControlKind::kLabel, "", {12, kAttentionTop + kAttentionHeight + 20, 508, 18},
                  kLTR, Dock::kNone, Arial(11, true), kCheckRefusedColour, kTransparent, TextAlign::kLeftTop, false, ""},
    ControlDesign{"btOK", ControlKind::kButton, "", {356, kAttentionTop + kAttentionHeight + 46, 80, 26},
                  kAnchorRight | kAnchorBottom, Dock::kNone, Arial(11), kDesignBlack, kTransparent,
                  TextAlign::kCentre, false, "OK", "Store the settings and watch these folders"},
    ControlDesign{"btCancel", ControlKind::kButton, "", {440, kAttentionTop + kAttentionHeight + 46, 80, 26},
                  kAnchorRight | kAnchorBottom, Dock::kNone, Arial(11), kDesignBlack, kTransparent,
                  TextAlign::kCentre, false, "Cancel", "Change nothing"},
};
// clang-format on

constexpr int kSettingsHeight = kAttentionTop + kAttentionHeight + 80;
// The least height equals the designed height on purpose of the anchors: the fields hold to the
// top and the two buttons to the bottom. The refusal line ends 8 pixels above the buttons, so a
// client more than 8 pixels lower would slide them over it. The 80 in kSettingsHeight holds the
// refusal line and the buttons, with 8 pixels left under them.
constexpr WindowDesign kSettingsWindow{"SettingsForm",         kSettingsTitle, {532, kSettingsHeight},
                                       {400, kSettingsHeight}, kDesignSilver,  Arial(11),
                                       kSettingsControls};

// The history window. The chart takes what the window gives it; the status
// line and the table keep to the bottom.
constexpr ControlDesign HistoryButton(const char* name, LayoutRect rect, unsigned anchors, const char* caption,
                                      const char* hint) {
  return ControlDesign{name,        ControlKind::kButton, "",    rect, anchors, Dock::kNone, Arial(11, true),
                       kDesignBlack, kTransparent,        TextAlign::kCentre, false, caption, hint};
}
// Each choice is 64 wide and the table sets them 66 apart, so the last one ends at 372 + 64 = 436.
// The window's least width depends on that figure, since the button to the right moves left as the
// window narrows and these do not.
constexpr ControlDesign HistoryRadio(const char* name, int x, const char* caption, const char* hint) {
  return ControlDesign{name,         ControlKind::kRadio, "",       {x, 10, 64, 20}, kLT, Dock::kNone, Arial(11),
                       kDesignBlack, kTransparent,        TextAlign::kLeftCentre, false, caption, hint};
}
// Keeps a control's height and its distance to the bottom while its width follows the window. A
// control above it with kAnchorAll, such as the chart, then takes all the change in height.
constexpr unsigned kLRB = kAnchorLeft | kAnchorRight | kAnchorBottom;

// clang-format off
constexpr std::array kHistoryControls{
    HistoryButton("btPrevMonth", {8, 8, 28, 24}, kLT, "<", "The month before"),
    ControlDesign{"lbMonth", ControlKind::kLabel, "", {40, 8, 150, 24}, kLT, Dock::kNone, Arial(13, true),
                  kDesignBlack, kTransparent, TextAlign::kCentre, false, ""},
    HistoryButton("btNextMonth", {194, 8, 28, 24}, kLT, ">", "The month after"),
    HistoryRadio("rbByDay", 240, "Days", "A bar for each day"),
    HistoryRadio("rbByWeek", 306, "Weeks", "A bar for each week (Monday to Sunday)"),
    HistoryRadio("rbByMonth", 372, "Month", "One bar for the whole month"),
    HistoryButton("btSaveCsv", {512, 8, 120, 24}, kTR, "Save as CSV\u2026", "Save the figures as a file a spreadsheet opens"),
    ControlDesign{"pbChart", ControlKind::kChart, "", {8, 40, 624, 300}, kAnchorAll, Dock::kNone, Arial(11),
                  kDesignBlack, kDesignWhite, TextAlign::kLeftTop, false, ""},
    // Two lines, wrapped: a failure names a day, its reason and its file. Its
    // colour is for failures (kHistoryStatusColour otherwise).
    ControlDesign{"lbHistoryStatus", ControlKind::kLabel, "", {8, 343, 624, 30}, kLRB, Dock::kNone, Arial(11),
                  kDesignMaroon, kTransparent, TextAlign::kLeftTop, false, ""},
    ControlDesign{"sgHistoryFormats", ControlKind::kTable, "", {8, 376, 624, 136}, kLRB, Dock::kNone, Arial(11),
                  kDesignBlack, kDesignWhite, TextAlign::kLeftCentre, false, "", "", true, kHistoryColumnDesigns},
};
// clang-format on

// The least size keeps the top row whole, with the frame: "Save as CSV…",
// anchored to the right, stays 20 pixels clear of the switch.
constexpr WindowDesign kHistoryWindow{"HistoryForm", kHistoryTitle, {640, 520}, {600, 420},
                                      kDesignSilver, Arial(11), kHistoryControls};

// The alerts window: the table takes what the count line leaves it.
// clang-format off
constexpr std::array kAlertsControls{
    ControlDesign{"sgAlerts", ControlKind::kTable, "", {8, 8, 824, 292}, kAnchorAll, Dock::kNone, Arial(11),
                  kDesignBlack, kDesignWhite, TextAlign::kLeftCentre, false, "", "", true, kAlertsColumnDesigns},
    ControlDesign{"lbAlertsCount", ControlKind::kLabel, "", {8, 306, 824, 20}, kLRB, Dock::kNone, Arial(11, true),
                  kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, kNoAlertsText},
};
// clang-format on

constexpr WindowDesign kAlertsWindow{"AlertsForm", kAlertsTitle, {840, 332}, {400, 200},
                                     kDesignSilver, Arial(11), kAlertsControls};

}  // namespace

std::span<const WindowDesign* const> AllWindowDesigns() {
  // Static, because the returned span only points at the array and would dangle once a local one
  // went out of scope. A new window has to be added here by hand to be among the designs returned.
  static constexpr const WindowDesign* kAll[] = {&kMainWindow, &kStorageInfoWindow, &kSettingsWindow,
                                                 &kHistoryWindow, &kAlertsWindow};
  return kAll;
}

const WindowDesign& HistoryWindowDesign() { return kHistoryWindow; }

const WindowDesign& AlertsWindowDesign() { return kAlertsWindow; }

// The strings must equal the radio names in kHistoryControls. The switch has no default, so a
// compiler can warn about an enumerator it does not handle; a value outside the enumeration falls
// through to the month.
const char* HistoryGroupingControl(HistoryGrouping grouping) {
  switch (grouping) {
    case HistoryGrouping::kDay:
      return "rbByDay";
    case HistoryGrouping::kWeek:
      return "rbByWeek";
    case HistoryGrouping::kMonth:
      break;
  }
  return "rbByMonth";
}

const WindowDesign& MainWindowDesign() { return kMainWindow; }

const WindowDesign& SettingsWindowDesign() { return kSettingsWindow; }

std::span<const MenuItemDesign> MainMenuDesign() {
  // Static for the same reason as the list of windows: the caller gets a view of the array, not a
  // copy.
  static constexpr MenuItemDesign kItems[] = {
      {MainMenuCommand::kSettings, "Settings...", true},
      {MainMenuCommand::kHistory, "History...", true},
      {MainMenuCommand::kAlerts, "Alerts...", true},
      {MainMenuCommand::kOpenWorkingFolder, "Open the working folder", true},
      {MainMenuCommand::kAbout, "About", true},
  };
  return kItems;
}

// A state missing from kLampFills yields no colour instead of a default, so the caller must deal
// with an empty result.
std::optional<uint32_t> LampFillOf(uint8_t state) {
  for (const LampFill& fill : kLampFills) {
    if (fill.state == state) return fill.colour;
  }
  return std::nullopt;
}

// The panel lies below the bar, so dragging down (positive dy) makes it lower. With a column of
// 582 and a bar of 8, it can grow to 574 less kSplitterMinRoom, which stays free above the bar. A
// panel that starts below the minimum may keep its height and does not jump up at the first
// movement. The inner min and max also keep the lower bound at or under the upper one in a very
// low column, as std::clamp requires.
int DraggedPanelHeight(int start, int dy, int column, int bar_height) {
  const int room = column - bar_height - kSplitterMinRoom;
  return std::clamp(start - dy, std::min(kSplitterMinRoom, start), std::max(kSplitterMinRoom, room));
}

// Missing and unreadable share the refusal colour, and so does a value outside the enumeration, so
// an unknown state is never shown as fine.
uint32_t CheckColourOf(CheckState state) {
  switch (state) {
    case CheckState::kFine:
      return kCheckFineColour;
    case CheckState::kWarning:
      return kCheckWarningColour;
    case CheckState::kMissing:
    case CheckState::kUnreadable:
      break;
  }
  return kCheckRefusedColour;
}

// Links a field to its caption, edit, Browse button and check by their names in kSettingsControls.
// The machine's network name is not a folder, so its button name is empty and must not be looked
// up. On Windows the table has no network root controls, and searching it for those names makes
// IndexOf() throw.
SettingsFieldControls SettingsControlsOf(SettingsField field) {
  switch (field) {
    case SettingsField::kOrder:
      return {"lbOrder", "edOrder", "btOrderBrowse", "lbOrderCheck"};
    case SettingsField::kStorage:
      return {"lbStorage", "edStorage", "btStorageBrowse", "lbStorageCheck"};
    case SettingsField::kMachineNetworkName:
      return {"lbMachineNetworkName", "edMachineNetworkName", "", "lbMachineNetworkNameCheck"};
    case SettingsField::kNetworkRoot:
      break;
  }
  return {"lbNetworkRoot", "edNetworkRoot", "btNetworkRootBrowse", "lbNetworkRootCheck"};
}

MinutesFieldControls MinutesControlsOf(MinutesField field) {
  if (field == MinutesField::kIdle) return {"lbIdleMinutes", "edIdleMinutes"};
  return {"lbPaperMinutes", "edPaperMinutes"};
}

namespace {

// How much taller than designed each field's check is to be, by field index.
std::array<int, 4> CheckGrowth(const WindowDesign& window, std::span<const int> check_heights) {
  // Starts at zero, and a field whose index lies past the end of check_heights stays there, so an
  // empty span gives the designed layout. The heights are in design pixels, as they are compared
  // with the design: a check designed 18 high and measured at 40 grows by 22, while one measured
  // at 10 grows by 0, since a check is not made lower than designed.
  std::array<int, 4> growth{};
  for (SettingsField field : SettingsFields()) {
    const size_t i = static_cast<size_t>(field);
    const int designed = DesignOf(window, SettingsControlsOf(field).check).rect.height;
    if (i < check_heights.size()) growth[i] = std::max(0, check_heights[i] - designed);
  }
  return growth;
}

}  // namespace

// The sum is in design pixels. A caller that enlarges a real window by it must scale it first, as
// LayOutSettingsWindow() does.
int SettingsExtraHeight(std::span<const int> check_heights) {
  int extra = 0;
  for (const int g : CheckGrowth(kSettingsWindow, check_heights)) extra += g;
  return extra;
}

std::vector<LayoutRect> LayOutSettingsWindow(LayoutSize client, int dpi, std::span<const int> check_heights) {
  return LayOutSettingsWindow(kSettingsWindow, client, dpi, check_heights);
}

std::vector<LayoutRect> LayOutSettingsWindow(const WindowDesign& window, LayoutSize client, int dpi,
                                             std::span<const int> check_heights) {
  const std::array<int, 4> growth = CheckGrowth(window, check_heights);
  // The sum is scaled as a whole, not check by check. The buttons lie below all the checks and are
  // later moved by the same sum scaled the same way, so the height taken away here and the shift
  // given back cancel exactly, and rounding does not change their distance to the bottom.
  const int extra = ScaleToDpi(SettingsExtraHeight(check_heights), dpi);
  // Laid out as designed in what is left, then moved down past the taller
  // checks above each control.
  std::vector<LayoutRect> rects = LayOutWindow(window, {client.width, client.height - extra}, dpi);
  for (size_t c = 0; c < rects.size(); ++c) {
    const LayoutRect& designed = window.controls[c].rect;
    int shift = 0;
    for (SettingsField field : SettingsFields()) {
      const size_t i = static_cast<size_t>(field);
      const ControlDesign& check = DesignOf(window, SettingsControlsOf(field).check);
      // Compares designed positions, so the order in the table does not matter. If the first
      // check, at 51 to 69, grows by 18, the next caption at 72 moves down by 18, while the edit
      // beside it at 27 and the check itself stay. A control below several checks collects the
      // growth of each.
      if (designed.y >= check.rect.y + check.rect.height) shift += growth[i];
      // Compares the text of the names, not their addresses. The check that grew keeps its top
      // edge and gets the extra height.
      if (std::string_view(window.controls[c].name) == check.name)
        rects[c].height += ScaleToDpi(growth[i], dpi);
    }
    // Moving y alone is enough because these controls sit directly in the window; no child would
    // have to follow a moved parent.
    rects[c].y += ScaleToDpi(shift, dpi);
  }
  return rects;
}

const WindowDesign& StorageInfoWindowDesign() { return kStorageInfoWindow; }

// The reference points into the window's own table, and an unknown name throws in IndexOf().
const ControlDesign& DesignOf(const WindowDesign& window, std::string_view name) {
  return window.controls[IndexOf(window, name)];
}

// A linear search in which the first match wins, so names must be unique within a window. A miss
// means that a table and a name in the code disagree, hence an exception and not a sentinel index.
size_t IndexOf(const WindowDesign& window, std::string_view name) {
  for (size_t i = 0; i < window.controls.size(); ++i) {
    if (name == window.controls[i].name) return i;
  }
  throw std::out_of_range("no control " + std::string(name) + " in " + window.name);
}

namespace {

// The docked children of `parent` (index `p` in the list) in their column.
void LayOutColumn(const WindowDesign& window, size_t p, const LayoutRect& parent, int dpi,
                  std::span<const DockedHeight> heights, std::vector<LayoutRect>& out) {
  // Works in three steps: collect the docked children and their heights, shrink the panel under a
  // splitter bar if the column is too low, then stack from both ends and give the rest to the
  // filling child. It writes only the docked children's entries in `out`; anchored siblings are
  // left to LayOutWindow().
  const auto& controls = window.controls;
  const std::string_view name = controls[p].name;
  // Inside a raised panel's bevel.
  const int bevel = controls[p].kind == ControlKind::kRaisedPanel ? 1 : 0;
  // The bevel is one screen pixel at every dpi. Panel6, 188 by 142 as designed, leaves 186 by 140
  // starting at 1, 1, which agrees with the designed places of its children.
  const LayoutRect inner{parent.x + bevel, parent.y + bevel, std::max(0, parent.width - 2 * bevel),
                         std::max(0, parent.height - 2 * bevel)};
  std::vector<size_t> column;
  // Starting after the parent is enough because children stand later in the list. Only direct
  // children match; a docked grandchild belongs to its own parent's column.
  for (size_t i = p + 1; i < controls.size(); ++i) {
    if (controls[i].dock != Dock::kNone && name == controls[i].parent) column.push_back(i);
  }
  std::vector<int> height(controls.size(), 0);
  size_t controlled = controls.size();  // the one a splitter bar drags, if any
  size_t last_bottom = controls.size();
  int taken = 0;
  for (size_t i : column) {
    const ControlDesign& d = controls[i];
    // Its height stays 0 and out of `taken`, since it gets only what the others leave.
    if (d.dock == Dock::kFill) continue;
    height[i] = ScaleToDpi(d.rect.height, dpi);
    for (const DockedHeight& h : heights) {
      // A height set by the user replaces the designed one. It is in design pixels too, so it goes
      // through the same scaling.
      if (d.name == std::string_view(h.name)) height[i] = ScaleToDpi(h.height, dpi);
    }
    // The bar drags the bottom-docked control listed just before it, which lies directly below it.
    // This must come before the next line: the bar is bottom-docked itself and would otherwise be
    // taken for the control it drags. With nothing listed before it, the index stays out of range
    // and no control is shrunk.
    if (d.kind == ControlKind::kSplitterBar) controlled = last_bottom;
    if (d.dock == Dock::kBottom) last_bottom = i;
    taken += height[i];
  }
  if (controlled < controls.size()) {
    const int others = taken - height[controlled];
    // Only the dragged panel gives way, so the bar stays within reach. In a column 300 high with a
    // top panel of 30, a bar of 8 and a panel dragged to 400, the others take 38 and the panel is
    // cut to 262, leaving nothing for the filling grid. The inner max prevents a negative height.
    height[controlled] = std::min(height[controlled], std::max(0, inner.height - others));
  }
  // The two edges close in on each other, so list order is stacking order. In the main window
  // Panel2 is listed before the splitter bar and gets the lowest 142 pixels (440 to 582 as
  // designed), and the bar lies on top of it from 432. Swapping the two entries would put the bar
  // at the very bottom.
  int top = inner.y;
  int bottom = inner.y + inner.height;
  for (size_t i : column) {
    if (controls[i].dock == Dock::kTop) {
      out[i] = {inner.x, top, inner.width, height[i]};
      top += height[i];
    } else if (controls[i].dock == Dock::kBottom) {
      bottom -= height[i];
      out[i] = {inner.x, bottom, inner.width, height[i]};
    }
  }
  // A separate pass, because the filling child may be listed before bottom-docked ones, as the
  // orders grid is, and the remaining space is known only after all of them. Two filling children
  // would get the same rectangle.
  for (size_t i : column) {
    if (controls[i].dock == Dock::kFill) out[i] = {inner.x, top, inner.width, std::max(0, bottom - top)};
  }
}

}  // namespace

std::vector<LayoutRect> LayOutWindow(const WindowDesign& window, LayoutSize client, int dpi,
                                     std::span<const DockedHeight> heights) {
  const auto& controls = window.controls;
  std::vector<LayoutRect> out(controls.size());
  std::vector<bool> columned(controls.size() + 1, false);  // the last: the window's own column
  // Parents come before their children in the list, so a parent's place is
  // known when its children are reached; a column is laid out as a whole at
  // its first docked control.
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlDesign& d = controls[i];
    const bool top_level = *d.parent == '\0';
    // For a control directly in the window this is one past the last index and must not be used on
    // `controls` or `out`, which is why the uses of both below test top_level first. An unknown
    // parent name throws.
    const size_t p = top_level ? controls.size() : IndexOf(window, d.parent);
    const LayoutRect parent = top_level ? LayoutRect{0, 0, client.width, client.height} : out[p];
    if (d.dock != Dock::kNone) {
      if (top_level) throw std::logic_error(std::string("the window docks nothing: ") + d.name);
      // Runs once for each parent and fills in all its docked children. When the loop reaches the
      // siblings their places are already set, and so are those of docked panels that serve as
      // parents further down.
      if (!columned[p]) LayOutColumn(window, p, parent, dpi, heights, out);
      columned[p] = true;
      continue;
    }
    const LayoutSize designed =
        top_level ? window.client : LayoutSize{controls[p].rect.width, controls[p].rect.height};
    // Margins come from the parent's designed size and are applied to its present one. The refresh
    // button, at 90 and 95 wide in a 188 wide panel, has a right margin of 3, so in a 284 wide
    // panel at 96 dpi it becomes 284 - 3 - 90 = 191 wide.
    LayoutRect r = Anchored(d.rect, d.anchors, designed, {parent.width, parent.height}, dpi);
    // Anchored() answers relative to the parent. Adding the parent's origin makes every result
    // relative to the window's client area, which is also what children reading `out[p]` rely on.
    r.x += parent.x;
    r.y += parent.y;
    out[i] = r;
  }
  return out;
}

}  // namespace tovane
