/*
 * Describes the main and the settings window as constant tables, one row per control with its
 * parent, rectangle, anchors, docking, font, colours and texts. A rectangle is in its parent's
 * coordinates, an empty parent name means the window itself, and in the main table a parent's row
 * stands before its children's. Small constexpr helpers build the rows that repeat. Names tie the
 * rest together: SettingsControlsOf turns a settings field into control names, and DesignOf turns
 * a name into its row. Renaming a control therefore means changing the table and its users
 * together.
 */
#include "controller/window_design.h"

#include <array>
#include <stdexcept>
#include <string>

namespace tovane {

namespace {

// Used for both the main window and Panel1, so the orders area blends into the form around it;
// changing one use alone would make the panel stand out.
constexpr uint32_t kFormColour = 0xA6918C;
constexpr uint32_t kSurfaceColour = 0x8080FF;
// Background of lbSelectedSplitter, as the next colour is of lbTotalCount. Both labels have white
// text, so a replacement must be dark enough to read it on.
constexpr uint32_t kGroupLabelColour = 0x004000;
constexpr uint32_t kTotalLabelColour = 0x804000;

// Keeps a control's place and size whatever size its parent takes.
constexpr unsigned kLT = kAnchorLeft | kAnchorTop;
// Keeps the size and the distance to the parent's right edge, so the control moves sideways as the
// parent widens.
constexpr unsigned kTR = kAnchorTop | kAnchorRight;
// Keeps both side margins, so the width follows the parent's. Panel3 is 188 wide in a window
// designed 204 wide, which leaves 8 on each side; at 304 it becomes 288.
constexpr unsigned kLTR = kAnchorLeft | kAnchorTop | kAnchorRight;

// Leaves the font's last member false. The URL link is the one Arial control that needs it true,
// and so it spells out its DesignFont instead of calling this.
constexpr DesignFont Arial(int pixels, bool bold = false) { return DesignFont{"Arial", pixels, bold, false}; }

// One of the printer state panel's caption/value labels on its right side.
constexpr ControlDesign RightLabel(const char* name, const char* caption, LayoutRect rect, int pixels,
                                   uint32_t text, uint32_t background) {
  // These labels come in pairs that touch: P-CHANNEL covers y 4 to 14 and its value starts at 14,
  // so a change to a caption's height must move the value too. Each pair swaps its two colours
  // between caption and value. They end at x 182 in a panel 188 wide and keep that gap of 6 when
  // the panel widens.
  return ControlDesign{
      name, ControlKind::kLabel, "Panel3",           rect,  kTR,     Dock::kNone, Arial(pixels, true),
      text, background,          TextAlign::kCentre, false, caption, "",          true};
}

// One of the small estimate labels, sized to their text.
constexpr ControlDesign EstLabel(const char* name, const char* caption, int x, int y, bool bold) {
  // The 1 by 1 size is only a placeholder, since the label takes its size from its text; x and y
  // are what place it. Captions start at x 7 and values at x 47, so a longer caption or a larger
  // font has to fit in those 40 pixels or it runs into the value.
  return ControlDesign{name,
                       ControlKind::kLabel,
                       "Panel3",
                       {x, y, 1, 1},
                       kLT,
                       Dock::kNone,
                       Arial(9, bold),
                       kDesignBlack,
                       kTransparent,
                       TextAlign::kLeftTop,
                       true,
                       caption,
                       "",
                       true};
}

constexpr ControlDesign Lamp(const char* name, const char* hint, int y) {
  // The lamps stand in the gap between the left labels, which end at x 97, and the right ones,
  // which start at 125. A lamp has no caption and so needs no font; its hint is the only text that
  // tells which monitor it stands for.
  return ControlDesign{
      name,         ControlKind::kLamp, "Panel3",           {101, y, 10, 9}, kLT, Dock::kNone, {},
      kDesignBlack, kTransparent,       TextAlign::kCentre, false,           "",  hint,        true};
}

// A status-line label: bold white on its colour, sized to its text.
constexpr ControlDesign StatusLabel(const char* name, const char* caption, int x, unsigned anchors,
                                    uint32_t background, TextAlign align, const char* hint) {
  // The labels sit 3 pixels below Panel1, which ends at 126 + 582 = 708. The anchors passed in
  // must include the bottom one: Panel1 grows with the window, and a label left at y 711 would end
  // up underneath it. Width and height are placeholders, as the text sets the size.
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
                  DesignFont{"Tahoma", 11}},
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
                  DesignFont{"Tahoma", 11}},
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

#if defined(_WIN32)
// Must equal the number of field rows that kSettingsControls holds under the same platform
// condition, because everything below the fields and the window's height are computed from it.
// With 3 here and the NetworkRoot row present, the general check would land at 10 + 3 * 62 = 196,
// right on that row's caption.
constexpr int kSettingsRows = 3;
#else
constexpr int kSettingsRows = 4;
#endif

// One field of the settings window: a row of caption, edit and Browse…
// button, with the field's check on the line below.
constexpr int kFieldRow = 62;
// `row` counts from 0, and a row's parts share its offset of row * kFieldRow. Within a row the
// caption covers y 10 to 26, the edit 27 to 49 and the check 51 to 69, and the next caption starts
// at 72, so a taller part needs a larger kFieldRow.
constexpr ControlDesign FieldLabel(const char* name, const char* caption, int row) {
  return ControlDesign{name,  ControlKind::kLabel, "", {12, 10 + row * kFieldRow, 380, 16}, kLT, Dock::kNone,
                       Arial(11, true), kDesignBlack, kTransparent, TextAlign::kLeftCentre, false, caption};
}
// `width` depends on whether the row has a Browse button: 418 ends at x 430, 6 before the button
// at 436, while 508 runs to x 520, where the button would have ended.
constexpr ControlDesign FieldEdit(const char* name, const char* hint, int row, int width) {
  return ControlDesign{name,        ControlKind::kEdit, "",    {12, 27 + row * kFieldRow, width, 22},
                       kLTR,        Dock::kNone,        Arial(11), kDesignBlack,
                       kTransparent, TextAlign::kLeftCentre, false, "", hint};
}
// Anchored to the right while the edit beside it stretches, so the gap between the two stays 6
// pixels at any window width.
constexpr ControlDesign FieldBrowse(const char* name, int row) {
  return ControlDesign{name, ControlKind::kButton, "", {436, 27 + row * kFieldRow, 84, 22}, kTR, Dock::kNone,
                       Arial(11), kDesignBlack, kTransparent, TextAlign::kCentre, false, "Browse...",
                       "Choose the folder"};
}
constexpr ControlDesign FieldCheck(const char* name, int row) {
  // The caption starts empty because the sentence depends on the value being checked. The label
  // spans the full 508 pixels, under the button as well, to leave room for a long sentence.
  return ControlDesign{name,  ControlKind::kLabel, "", {12, 51 + row * kFieldRow, 508, 18}, kLTR, Dock::kNone,
                       Arial(11), kDesignBlack, kTransparent, TextAlign::kLeftTop, false, ""};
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
    ControlDesign{"lbGeneralCheck", ControlKind::kLabel, "", {12, 10 + kSettingsRows * kFieldRow, 508, 18},
                  kLTR, Dock::kNone, Arial(11), kDesignBlack, kTransparent, TextAlign::kLeftTop, false, ""},
    ControlDesign{"lbRefusal", ControlKind::kLabel, "", {12, 30 + kSettingsRows * kFieldRow, 508, 18},
                  kLTR, Dock::kNone, Arial(11, true), kDesignMaroon, kTransparent, TextAlign::kLeftTop, false, ""},
    ControlDesign{"btOK", ControlKind::kButton, "", {356, 56 + kSettingsRows * kFieldRow, 80, 26},
                  kAnchorRight | kAnchorBottom, Dock::kNone, Arial(11), kDesignBlack, kTransparent,
                  TextAlign::kCentre, false, "OK", "Store the settings and watch these folders"},
    ControlDesign{"btCancel", ControlKind::kButton, "", {440, 56 + kSettingsRows * kFieldRow, 80, 26},
                  kAnchorRight | kAnchorBottom, Dock::kNone, Arial(11), kDesignBlack, kTransparent,
                  TextAlign::kCentre, false, "Cancel", "Change nothing"},
};
// clang-format on

constexpr WindowDesign kSettingsWindow{"SettingsForm", kSettingsTitle,
                                       {532, 90 + kSettingsRows * kFieldRow}, {400, 90 + kSettingsRows * kFieldRow},
                                       kDesignSilver, Arial(11), kSettingsControls};

}  // namespace

// The rectangles of docked controls add up exactly: in Panel1, 30 + 402 + 8 + 142 = 582, and in
// Panel6, 18 + 92 + 30 plus a border of 1 at top and bottom = 142. Resizing one of them means
// adjusting its neighbours. The reference is to a compile-time constant, so it stays valid for the
// whole run.
const WindowDesign& MainWindowDesign() { return kMainWindow; }

// The height follows the number of rows: 90 + 4 * 62 = 338, or 276 with three rows. OK and Cancel
// then end at 56 + 248 + 26 = 330, 8 above the bottom edge.
const WindowDesign& SettingsWindowDesign() { return kSettingsWindow; }

std::span<const MenuItemDesign> MainMenuDesign() {
  // Static because the returned span only points at the items; an ordinary local array would be
  // gone by the time the caller read it.
  static constexpr MenuItemDesign kItems[] = {
      {MainMenuCommand::kSettings, "Settings...", true},
      {MainMenuCommand::kHistory, "History...", false},
      {MainMenuCommand::kOpenWorkingFolder, "Open the working folder", true},
      {MainMenuCommand::kAbout, "About", true},
  };
  return kItems;
}

// Gives the names of a field's caption, edit, Browse button and check, to be looked up with
// DesignOf in the settings window. They must match kSettingsControls letter for letter, and the
// compiler does not check that.
SettingsFieldControls SettingsControlsOf(SettingsField field) {
  switch (field) {
    case SettingsField::kOrder:
      return {"lbOrder", "edOrder", "btOrderBrowse", "lbOrderCheck"};
    case SettingsField::kStorage:
      return {"lbStorage", "edStorage", "btStorageBrowse", "lbStorageCheck"};
    case SettingsField::kMachineNetworkName:
      // This field is a network name, not a folder, so it has no Browse button. Test for the empty
      // name before calling DesignOf, which finds no such control and throws.
      return {"lbMachineNetworkName", "edMachineNetworkName", "", "lbMachineNetworkNameCheck"};
    case SettingsField::kNetworkRoot:
      break;
  }
  // Reached by kNetworkRoot through its break, and by any value without a case, so a new field
  // needs its own case or it silently gets these names. On Windows the table has no such controls,
  // and looking them up there throws.
  return {"lbNetworkRoot", "edNetworkRoot", "btNetworkRootBrowse", "lbNetworkRootCheck"};
}

// Returns a reference into the window's own table, not a copy, so it is good for as long as that
// table is.
const ControlDesign& DesignOf(const WindowDesign& window, std::string_view name) {
  for (const ControlDesign& c : window.controls) {
    // Compares the characters, case included, and the first match wins: a second control with the
    // same name in one window could never be found.
    if (name == c.name) return c;
  }
  // A name that is not in the table is a mismatch in the program, not a user's error, so it raises
  // an exception naming both control and window instead of returning a default row. The name is
  // copied into a string first because a string_view cannot be joined to a literal with +.
  throw std::out_of_range("no control " + std::string(name) + " in " + window.name);
}

}  // namespace tovane
