/*
 * Builds each printer file as one byte string in memory and leaves the writing to the caller. The
 * binary encoders start from a string of the full file size filled with zero bytes and overwrite
 * it at fixed offsets, so bytes not written stay zero and the length does not change. The text
 * encoders append lines ended by kCrLf; the print log and the paper table pass free text through
 * CsvField. No state is kept between calls, so equal values give equal bytes.
 */
#include "printer_files.h"

#include <algorithm>

namespace tovane::sim {

namespace {

// Writes the low byte first and keeps 16 bits: 300 becomes 2C 01, and 65536 would become 0. Both
// bytes must already exist, since indexing does not grow the string.
void PutU16(std::string& bytes, std::size_t offset, unsigned value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  PutU16(bytes, offset, value & 0xFFFF);
  PutU16(bytes, offset + 2, value >> 16);
}

// Copies text into a fixed field; the field is zero-filled beforehand, so the
// text ends with a zero byte as long as it is shorter than the field.
void PutText(std::string& bytes, std::size_t offset, std::size_t field, std::string_view text) {
  // Takes out as many bytes as it puts in, so the offsets behind the field hold. Longer text is
  // cut to the field.
  bytes.replace(offset, std::min(text.size(), field), text.substr(0, field));
}

// A log or status field: double-quoted when it holds a blank, comma or quote,
// since outside quotes those would split it.
std::string CsvField(std::string_view text) {
  // Empty text is quoted too and appears as a pair of quotes.
  bool quote = text.empty();
  // Read as unsigned char because a Windows-1252 letter above 127 can be negative as a plain char
  // and would then pass for a blank.
  for (unsigned char c : text) {
    if (c <= ' ' || c == ',' || c == '"') quote = true;
  }
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    out += c;
    // A quote inside the text is doubled: A"B becomes "A""B".
    if (c == '"') out += '"';
  }
  return out + "\"";
}

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

std::string SlashDate(std::string_view date) {
  return std::string(date.substr(0, 4)) + "/" + std::string(date.substr(4, 2)) + "/" +
         std::string(date.substr(6, 2));
}

// Padded(7, 4) gives 0007, and a longer number is kept whole: Padded(12345, 4) gives 12345. The
// value must not be negative, as the zeros would go in front of the sign.
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

// 3661 gives 01:01:01. Hours do not wrap at midnight: 86400 gives 24:00:00.
std::string ClockText(int seconds) {
  return Padded(seconds / 3600, 2) + ":" + Padded(seconds / 60 % 60, 2) + ":" + Padded(seconds % 60, 2);
}

std::string EncodeOrd(int sort, std::string_view date, int image_count, int format_count,
                      std::uint32_t total_copies, char media, std::string_view station) {
  // The date fills its eight bytes without a terminator, while the station is cut to 35 bytes from
  // offset 28, so byte 63 stays zero and ends it.
  std::string bytes(64, '\0');
  PutText(bytes, 0, 4, "ORD1");
  PutU16(bytes, 4, 3);  // layout version
  PutU16(bytes, 6, static_cast<unsigned>(sort));
  PutText(bytes, 8, 8, date);
  PutU16(bytes, 16, static_cast<unsigned>(image_count));
  PutU16(bytes, 18, static_cast<unsigned>(format_count));
  PutU32(bytes, 20, total_copies);
  // Any media letter other than M is written as 2.
  PutU16(bytes, kOrdMediaOffset, media == 'M' ? 6 : 2);
  PutU16(bytes, 26, 0);  // priority
  PutText(bytes, 28, 35, station);
  return bytes;
}

std::string EncodePpc(std::string_view format_name, int width_mm, int length_mm, int channel) {
  std::string bytes(kPpcSize, '\0');
  // 127 is one less than the room before the width at 128, so even a cut name keeps its zero byte.
  PutText(bytes, 0, 127, format_name);
  PutU16(bytes, 128, static_cast<unsigned>(width_mm));
  PutU16(bytes, 130, static_cast<unsigned>(length_mm));
  PutU16(bytes, 132, static_cast<unsigned>(channel));
  PutU16(bytes, 134, 1);  // border-free
  return bytes;
}

std::string EncodeSrc(std::uint32_t image_index, std::string_view real_name, int width, int height,
                      std::uint32_t original_size) {
  std::string bytes(kSrcNameOffset + 260, '\0');
  PutText(bytes, 0, 4, "SRC1");
  PutU32(bytes, 4, image_index);
  PutU32(bytes, 8, static_cast<std::uint32_t>(width));
  PutU32(bytes, 12, static_cast<std::uint32_t>(height));
  PutU32(bytes, 16, original_size);
  PutU16(bytes, 20, 0);  // rotation
  PutU16(bytes, 22, 1);  // flags
  // Cut at 259 of the 260 bytes, again to keep the terminator.
  PutText(bytes, kSrcNameOffset, 259, real_name);
  return bytes;
}

std::string EncodeOut(std::uint32_t image_index, int copies, int collection_number, int channel) {
  std::string bytes(32, '\0');
  PutText(bytes, 0, 4, "OUT1");
  PutU32(bytes, 4, image_index);
  PutU16(bytes, 8, 100);  // crop width, percent
  PutU16(bytes, 10, 100);  // crop height, percent
  PutU16(bytes, 12, 0);    // density correction
  PutU16(bytes, 14, 0);    // colour correction
  PutU16(bytes, 16, 1);    // flags
  PutU16(bytes, kOutCopiesOffset, static_cast<unsigned>(copies));
  PutU16(bytes, kOutCollectionOffset, static_cast<unsigned>(collection_number));
  PutU16(bytes, 22, static_cast<unsigned>(channel));
  return bytes;
}

std::string EncodeBreak(std::string_view name) {
  return "[Main]\r\nName=" + std::string(name) + "\r\n";
}

std::string EncodeRdStatus(const PrinterStatus& status) {
  // Stays null when no channel has the active number. Status, width and remaining paper are then
  // written as 0, though Pch_A still carries the number.
  const ChannelState* active = nullptr;
  for (const ChannelState& c : status.channels) {
    if (c.number == status.active_channel) active = &c;
  }
  std::string out;
  out += "[RDStatus]";
  out += kCrLf;
  out += "Version=2.40;Unit=A;Host=" + status.host;
  out += kCrLf;
  auto record = [&](std::string_view key, const std::string& value) {
    out += "\"" + std::string(key) + "\"," + value;
    out += kCrLf;
  };
  record("Status_A", active ? "1" : "0");
  record("Pch_A", std::to_string(status.active_channel));
  record("MgzSize_A", std::to_string(active ? active->width_mm : 0));
  record("Remain_A", std::to_string(active ? active->remain_mm : 0));
  record("Prints_A", std::to_string(status.prints_today));
  record("Pch_B", "0");
  record("Remain_B", "0");
  return out;
}

std::string EncodePTable(const PrinterStatus& status) {
  std::string out = ";P-TABLE " + std::to_string(status.channels.size());
  out += kCrLf;
  out += ";PCH,Channel,Width,Paper,Emulsion,RollLength,Lot,Surface";
  out += kCrLf;
  for (const ChannelState& c : status.channels) {
    // Only the paper name is quoted at need; the emulsion goes in as it is and must hold no comma.
    out += "\"PCH\"," + std::to_string(c.number) + "," + std::to_string(c.width_mm) + "," +
           CsvField(c.paper_name) + "," + c.emulsion + "," + std::to_string(c.roll_mm) + ",0," +
           std::to_string(c.surface);
    out += kCrLf;
  }
  return out;
}

std::string EncodePCh(const PrinterStatus& status) {
  std::string out = ";P-CH " + std::to_string(status.channels.size());
  out += kCrLf;
  out += ";Key,R,G,B,Gamma,Lut,Offset,Id";
  out += kCrLf;
  for (const ChannelState& c : status.channels) {
    // Ties the channel's two lines, CHN and EST, together: channel 3 with width 152 gives
    // "P3:152". The count in the first header line is of channels, so 2 there stands above four
    // records.
    const std::string id = "\"P" + std::to_string(c.number) + ":" + std::to_string(c.width_mm) + "\"";
    out += "\"CHN\"," + std::to_string(c.number) + "," + std::to_string(c.width_mm) + "," +
           std::to_string(c.surface) + ",0,0,0," + id;
    out += kCrLf;
    out += "\"EST\"," + std::to_string(c.est[0]) + "," + std::to_string(c.est[1]) + "," +
           std::to_string(c.est[2]) + ",100,0,0," + id;
    out += kCrLf;
  }
  return out;
}

std::string EncodeMCh(const PrinterStatus& status) {
  std::string out = ";M-CH 1";
  out += kCrLf;
  out += ";Key,R,G,B,Gamma,Lut,Offset,Id";
  out += kCrLf;
  out += "\"EST\"," + std::to_string(status.master_est[0]) + "," + std::to_string(status.master_est[1]) +
         "," + std::to_string(status.master_est[2]) + ",100,0,0,\"M0:MASTER\"";
  out += kCrLf;
  return out;
}

std::string EncodeLogHeader(std::string_view date, std::string_view host) {
  std::string out = "\"PRINTLOG\",\"3.1\"," + CsvField(host) + "," + SlashDate(date);
  out += kCrLf;
  out += "Job,Date,Time,OrderID,Station,Sort,Channel,Width,Media,Surface,Format,SizeW,SizeL,Images,Ordered,"
         "Printed,Status,Emulsion";
  out += kCrLf;
  return out;
}

std::string EncodeLogLine(const LogRecord& r) {
  // The continuation mark carries its own quotes because it holds a blank; it takes the place of
  // the media letter.
  const std::string media = r.media_carried ? std::string("\" +\"") : std::string(1, r.media);
  // The order ID is 01, the date and the sort padded to four digits: sort 42 on 20240305 gives
  // 01202403050042. A sort above 9999 makes it longer.
  std::string out = std::to_string(r.job) + "," + SlashDate(r.date) + "," + ClockText(r.clock_seconds) + ",01" +
                    r.date + Padded(r.sort, 4) + "," + CsvField(r.station) + "," + std::to_string(r.sort) + "," +
                    std::to_string(r.channel) + "," + std::to_string(r.paper_width) + "," + media + "," +
                    std::to_string(r.surface) + "," + CsvField(r.format) + "," + std::to_string(r.size_w) + "," +
                    std::to_string(r.size_l) + "," + std::to_string(r.images) + "," + std::to_string(r.ordered) +
                    "," + std::to_string(r.printed) + "," + r.status + "," + r.emulsion;
  out += kCrLf;
  return out;
}

std::string EncodeConfigIni(const ConfigPaths& paths) {
  std::string out;
  // The text is copied before the call returns, so the views of temporary strings passed below
  // stay valid long enough.
  auto line = [&](std::string_view text) {
    out += text;
    out += kCrLf;
  };
  line("[Window]");
  line("Left=0");
  line("Top=0");
  line("Splitter=235");
  line("[Path]");
  line("Order=" + paths.order);
  line("Storage=" + paths.storage);
  line("MachineNetworkName=" + paths.host);
  if (!paths.network_root.empty()) line("NetworkRoot=" + paths.network_root);
  line("[ColWidth]");
  line("Col0=32");
  line("Col1=76");
  line("Col2=125");
  line("Col3=39");
  line("Col4=64");
  line("[TotalColWidth]");
  line("Col0=100");
  line("Col1=31");
  line("Col2=33");
  return out;
}

}  // namespace tovane::sim
