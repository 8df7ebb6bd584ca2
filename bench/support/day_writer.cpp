/*
 * Lays out a synthetic printer's day on disk, or counts up one that already exists, and returns a
 * Day of paths and totals for later calls to work from. WriteDay makes the two folders, writes the
 * log in one piece, then fills one folder per order while a running image number passes from order
 * to order. AddOrder extends the same Day and relies on its totals being current, since they
 * supply the next sort, image and job numbers. Written content depends only on the arguments and
 * these indices, so equal shapes give equal bytes.
 */
#include "support/day_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/dir_listing.h"
#include "common/file_access.h"
#include "storage_viewer/bgr24_image.h"
#include "storage_viewer/bmp_file.h"

namespace tovane::bench {

namespace {

namespace fs = std::filesystem;

// Indexed by sort number plus the format's position in the order, both for the .ppc files and for
// the log, so the two agree: sort 5 has 10x15 first and 13x18 second. Changing one index means
// changing the other.
constexpr std::array<const char*, 5> kFormats = {"10x15", "13x18", "15x21", "20x30", "9x13"};
constexpr std::array<const char*, 4> kSplitters = {"Walk-in", "Kiosk", "Express", "Web orders"};

// A value wider than `width` is kept whole, not cut: 10000 at width 4 stays five characters, so
// callers that need a fixed width reduce the value first.
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), '0');
  return text;
}

// Low byte first, so 6 becomes 06 00. The string must already reach past `at` + 1, as nothing is
// appended.
void PutU16(std::string& bytes, size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// An existing folder is accepted, so a day can be written over an earlier one. Parents are not
// created, so callers go from the top down.
void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot make folder " + path + ": " + std::strerror(errno));
}

// A picture with some structure, so that nothing downstream meets a
// degenerate one-colour image.
std::string ThumbnailBytes(int width, int height, int seed) {
  // One side at zero or below is enough to replace both with 1.
  if (width <= 0 || height <= 0) {
    width = 1;
    height = 1;
  }
  Bgr24Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.At(x, y, 0) = static_cast<uint8_t>(x * 255 / width);
      image.At(x, y, 1) = static_cast<uint8_t>(y * 255 / height);
      // The image number shifts this channel, so neighbouring images of one size differ. The cast
      // wraps at 256: x 5, y 3 and seed 250 give 6 + 250, stored as 0.
      image.At(x, y, 2) = static_cast<uint8_t>((x ^ y) + seed);
    }
  }
  return EncodeBmp(image.View());
}

std::string LogLine(int job, const std::string& date, int sort, const std::string& format, char media, int ordered,
                    int printed) {
  const std::string slash_date = date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2);
  // One second per job from 08:00:00, wrapping after 14 hours: job 20000 is stamped 13:33:20, and
  // job 50400 is back at 08:00:00.
  const int seconds = 8 * 3600 + job % (14 * 3600);
  const std::string clock =
      Padded(seconds / 3600, 2) + ":" + Padded(seconds / 60 % 60, 2) + ":" + Padded(seconds % 60, 2);
  // The fourth field is built just as WriteOrderFolder builds the folder name, which ties a record
  // to its order. The fields must stay in the order LogHeader names them.
  return std::to_string(job) + "," + slash_date + "," + clock + ",01" + date + Padded(sort, 4) + ",\"Counter " +
         std::to_string(sort % 3 + 1) + "\"," + std::to_string(sort) + "," + std::to_string(job % 2 + 1) +
         ",152," + std::string(1, media) + ",1,\"" + format + "\",102,152," + std::to_string(ordered % 7 + 1) + "," +
         std::to_string(ordered) + "," + std::to_string(printed) + ",OK,5123" + Padded(job % 1000, 3) + "\r\n";
}

std::string LogHeader(const std::string& date) {
  return "\"PRINTLOG\",\"3.1\",\"MINILAB-PC\"," + date.substr(0, 4) + "/" + date.substr(4, 2) + "/" +
         date.substr(6, 2) +
         "\r\nJob,Date,Time,OrderID,Station,Sort,Channel,Width,Media,Surface,Format,SizeW,SizeL,Images,Ordered,"
         "Printed,Status,Emulsion\r\n";
}

// The folder of the order with index `o` (sort number o + 1) and `count`
// images, numbered on from `image_number`.
void WriteOrderFolder(const std::string& storage_path, const std::string& date, int o, int count,
                      const DayShape& shape, int& image_number) {
  // At least 1 keeps the modulo for the .out files valid; at most 3 keeps an order's formats
  // distinct, as kFormats has five.
  const int formats = std::clamp(shape.formats_per_order, 1, 3);
  const int sort = o + 1;
  const std::string name = "01" + date + Padded(sort, 4);
  const std::string folder = storage_path + name + "/";
  MakeFolder(folder);

  std::string ord(64, '\0');
  // Every fifth order gets the other value, and WritePrintLog gives those same sort numbers media
  // M.
  PutU16(ord, 24, sort % 5 == 0 ? 6 : 2);
  WriteFileBytes(folder + name + ".ord", ord);
  // The first test also guards the modulo against zero. With 9, orders 0, 9 and 18 get Walk-in,
  // Kiosk and Express, and order 36 starts the names again.
  if (shape.splitter_every > 0 && o % shape.splitter_every == 0) {
    WriteFileBytes(folder + "Break.txt",
                   std::string("[Main]\r\nName=") + kSplitters[static_cast<size_t>(o / shape.splitter_every) %
                                                               kSplitters.size()] +
                       "\r\n");
  }
  for (int k = 0; k < formats; ++k) {
    std::string ppc(256, '\0');
    const std::string format = kFormats[static_cast<size_t>((sort + k) % kFormats.size())];
    std::memcpy(ppc.data(), format.data(), format.size());
    WriteFileBytes(folder + "pc" + Padded(k + 1, 2) + ".ppc", ppc);
  }
  // `i` restarts in each order and names the files; `image_number` runs on through the caller's
  // reference and picks the camera name and thumbnail size.
  for (int i = 0; i < count; ++i, ++image_number) {
    const std::string base = folder + Padded(i + 1, 4);
    // A 260-byte name field at 24, so the 255 bytes read there are all in
    // the file.
    std::string src(24 + 260, '\0');
    const std::string real_name = "DSC_" + Padded(image_number % 10000, 4) + ".JPG";
    std::memcpy(src.data() + 24, real_name.data(), real_name.size());
    WriteFileBytes(base + ".src", src);
    std::string out(32, '\0');
    PutU16(out, 18, 1 + i % 3);
    PutU16(out, 20, 1 + i % formats);
    WriteFileBytes(base + ".out", out);
    // The size list must not be empty, or the modulo divides by zero. With eight sizes, image 9
    // takes the second.
    const auto& size = shape.thumbnail_sizes[static_cast<size_t>(image_number) % shape.thumbnail_sizes.size()];
    WriteFileBytes(base + "Thm.bmp", ThumbnailBytes(size.first, size.second, image_number));
  }
}

}  // namespace

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WritePrintLog(const std::string& path, const std::string& date, int lines, int orders) {
  std::string text = LogHeader(date);
  text.reserve(static_cast<size_t>(lines) * 110 + text.size());
  // By the afternoon the printer is through about six orders in ten; the
  // rest have no record yet, so their lookups scan the whole log.
  const int printed_orders = std::max(1, orders * 6 / 10);
  // Two formats per printed order, whatever the shape says; the minimum of one order keeps `i %
  // pairs` valid. For 1000 orders there are 600 printed and 1200 pairs, so i = 1200 is the first
  // reprint, of sort 1.
  const int pairs = printed_orders * 2;
  for (int i = 0; i < lines; ++i) {
    // The first lines print each printed order's formats once; the rest are
    // reprints of the same orders, as a long day's log holds.
    const int pair = i % pairs;
    // Pair 7 is sort 4 with its second format, index (4 + 1) % 5, which is 10x15.
    const int sort = pair / 2 + 1;
    const std::string format = kFormats[static_cast<size_t>((sort + pair % 2) % kFormats.size())];
    // Ordered runs from 3 to 7, and each eleventh line, starting with the first, records one print
    // fewer than ordered.
    text += LogLine(i + 1, date, sort, format, sort % 5 == 0 ? 'M' : 'F', 3 + sort % 5, 3 + sort % 5 - (i % 11 == 0));
  }
  WriteFileBytes(path, text);
}

DayShape BusyDayShape(const std::string& date, bool small) {
  DayShape shape;
  shape.date = date;
  shape.orders = small ? 5 : 300;
  shape.images = small ? 30 : 1900;
  shape.log_lines = small ? 6 : 330;
  shape.formats_per_order = 2;
  shape.splitter_every = 9;
  return shape;
}

// With no log lines WriteDay still writes the log, holding just its two header lines.
DayShape ThumbnailOrderShape(int images) {
  DayShape shape;
  shape.orders = 1;
  shape.images = images;
  shape.log_lines = 0;
  shape.splitter_every = 0;
  shape.thumbnail_sizes = {{160, 120}, {120, 160}, {150, 100}, {100, 150},
                           {100, 100}, {160, 90},  {90, 160},  {128, 96}};
  return shape;
}

Day WriteDay(const std::string& root_in, const DayShape& shape) {
  Day day;
  // The path must not be empty, because back() needs a last character.
  day.root = root_in.back() == '/' ? root_in : root_in + "/";
  day.order_path = day.root + "order/";
  day.storage_path = day.root + "storage/";
  day.date = shape.date;
  MakeFolder(day.order_path);
  MakeFolder(day.storage_path);

  WritePrintLog(day.order_path + day.date + ".csv", day.date, shape.log_lines, shape.orders);
  day.log_lines = shape.log_lines;

  int image_number = 0;
  // 1900 images over 300 orders give the first 100 orders 7 each and the others 6. With no orders
  // the body never runs, so its divisions never meet zero.
  for (int o = 0; o < shape.orders; ++o) {
    // Images spread evenly: the first (images % orders) orders get one more.
    const int count = shape.images / shape.orders + (o < shape.images % shape.orders ? 1 : 0);
    WriteOrderFolder(day.storage_path, day.date, o, count, shape, image_number);
    day.images += count;
    ++day.orders;
  }
  return day;
}

void AddOrder(Day& day, const DayShape& shape, int images) {
  int image_number = day.images;
  // Before the increment `day.orders` is the new order's zero-based index; after it, the same
  // field is its sort number, which the log record uses. With 300 orders present, index 300
  // becomes sort 301.
  WriteOrderFolder(day.storage_path, day.date, day.orders, images, shape, image_number);
  ++day.orders;
  day.images += images;
  // The printer takes the order in and prints its first format: one record.
  std::ofstream log(day.order_path + day.date + ".csv", std::ios::binary | std::ios::app);
  log << LogLine(day.log_lines + 1, day.date, day.orders, kFormats[static_cast<size_t>(day.orders) % kFormats.size()],
                 'F', 4, 4);
  if (!log) throw std::runtime_error("cannot append to the print log of " + day.date);
  ++day.log_lines;
}

Day ReadSimWorld(const std::string& world_in) {
  Day day;
  day.root = world_in.back() == '/' ? world_in : world_in + "/";
  day.order_path = day.root + "order/";
  day.storage_path = day.root + "storage/";
  for (const DirEntry& entry : ListFolder(day.order_path)) {
    // If several logs match, the last one listed sets the date.
    if (!entry.is_dir && MatchesPattern(entry.name, "????????.csv")) day.date = entry.name.substr(0, 8);
  }
  if (day.date.empty()) throw std::runtime_error("no print log in " + day.order_path + "; is this a tovane-sim world?");
  std::ifstream log(day.order_path + day.date + ".csv", std::ios::binary);
  std::string line;
  int lines = 0;
  while (std::getline(log, line)) ++lines;
  // Takes off the two header lines; a shorter log counts as empty.
  day.log_lines = std::max(0, lines - 2);
  for (const DirEntry& entry : ListFolder(day.storage_path)) {
    if (!entry.is_dir || !MatchesPattern(entry.name, "01" + day.date + "*")) continue;
    ++day.orders;
    for (const DirEntry& file : ListFolder(day.storage_path + entry.name))
      if (!file.is_dir && MatchesPattern(file.name, "*.src")) ++day.images;
  }
  return day;
}

void WriteFolderTree(const std::string& root, int count) {
  MakeFolder(root);
  int made = 0;
  // Group folders count towards `count` too: 2500 gives two groups of 1 + 999 and a third with 499
  // inside.
  for (int group = 0; made < count; ++group) {
    const std::string group_folder = root + "/d" + Padded(group, 3);
    MakeFolder(group_folder);
    ++made;
    for (int i = 0; i < 999 && made < count; ++i, ++made) MakeFolder(group_folder + "/" + Padded(i, 4));
  }
}

OrdersContext ContextOf(const Day& day) {
  OrdersContext ctx;
  ctx.StoragePath = day.storage_path;
  ctx.OrderPath = day.order_path;
  ctx.DateText = day.date;
  return ctx;
}

}  // namespace tovane::bench
