/*
 * Reads the printer's status files from a machine's share and turns them into the texts and colour
 * of the state panel. An update starts from the cleared panel and takes the active channel from
 * RDStatus.sts first, because that number is the key into p-table.usr and p-ch.usr; M-ch.usr is
 * read under a fixed key. GetValue picks the fields and gives the empty text for a missing record,
 * which the number conversions turn into a fallback of -1. A FileError ends the update early and
 * keeps the values filled so far.
 */
#include "printer_state/printer_state_panel.h"

#include "common/file_access.h"
#include "common/file_lookup.h"
#include "common/numbers.h"
#include "common/text_file.h"
#include "printer_state/remaining_length.h"
#include "printer_state/status_record.h"

namespace tovane {

void ClearLabels(PrinterStatePanel& panel) {
  panel.surface = "----";
  panel.channel_est = "-";
  panel.master_est = "-";
  panel.emulse_number = "-";
  panel.width_roll = "-";
  panel.remain_length = "-";
  panel.remain_length_colour = kClBlack;
  panel.paper_channel = "-";
}

std::string_view StatusFileName(StatusFile file) {
  switch (file) {
    case StatusFile::kRDStatus:
      return "RDStatus.sts";
    case StatusFile::kPTable:
      return "p-table.usr";
    case StatusFile::kPCh:
      return "p-ch.usr";
    case StatusFile::kMCh:
      return "M-ch.usr";
  }
  // Reached only by a value that is none of the four enumerators.
  return {};
}

std::string StatusFilePath(std::string_view machine_network_name, StatusFile file) {
  std::string path = "\\\\";
  path += machine_network_name;
  path += file == StatusFile::kRDStatus ? "\\QDWatch\\" : "\\RDIF\\Read\\chan\\";
  path += StatusFileName(file);
  return path;
}

std::string FindStatusFile(std::string_view machine_network_name, StatusFile file) {
  return FindFileIgnoringCase(StatusFilePath(machine_network_name, file));
}

uint8_t ChannelFromField(std::string_view field) {
  // Conversion modulo 256 is what the 8-bit channel keeps: -1 -> 255,
  // 256 -> 0, 257 -> 1.
  return static_cast<uint8_t>(DecimalIntOr(field, -1));
}

std::optional<std::string_view> SurfaceName(uint8_t code) {
  switch (code) {
    case 1:
      return "GLOSSY";
    case 17:
      return "MATT";
    case 33:
      return "LUSTRE";
    case 49:
      return "SILK";
    case 65:
      return "PC";
    default:
      return std::nullopt;
  }
}

namespace {

// The active channel of RDStatus.sts's lines.
uint8_t ChannelOf(const std::vector<std::string>& SL) { return ChannelFromField(GetValue(SL, "", 0, "Pch_A", 1)); }

}  // namespace

uint8_t GetCurrentChannel(std::vector<std::string>& SL, std::string_view machine_network_name) {
  SL = LoadTextLines(FindStatusFile(machine_network_name, StatusFile::kRDStatus));
  return ChannelOf(SL);
}

namespace {

// The three EST values of one record joined by ':'; a missing value is an
// empty part.
std::string EstTriple(const std::vector<std::string>& lines, const std::string& key) {
  // Each part is its own scan for an EST record whose field 7 starts with `key`. With no such
  // record the result is "::", not the "-" of a cleared panel.
  return GetValue(lines, key, 7, "EST", 1) + ":" + GetValue(lines, key, 7, "EST", 2) + ":" +
         GetValue(lines, key, 7, "EST", 3);
}

}  // namespace

StateUpdate CreateUpdateState(std::string_view machine_network_name, char decimal_separator) {
  StateUpdate update;
  PrinterStatePanel& panel = update.panel;
  ClearLabels(panel);

  // One list serves all four files; each load replaces its lines. `reading`
  // and `reading_path` track the file being loaded so that a failure names it
  // as it was tried.
  std::vector<std::string> lines;
  StatusFile reading = StatusFile::kRDStatus;
  std::string reading_path;
  auto load = [&](StatusFile file) {
    reading = file;
    reading_path = FindStatusFile(machine_network_name, file);
    lines = LoadTextLines(reading_path);
  };

  try {
    // GetCurrentChannel, through `load` so that a failure names the file.
    load(StatusFile::kRDStatus);
    const uint8_t channel = ChannelOf(lines);
    // A missing Pch_A record ends here too: empty text gives -1, held as 255. Nothing has been
    // written to the panel yet, so it is still the cleared one.
    if (channel == 0 || channel == 255) {
      update.no_active_channel = true;
      return update;
    }
    const std::string ch = std::to_string(channel);
    panel.paper_channel = ch;

    // All RDStatus.sts values must be taken before the next load replaces `lines`. A field "12340"
    // becomes 12.34 on the high colour; a missing one becomes -1 mm, which rounds to zero and
    // shows "0" on the low colour.
    const double r = RemainingLengthFromField(GetValue(lines, "", 0, "Remain_A", 1), decimal_separator);
    panel.remain_length_colour = RemainingLengthColour(r);
    panel.remain_length = RemainingLengthText(r, decimal_separator);

    panel.width_roll = GetValue(lines, "", 0, "MgzSize_A", 1);

    load(StatusFile::kPTable);
    panel.emulse_number = GetValue(lines, ch, 1, "PCH", 4);
    // Only the low 8 bits count: 273 is 256 + 17 and gives MATT. A missing field becomes 255,
    // which has no name, so the surface keeps its "----".
    const uint8_t surface_code = static_cast<uint8_t>(DecimalIntOr(GetValue(lines, ch, 1, "PCH", 7), -1));
    if (const auto name = SurfaceName(surface_code)) panel.surface = std::string(*name);

    load(StatusFile::kPCh);
    // The colon closes the number in the key, so that "P1:" for channel 1 does not accept a field
    // starting with "P12:".
    panel.channel_est = EstTriple(lines, "P" + ch + ":");

    load(StatusFile::kMCh);
    panel.master_est = EstTriple(lines, "M0:");
  } catch (const FileError& error) {
    update.stop = StateUpdateStop{reading, reading_path, error.what()};
  }
  return update;
}

}  // namespace tovane
