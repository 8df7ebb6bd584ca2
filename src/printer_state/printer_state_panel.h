#pragma once
// The printer state panel as a value: what the window's upper panel shows,
// read from the four status files that the printer's software keeps on the
// printer controller PC's share.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovane {

inline constexpr uint32_t kClBlack = 0x00000000;

// The seven value labels and the length's background, named after the
// window's labels. Default-constructed it is the cleared look (ClearLabels).
struct PrinterStatePanel {
  std::string paper_channel = "-";           // lbCurrentPaperChannel
  std::string width_roll = "-";              // lbCurrentWidthRoll
  std::string surface = "----";              // lbCurrentSurface
  std::string emulse_number = "-";           // lbCurrentEmulseNumber
  std::string remain_length = "-";           // lbCurrentRemainLenght
  uint32_t remain_length_colour = kClBlack;  // its background, $00BBGGRR
  std::string channel_est = "-";             // lbCurrentChanellEST
  std::string master_est = "-";              // lbMasterChanellEST

  bool operator==(const PrinterStatePanel&) const = default;
};

// Puts the panel into its empty look: "-" everywhere, "----" for the surface,
// a black length background.
void ClearLabels(PrinterStatePanel& panel);

// The four status files, in the order an update reads them.
enum class StatusFile { kRDStatus, kPTable, kPCh, kMCh };

// "RDStatus.sts", "p-table.usr", "p-ch.usr", "M-ch.usr".
std::string_view StatusFileName(StatusFile file);

// The stored path: "\\" + machine + "\QDWatch\RDStatus.sts", or
// "\\" + machine + "\RDIF\Read\chan\" + the name for the other three. Plain
// text joined with no separator added; resolved only when read (paths.h).
std::string StatusFilePath(std::string_view machine_network_name, StatusFile file);

// The stored path an update reads: StatusFilePath with the file's name looked
// up without regard to case (file_lookup.h) and spelled as its folder spells
// it; StatusFilePath itself when no such file exists.
std::string FindStatusFile(std::string_view machine_network_name, StatusFile file);

// The channel field: a decimal integer (-1 when not one, the empty text of a
// missing record included) held as its low 8 bits. 0 and 255 mean that no
// channel is active.
uint8_t ChannelFromField(std::string_view field);

// The paper surface's name for a code's low 8 bits (1 GLOSSY, 17 MATT,
// 33 LUSTRE, 49 SILK, 65 PC), or nullopt for any other code.
std::optional<std::string_view> SurfaceName(uint8_t code);

// Loads RDStatus.sts into `SL` (replacing its lines) and returns the active
// channel. Throws FileError when the file cannot be read.
uint8_t GetCurrentChannel(std::vector<std::string>& SL, std::string_view machine_network_name);

// Where an update stopped because a status file could not be read.
struct StateUpdateStop {
  StatusFile file = StatusFile::kRDStatus;
  std::string path;    // the stored path that was read (see FindStatusFile)
  std::string reason;  // the FileError's text
};

struct StateUpdate {
  PrinterStatePanel panel;
  bool no_active_channel = false;       // channel 0 or 255: the panel stays cleared
  std::optional<StateUpdateStop> stop;  // set when a status file was unreadable
};

// The window's state update: starts from the cleared panel, reads RDStatus.sts,
// p-table.usr, p-ch.usr and M-ch.usr in that order and fills the panel value by
// value. With no active channel it ends after the first file, panel cleared.
// At the first unreadable file it ends with the panel as far as it got and
// `stop` naming the file; that is no exception, because the window shows the
// partial panel and the tool reports the file. `decimal_separator` is the
// locale's, for the remaining length.
StateUpdate CreateUpdateState(std::string_view machine_network_name, char decimal_separator);

}  // namespace tovane
