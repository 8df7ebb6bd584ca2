/*
 * Starts the simulator as a child process and turns what it left on disk into plain structs the
 * tests can compare. RunSim chains StartSim and WaitSim, then reads back the captured output.
 * ReadWorld goes from Config.ini to the status files, the day's log and the order folders, and
 * each stage uses values found by the stages before it. Text passes through Lines and then
 * CommaFields or ParseIni, while binary files are read by offset through U16 and U32, which need
 * the caller to check the length first. Layout faults are reported as non-fatal gtest failures, so
 * the code guards its own indexing after an expectation.
 */
#include "sim_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace tovane::test {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accepts one optional sign followed by digits alone, so "-5" and "+5" pass while "", "-" and " 5"
// do not. The size of the number is not checked: std::stoi still throws on a value that does not
// fit an int.
bool IsInteger(const std::string& s) {
  if (s.empty()) return false;
  std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// A folder's regular files, sorted the way the printer's volumes list them:
// without regard to case, ties by bytes.
std::vector<std::string> ListFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    // The byte comparison decides when the folded names are equal, so the order does not depend on
    // how the directory happens to be enumerated. ReadWorld numbers the .ppc files by this order.
    const std::string la = Lower(a), lb = Lower(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}

// Just the name is folded to lower case, so the suffix must be passed in lower case: ".PPC" would
// match nothing.
bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
  return name.size() >= suffix.size() && Lower(name.substr(name.size() - suffix.size())) == suffix;
}

// Checks the pairing from both sides, so a lone LF and a lone CR are each reported with their byte
// offset. Empty text fails too, through the final check for a closing CR LF.
void CheckCrLf(const std::string& text, const std::string& what) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << what << ": bare LF at byte " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << what << ": bare CR at byte " << i;
    }
  }
  EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") << what << " does not end with CR LF";
}

// A 24-bit bottom-up BMP with picture content; returns its size.
std::pair<int, int> CheckBmp(const std::string& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_GE(b.size(), 54u);
  // EXPECT_GE does not leave the function, and U32 does not check bounds, so a short file has to
  // return here before the header fields are read.
  if (b.size() < 54) return {0, 0};
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 10), 54u);
  EXPECT_EQ(U32(b, 14), 40u);
  // A positive height means the rows are stored bottom-up. A top-down file has a negative height
  // and fails the range check below.
  const int w = static_cast<int>(U32(b, 18)), h = static_cast<int>(U32(b, 22));
  EXPECT_EQ(U16(b, 26), 1u);
  EXPECT_EQ(U16(b, 28), 24u);
  EXPECT_EQ(U32(b, 30), 0u);
  EXPECT_TRUE(w >= 16 && w <= 400 && h >= 16 && h <= 400) << w << "x" << h;
  // BMP rows are padded to a multiple of four bytes. For a width of 17 the pixels take 51 bytes,
  // and (51 + 3) / 4 * 4 gives 52.
  const std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  EXPECT_EQ(b.size(), 54 + stride * static_cast<std::size_t>(h));
  // The pixel loop trusts w, h and stride for its offsets, so it may run only when they account
  // for the exact file size.
  if (b.size() != 54 + stride * static_cast<std::size_t>(h)) return {w, h};
  std::set<std::uint32_t> colours;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = 54 + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
      // Packs the three bytes of a pixel into one number so the set can count distinct colours.
      // The cast to unsigned char stops bytes above 127 from being sign-extended into the other
      // channels.
      colours.insert(static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
                     static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                     static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16);
    }
  EXPECT_GE(colours.size(), 8u) << "a thumbnail should show a picture, not a flat colour";
  return {w, h};
}

// Returns section -> key -> value and appends the section names to section_order as they occur,
// since the map itself sorts them. A repeated key keeps its last value, and a section without keys
// shows up in section_order alone.
std::map<std::string, std::map<std::string, std::string>> ParseIni(const std::string& text,
                                                                   std::vector<std::string>& section_order) {
  std::map<std::string, std::map<std::string, std::string>> ini;
  std::string section;
  for (const std::string& line : Lines(text)) {
    // front() and back() need a non-empty string, so blank lines must be dropped before the
    // section test.
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      section_order.push_back(section);
      continue;
    }
    const std::size_t eq = line.find('=');
    EXPECT_NE(eq, std::string::npos) << "not an INI line: " << line;
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c".
    if (eq != std::string::npos) ini[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return ini;
}

// Returns the header lines as well; FindRecord relies on that, as it begins its search at index 2.
std::vector<std::string> StatusLines(const fs::path& path) {
  SCOPED_TRACE(path.string());
  EXPECT_TRUE(fs::is_regular_file(path));
  const std::string text = ReadBytes(path);
  CheckCrLf(text, path.string());
  const std::vector<std::string> lines = Lines(text);
  EXPECT_GE(lines.size(), 3u) << "two header lines and at least one record";
  return lines;
}

}  // namespace

std::unique_ptr<testing::ChildProcess> StartSim(const std::vector<std::string>& args, const fs::path& out_file,
                                                const fs::path& err_file) {
  std::vector<std::string> argv = {TOVANE_SIM_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<testing::ChildProcess>(
      testing::ChildLaunch{.argv = argv, .env = {}, .out_file = out_file, .err_file = err_file});
}

int WaitSim(testing::ChildProcess& sim) {
  const std::optional<testing::ChildEnd> end = sim.WaitUntil(testing::Clock::now() + std::chrono::minutes(1));
  // -1000 lies well below any negated signal number, so a timeout cannot be mistaken for a killed
  // process.
  if (!end) return -1000;
  return end->signal != 0 ? -end->signal : end->exit_status;
}

SimResult RunSim(const std::vector<std::string>& args) {
  TempFolder io;
  const fs::path out = io.path() / "out", err = io.path() / "err";
  SimResult result;
  // The child must have ended before its output files are read, otherwise the text could be cut
  // short. The folder io must also outlive both reads, because it is removed on destruction.
  result.exit_code = WaitSim(*StartSim(args, out, err));
  result.out = ReadBytes(out);
  result.err = ReadBytes(err);
  return result;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      // Steps over the LF of a CR LF pair so that it counts as one break. "a\r\n\r\nb" therefore
      // gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::vector<std::string> CommaFields(std::string_view line) {
  // A zero byte is not a blank here. The cast keeps bytes above 127 from comparing as negative and
  // being taken for blanks.
  auto blank = [](char c) { return c != 0 && static_cast<unsigned char>(c) <= 32; };
  std::vector<std::string> fields;
  std::size_t i = 0;
  while (i < line.size() && blank(line[i])) ++i;
  while (i < line.size()) {
    std::string field;
    // Inside quotes, commas and blanks belong to the field, and a doubled quote adds one quote: "a
    // ""b""" between its outer quotes reads as a "b". A field with no closing quote runs to the
    // end of the line.
    if (line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < line.size() && line[i] != ',' && !blank(line[i])) field += line[i++];
    }
    fields.push_back(field);
    while (i < line.size() && blank(line[i])) ++i;
    if (i < line.size() && line[i] == ',') {
      // A comma that is the last character opens one more, empty field, which the outer loop would
      // not reach. The line a b,,c, gives "a", "b", "", "c" and "".
      if (i + 1 == line.size()) fields.emplace_back();
      ++i;
      while (i < line.size() && blank(line[i])) ++i;
    }
  }
  return fields;
}

// Little-endian, and unchecked: at + 1 must lie inside b. The bytes 02 01 give 258.
unsigned U16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16; }

// Without a zero byte, find returns npos and the whole input comes back. Callers compare the
// result's size with the full field width to detect a missing terminator.
std::string ZeroTerminated(std::string_view bytes) { return std::string(bytes.substr(0, bytes.find('\0'))); }

std::vector<std::string> FindRecord(const std::vector<std::string>& lines, std::string_view key,
                                    std::size_t and_index, std::string_view and_prefix) {
  for (std::size_t i = 2; i < lines.size(); ++i) {
    // The first occurrence of the key must be at index 1. This is a prefix match, so a longer key
    // that starts the same way is accepted as well.
    if (lines[i].find(key) != 1) continue;
    std::vector<std::string> fields = CommaFields(lines[i]);
    // With a non-empty and_prefix, a record that lacks field and_index or whose field begins
    // differently is passed over and the search goes on. An empty and_prefix turns this test off.
    if (!and_prefix.empty() && (fields.size() <= and_index || fields[and_index].rfind(and_prefix, 0) != 0)) continue;
    return fields;
  }
  // No match gives an empty vector, so callers must check the size before they index a field.
  return {};
}

// Uses EXPECT rather than ASSERT throughout because gtest's fatal assertions need a function
// returning void. The result may therefore be partly filled after a failure. The log has to be
// read before the order folders, whose media codes are checked against it.
WorldSeen ReadWorld(const fs::path& dir, const std::string& date) {
  WorldSeen world;

  // Config.ini: the monitor's paths, in CR LF, four sections.
  const std::string config = ReadBytes(dir / "Config.ini");
  CheckCrLf(config, "Config.ini");
  std::vector<std::string> sections;
  auto ini = ParseIni(config, sections);
  EXPECT_EQ(sections, (std::vector<std::string>{"Window", "Path", "ColWidth", "TotalColWidth"}));
  // operator[] adds an empty string for a missing key, and IsInteger rejects it, so absent and
  // malformed widths fail alike.
  for (const char* key : {"Col0", "Col1", "Col2", "Col3", "Col4"}) EXPECT_TRUE(IsInteger(ini["ColWidth"][key])) << key;
  for (const char* key : {"Col0", "Col1", "Col2"}) EXPECT_TRUE(IsInteger(ini["TotalColWidth"][key])) << key;
  auto& path = ini["Path"];
  world.host = path["MachineNetworkName"];
  EXPECT_FALSE(world.host.empty());
  for (const char* key : {"Order", "Storage", "NetworkRoot"}) {
    const std::string& value = path[key];
    EXPECT_TRUE(!value.empty() && value.front() == '/' && value.back() == '/')
        << key << " must be absolute and end with a separator: '" << value << "'";
    EXPECT_TRUE(fs::is_directory(value)) << key << "=" << value;
  }
  world.order_dir = path["Order"];
  world.storage_dir = path["Storage"];
  world.network_root = path["NetworkRoot"];
  // Stops before paths that may be wrong are opened. HasFailure covers the whole current test, so
  // a failure from before this call also ends the reading here, with the log and orders left
  // empty.
  if (::testing::Test::HasFailure()) return world;
  // Compares which folder the path refers to, not its spelling.
  EXPECT_TRUE(fs::equivalent(world.order_dir, dir / "order"));
  EXPECT_TRUE(fs::equivalent(world.storage_dir, dir / "storage"));

  // The controller's status files, found the way the monitor builds their
  // paths: NetworkRoot + host + the share path, all as text.
  const std::string share = path["NetworkRoot"] + world.host;
  const auto rd = StatusLines(share + "/QDWatch/RDStatus.sts");
  const auto pch_a = FindRecord(rd, "Pch_A");
  EXPECT_GE(pch_a.size(), 2u);
  // When the record is missing or not a number, active_channel keeps its default of 0 and the
  // range check below reports it.
  if (pch_a.size() >= 2 && IsInteger(pch_a[1])) world.active_channel = std::stoi(pch_a[1]);
  EXPECT_TRUE(world.active_channel >= 1 && world.active_channel <= 254) << "active channel";
  const auto remain = FindRecord(rd, "Remain_A");
  EXPECT_TRUE(remain.size() >= 2 && IsInteger(remain[1])) << "Remain_A";
  const auto width = FindRecord(rd, "MgzSize_A");
  EXPECT_TRUE(width.size() >= 2 && IsInteger(width[1])) << "MgzSize_A";
  const std::string ch = std::to_string(world.active_channel);
  const auto ptable = FindRecord(StatusLines(share + "/RDIF/Read/chan/p-table.usr"), "PCH", 1, ch);
  EXPECT_GE(ptable.size(), 8u) << "p-table.usr record of channel " << ch;
  if (ptable.size() >= 8) {
    EXPECT_FALSE(ptable[4].empty()) << "emulsion";
    const std::set<std::string> surfaces = {"1", "17", "33", "49", "65"};
    EXPECT_TRUE(surfaces.count(ptable[7])) << "surface code " << ptable[7];
    EXPECT_EQ(ptable[2], width.size() >= 2 ? width[1] : "") << "roll width of the active channel";
  }
  // The colon closes the channel number, so channel 1 does not match a field beginning "P12:".
  const auto est = FindRecord(StatusLines(share + "/RDIF/Read/chan/p-ch.usr"), "EST", 7, "P" + ch + ":");
  EXPECT_GE(est.size(), 8u) << "p-ch.usr EST record of channel " << ch;
  for (std::size_t i = 1; i <= 3 && i < est.size(); ++i) EXPECT_TRUE(IsInteger(est[i])) << est[i];
  const auto master = FindRecord(StatusLines(share + "/RDIF/Read/chan/M-ch.usr"), "EST", 7, "M0:");
  EXPECT_GE(master.size(), 8u) << "M-ch.usr EST record";

  // The print log.
  const fs::path log = world.order_dir / (date + ".csv");
  const std::string log_text = ReadBytes(log);
  CheckCrLf(log_text, log.string());
  const std::vector<std::string> lines = Lines(log_text);
  EXPECT_GE(lines.size(), 2u);
  std::string carried;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    SCOPED_TRACE("log line " + std::to_string(i) + ": " + lines[i]);
    const std::vector<std::string> f = CommaFields(lines[i]);
    EXPECT_GE(f.size(), 17u);
    // A short row is reported and left out of world.log, so the indexes used below up to 16 stay
    // in range.
    if (f.size() < 17) continue;
    LogRecordSeen r;
    EXPECT_TRUE(IsInteger(f[5]));
    r.sort = IsInteger(f[5]) ? std::stoi(f[5]) : -1;
    EXPECT_FALSE(f[8].empty());
    // CommaFields drops blanks outside quotes, so a leading blank can survive only in a quoted
    // field. Such a row takes the letter of the latest row that had one: "F1" followed by " 2"
    // gives media "F" for both.
    if (!f[8].empty() && f[8][0] == ' ') {
      EXPECT_FALSE(carried.empty()) << "a continuation line needs a line with a media letter before it";
      EXPECT_GE(f[8].size(), 2u) << "a continuation media field holds a blank and something after it";
      r.media = carried;
      r.carried = true;
    } else if (!f[8].empty()) {
      carried = f[8].substr(0, 1);
      r.media = carried;
    }
    r.format = f[10];
    r.ordered = IsInteger(f[14]) ? std::stoi(f[14]) : -1;
    r.status = f[16];
    EXPECT_TRUE(IsInteger(f[15]));
    r.copies = IsInteger(f[15]) ? std::stoi(f[15]) : -1;
    EXPECT_GE(r.copies, 0);
    world.log.push_back(r);
  }

  // The order storage folders of the day; every entry of the root is one
  // day's order folder (init --days lays out several days side by side).
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(world.storage_dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(entry.is_directory()) << name;
    EXPECT_EQ(name.size(), 14u) << name;
    EXPECT_EQ(name.rfind("01", 0), 0u) << name;
    // Folders of other days have their names checked but are not read further.
    if (name.rfind("01" + date, 0) == 0) folders.push_back(name);
  }
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : folders) {
    SCOPED_TRACE("order folder " + name);
    const fs::path folder = world.storage_dir / name;
    OrderSeen order;
    order.folder = name;
    EXPECT_EQ(name.size(), 14u);
    // The sort number follows "01" and the eight-digit date: 01202405150007 leaves "0007", which
    // is sort 7. The std::min keeps substr from throwing on a shorter name.
    const std::string digits = name.substr(std::min<std::size_t>(name.size(), 10));
    EXPECT_TRUE(IsInteger(digits) && digits.size() == 4);
    order.sort = IsInteger(digits) ? std::stoi(digits) : -1;
    EXPECT_GE(order.sort, 1);

    const std::vector<std::string> files = ListFiles(folder);
    std::map<std::string, std::string> by_lower;
    for (const std::string& f : files) by_lower[Lower(f)] = f;
    // Looks a name up without regard to case but returns the spelling on disk, which is needed to
    // open the file on a case-sensitive file system. An empty string means there is no such file.
    auto find = [&](const std::string& wanted) -> std::string {
      auto it = by_lower.find(Lower(wanted));
      return it == by_lower.end() ? std::string() : it->second;
    };

    const std::string ord = find(name + ".ord");
    EXPECT_FALSE(ord.empty()) << "no .ord file";
    if (!ord.empty()) {
      const std::string b = ReadBytes(folder / ord);
      EXPECT_GE(b.size(), 26u);
      if (b.size() >= 26) order.media_code = U16(b, 24);
      EXPECT_TRUE(order.media_code == 2 || order.media_code == 6) << order.media_code;
    }

    // Must be filled before the .src loop, because each .out file names its paper format by a
    // 1-based position in this list. The order of ListFiles therefore matters: number 2 means the
    // second .ppc file.
    std::vector<std::string> collections;
    for (const std::string& f : files) {
      if (!EndsWithNoCase(f, ".ppc")) continue;
      const std::string b = ReadBytes(folder / f);
      EXPECT_EQ(b.size(), 256u) << f;
      const std::string format = ZeroTerminated(b);
      EXPECT_TRUE(!format.empty() && format.size() < 256) << f;
      collections.push_back(format);
    }
    EXPECT_FALSE(collections.empty()) << "no .ppc file";

    for (const std::string& f : files) {
      if (!EndsWithNoCase(f, ".src")) continue;
      SCOPED_TRACE(f);
      const std::string base = f.substr(0, f.size() - 4);
      const std::string src = ReadBytes(folder / f);
      EXPECT_GT(src.size(), 24u);
      // Reads at most 255 bytes from offset 24. A result of the full 255 means no terminator was
      // found, which the next check rejects.
      const std::string real = src.size() > 24 ? ZeroTerminated(std::string_view(src).substr(24, 255)) : "";
      EXPECT_TRUE(!real.empty() && real.size() < 255) << "image name at offset 24";
      const std::string out_name = find(base + ".out");
      EXPECT_FALSE(out_name.empty()) << "no .out beside the .src";
      const std::string thumb = find(base + "Thm.bmp");
      EXPECT_FALSE(thumb.empty()) << "no thumbnail beside the .src";
      if (!thumb.empty()) order.thumb_sizes.push_back(CheckBmp(ReadBytes(folder / thumb), thumb));
      if (out_name.empty()) continue;
      const std::string out = ReadBytes(folder / out_name);
      EXPECT_GE(out.size(), 22u);
      if (out.size() < 22) continue;
      // The two fields take bytes 18 to 21, which is why at least 22 bytes are required above.
      const unsigned copies = U16(out, 18), collection = U16(out, 20);
      EXPECT_TRUE(collection >= 1 && collection <= collections.size()) << "paper collection " << collection;
      EXPECT_GE(copies, 1u);
      if (collection < 1 || collection > collections.size()) continue;
      const std::string& format = collections[collection - 1];
      // The count must be tested before the += below, which inserts the key. Two images with 2 and
      // 3 copies of one format leave a single entry in formats and 5 in ordered.
      if (!order.ordered.count(format)) order.formats.push_back(format);
      order.ordered[format] += static_cast<int>(copies);
      ++order.images;
    }
    EXPECT_GE(order.images, 1);
    // Every paper collection of the order is used by at least one image.
    EXPECT_EQ(order.formats.size(), collections.size());

    const std::string brk = find("Break.txt");
    if (!brk.empty()) {
      order.has_splitter = true;
      const std::string text = ReadBytes(folder / brk);
      CheckCrLf(text, "Break.txt");
      const std::vector<std::string> l = Lines(text);
      EXPECT_EQ(l.size(), 2u);
      EXPECT_TRUE(l.size() >= 2 && l[0] == "[Main]" && l[1].rfind("Name=", 0) == 0) << text;
      if (l.size() >= 2) order.splitter = l[1].substr(5);
    }

    // The log's media letters for this order agree with its .ord file.
    const std::string letter = order.media_code == 6 ? "M" : "F";
    for (const LogRecordSeen& r : world.log) {
      if (r.sort == order.sort) {
        EXPECT_EQ(r.media, letter) << "log media of sort " << r.sort;
      }
    }
    world.orders.push_back(order);
  }
  return world;
}

long long MonitorTotal(const WorldSeen& world) {
  long long total = 0;
  for (const OrderSeen& order : world.orders)
    for (const std::string& format : order.formats)
      for (const LogRecordSeen& r : world.log)
        if (r.sort == order.sort && r.format == format) {
          total += r.copies;
          // Stops at the first matching record, so with records of 3 and then 2 copies for the
          // same sort and format, 3 is added. A format with no record adds nothing.
          break;
        }
  return total;
}

// Folders have no entry of their own, so comparing two results does not reveal an extra empty
// folder.
std::map<std::string, std::string> AllFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = fs::relative(entry.path(), dir).string();
    if (rel == ".sim-tmp/run.lock") continue;
    files[rel] = ReadBytes(entry.path());
  }
  return files;
}

std::map<std::string, std::string> Normalised(const fs::path& dir) {
  auto files = AllFiles(dir);
  std::string& config = files["Config.ini"];
  const std::string abs = dir.string();
  // Searches from the start after each replacement until the path is gone. The path must be
  // spelled as it is in Config.ini, since this is a plain text match.
  for (std::size_t at; (at = config.find(abs)) != std::string::npos;) config.replace(at, abs.size(), "DIR");
  return files;
}

}  // namespace tovane::test
