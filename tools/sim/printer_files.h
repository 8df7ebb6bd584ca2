#pragma once
// Encoders for the files that the printer's control software keeps, written
// from scratch for the simulator: pure functions from values to bytes, no disk
// access. Binary numbers are little-endian; text files end lines with CR LF and
// are in Windows-1252 (names passed in must already be in that code page).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovane::sim {

// ---- Order storage folder -------------------------------------------------

// The order file "<folder name>.ord": 64 bytes; the media code (2 = film-type
// paper "F", 6 = "M") is the 16-bit value at offset 24.
std::string EncodeOrd(int sort, std::string_view date, int image_count, int format_count,
                      std::uint32_t total_copies, char media, std::string_view station);
inline constexpr std::size_t kOrdMediaOffset = 24;

// A paper collection file "*.ppc": exactly 256 bytes, the format name
// zero-terminated at offset 0, then print settings after the terminator.
std::string EncodePpc(std::string_view format_name, int width_mm, int length_mm, int channel);
inline constexpr std::size_t kPpcSize = 256;

// An image source file "*.src": a 24-byte header, then the image's own file
// name zero-terminated and zero-padded to 260 bytes.
std::string EncodeSrc(std::uint32_t image_index, std::string_view real_name, int width, int height,
                      std::uint32_t original_size);
inline constexpr std::size_t kSrcNameOffset = 24;

// An image output file "*.out": 32 bytes; copies at offset 18, the 1-based
// paper collection number (counting the .ppc files in case-insensitive name
// order) at offset 20.
std::string EncodeOut(std::uint32_t image_index, int copies, int collection_number, int channel);
inline constexpr std::size_t kOutCopiesOffset = 18;
inline constexpr std::size_t kOutCollectionOffset = 20;

// The splitter file Break.txt: section Main, key Name.
std::string EncodeBreak(std::string_view name);

// ---- Printer controller status files ---------------------------------------

struct ChannelState {
  int number = 0;
  int width_mm = 0;
  int surface = 0;  // 1 glossy, 17 matt, 33 lustre, 49 silk, 65 PC
  std::string paper_name;
  std::string emulsion;  // six digits, shown as written
  int remain_mm = 0;
  int roll_mm = 0;
  std::array<int, 3> est{};
};

struct PrinterStatus {
  std::string host;
  int active_channel = 0;
  int prints_today = 0;
  std::vector<ChannelState> channels;
  std::array<int, 3> master_est{};
};

// QDWatch\RDStatus.sts and RDIF\Read\chan\{p-table,p-ch,M-ch}.usr: two header
// lines, then records whose key stands at the line's second character (after
// an opening double quote), fields separated by commas.
std::string EncodeRdStatus(const PrinterStatus& status);
std::string EncodePTable(const PrinterStatus& status);
std::string EncodePCh(const PrinterStatus& status);
std::string EncodeMCh(const PrinterStatus& status);

// ---- Daily print log --------------------------------------------------------

struct LogRecord {
  int job = 0;
  std::string date;  // YYYYMMDD
  int clock_seconds = 0;  // time of day
  int sort = 0;
  int channel = 0;
  int paper_width = 0;
  char media = 'F';
  bool media_carried = false;  // continuation line: media field is a quoted blank + "+"
  int surface = 0;
  std::string format;
  int size_w = 0;
  int size_l = 0;
  int images = 0;
  int ordered = 0;
  int printed = 0;
  std::string status;  // OK, CANCEL, REPRINT, INDEX
  std::string emulsion;
  std::string station;
};

// The two header lines of YYYYMMDD.csv.
std::string EncodeLogHeader(std::string_view date, std::string_view host);
// One record line (18 fields, CR LF): field 5 sort, 8 media, 10 format,
// 15 copies printed. Fields holding a blank or a comma are double-quoted.
std::string EncodeLogLine(const LogRecord& record);

// ---- The monitor's Config.ini ----------------------------------------------

struct ConfigPaths {
  std::string order;         // ends with the system's separator
  std::string storage;       // ends with the system's separator
  std::string host;          // MachineNetworkName
  std::string network_root;  // ends with '/'; empty: no NetworkRoot key (Windows has none)
};
std::string EncodeConfigIni(const ConfigPaths& paths);

// ---- Helpers shared with the world -----------------------------------------

// "YYYYMMDD" -> "YYYY/MM/DD".
std::string SlashDate(std::string_view date);
// Seconds of the day -> "HH:MM:SS".
std::string ClockText(int seconds);
// Decimal text left-padded with zeros to width.
std::string Padded(int value, int width);

}  // namespace tovane::sim
