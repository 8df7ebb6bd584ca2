#pragma once
// Config.ini: the window's placement, the splitter-group panel's height, the
// three locations of the printer's data, NetworkRoot (Linux only), the column
// widths of the two grids and how many requests a reader of the share keeps in
// flight.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/grid_columns.h"

namespace tovane {

struct Settings {
  // Window section: outer geometry. Before LoadSettings they hold the window's
  // current (designed) values, which serve as defaults.
  int left = 0;
  int top = 0;
  int width = 220;
  int height = 769;
  // Height of the splitter-group panel; the operator drags it, and a first
  // start shows it at kDefaultSplitter whatever the window was designed with.
  int splitter = kDefaultSplitter;
  static constexpr int kDefaultSplitter = 235;

  // Path section, used exactly as stored (see paths.h).
  std::string order_path;
  std::string storage_path;
  std::string machine_network_name;
  std::string network_root;  // Linux only: where \\HOST\SHARE is mounted

  // Column widths of the orders grid and the totals grid, by column; the
  // designed widths by default.
  std::array<int, kOrdersColumns> col_widths = DesignedWidths(kOrdersColumnDesigns);
  std::array<int, kTotalsColumns> total_col_widths = DesignedWidths(kTotalsColumnDesigns);

  // Share section: how many file requests the rebuild keeps in flight at
  // once (1: one at a time). A share serves many at once.
  int share_requests = kDefaultRequests;
  static constexpr int kDefaultRequests = 16;
  static constexpr int kMaxRequests = 256;

  // Attention section: whether the monitor warns in the tray and on the
  // desktop, and when. Minutes may be fractional.
  struct Attention {
    bool enabled = true;
    double idle_minutes = 10;   // the print log still for this long while copies wait
    double paper_minutes = 15;  // the roll's forecast under this
    // How long a lamp stays red before it is an alert. Read only: a shop has
    // no reason to change it, so it is not written; a test shortens it.
    double trouble_seconds = 30;
    bool operator==(const Attention&) const = default;
  };
  Attention attention;
};

inline constexpr const char* kDefaultOrderPath = "C:\\Program Files\\rsystem\\r1\\apldata\\Order\\Trans\\";
inline constexpr const char* kDefaultStoragePath = "D:\\Storage\\";
// The printer controller PC's usual host name on the shop's network.
inline constexpr const char* kDefaultMachineNetworkName = "MINILAB-PC";

// Reads `path` into `settings`. Window values and widths default to what
// `settings` holds; a width is taken only when greater than 0; a text key that
// is present but empty gives the empty text; absent paths take the defaults
// above (NetworkRoot: "/mnt/"). A missing file means all defaults; nothing is
// created. Share/Requests below 1 or not a number gives 16, above 256 gives
// 256. Attention values that are not numbers, or are negative, take their
// defaults (Enabled: 0 is off, anything else on). Never throws.
void LoadSettings(const std::string& path, Settings& settings);

// How a [Share] Requests value is taken: a number from 1 to 256 as it
// stands; anything else gives the value used instead and why (absent or
// empty: 16 without a fault).
struct ShareRequestsValue {
  enum class Fault { kNone, kNotANumber, kBelowOne, kAboveMaximum };
  int used = Settings::kDefaultRequests;
  Fault fault = Fault::kNone;
};
ShareRequestsValue ShareRequestsOf(std::string_view text);

// An [Attention] duration (minutes or seconds) as Config.ini holds it: "10",
// "0.25", or "0,5" from a hand edit on a machine with a comma separator.
// Nothing when the text is empty, not a number, negative or beyond 1e6.
std::optional<double> AttentionDurationOf(std::string_view text);
// The text a duration is written as: "10", "0.25" (six significant digits).
std::string AttentionDurationText(double value);

// Writes every key in the fixed order (Window: Left, Top, Width, Height,
// Splitter; Path: Order, Storage, MachineNetworkName[, NetworkRoot]; ColWidth:
// Col0.. one per orders column; TotalColWidth: Col0.. one per totals
// column; Share: Requests; Attention: Enabled, IdleMinutes, PaperMinutes),
// key by key. Throws FileError at the
// first key that cannot be written; the keys before it stay written.
// Without `with_paths` the Path section is left as the file has it.
void SaveSettings(const std::string& path, const Settings& settings, bool with_paths = true);

}  // namespace tovane
