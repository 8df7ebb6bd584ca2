#include "world.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <numeric>

#include "file_output.h"
#include "rng.h"
#include "sim_error.h"
#include "thumbnail.h"

namespace tovane::sim {

namespace {

// The print formats the shop sells, the channel whose roll they print on, and
// the print's width across the roll and length along it (the paper it uses).
struct FormatInfo {
  const char* name;
  int channel;
  int width_mm;
  int length_mm;
  int weight;  // how often customers order it
};

constexpr std::array<FormatInfo, 6> kFormats = {{
    {"10x15", 1, 152, 102, 50},
    {"13x18", 2, 127, 178, 14},
    {"10x15 Glossy", 4, 102, 152, 10},
    {"9x13", 5, 89, 127, 10},
    {"20x30", 3, 203, 305, 8},
    {"15x21", 1, 152, 210, 8},
}};

// The index print (a contact sheet of the order) is logged like a format, but
// no order folder holds a paper collection for it.
constexpr FormatInfo kIndexPrint = {"Index", 1, 152, 102, 0};

const FormatInfo& FormatOf(const std::string& name) {
  for (const FormatInfo& f : kFormats)
    if (name == f.name) return f;
  return kIndexPrint;
}

struct ChannelInfo {
  int number;
  int width_mm;
  int surface;
  const char* paper;
  int roll_mm;
};

constexpr std::array<ChannelInfo, 5> kChannels = {{
    {1, 152, 33, "Lustre 152", 176000},
    {2, 127, 17, "Matt 127", 176000},
    {3, 203, 65, "PC 203", 93000},
    {4, 102, 1, "Glossy 102", 176000},
    {5, 89, 49, "Silk 89", 176000},
}};

constexpr std::array<const char*, 7> kSplitterNames = {"Walk-in", "Kiosk", "Express", "Web orders",
                                                       "School photos", "Afternoon", "Wedding Novak"};

constexpr std::array<int, 2> kThumbSizes[] = {{160, 120}, {120, 160}, {150, 100}, {100, 150},
                                              {100, 100}, {160, 90},  {90, 160},  {128, 96}};

constexpr int kLastSort = 9999;
constexpr int kEndOfDay = 24 * 3600 - 1;

std::uint32_t Lo(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
std::uint32_t Hi(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// ---- Order folders -----------------------------------------------------------

struct ImageFile {
  std::string base;       // file name without extension
  std::string real_name;  // the customer's file name, Windows-1252
  int format = 0;         // index into OrderContent::order.formats
  int copies = 1;
  int thumb_w = 0, thumb_h = 0;
  std::uint32_t picture_seed = 0;
};

struct OrderContent {
  Order order;
  std::vector<std::string> ppc_files;  // per format
  std::vector<int> collection_number;  // per format: 1-based, case-insensitive name order
  std::vector<ImageFile> images;
  std::string src_ext = ".src", out_ext = ".out", ppc_ext = ".ppc", thumb_suffix = "Thm.bmp";
  std::optional<std::string> splitter;
};

std::string RealName(int style, int number) {
  switch (style) {
    case 0: return "IMG_" + Padded(number, 4) + ".JPG";
    case 1: return "DSC" + Padded(number, 5) + ".JPG";
    case 2: return "P" + Padded(number, 7) + ".jpg";
    case 3: return "Foto " + Padded(number % 1000, 3) + ".jpg";
    case 4: return "Hochzeit M\xFCller " + Padded(number % 1000, 3) + ".jpg";  // u-umlaut in Windows-1252
    default: return "\xC9t\xE9 \xE0 Nice " + Padded(number % 100, 2) + ".jpeg";  // accents in Windows-1252
  }
}

OrderContent MakeOrder(Rng& rng, int sort, std::optional<std::string> splitter) {
  OrderContent content;
  Order& order = content.order;
  order.sort = sort;
  order.media = rng.Chance(80) ? 'F' : 'M';
  static constexpr std::array<const char*, 4> kStations = {"POS1", "POS2", "KIOSK", "WEB"};
  static constexpr std::array<int, 4> kStationWeights = {40, 25, 20, 15};
  order.station = kStations[rng.Weighted(kStationWeights)];

  // Which formats: one to three different ones.
  static constexpr std::array<int, 3> kFormatCountWeights = {60, 30, 10};
  const int format_count = static_cast<int>(rng.Weighted(kFormatCountWeights)) + 1;
  std::array<int, kFormats.size()> weights{};
  for (std::size_t i = 0; i < kFormats.size(); ++i) weights[i] = kFormats[i].weight;
  for (int k = 0; k < format_count; ++k) {
    const std::size_t pick = rng.Weighted(weights);
    weights[pick] = 0;
    order.formats.push_back(OrderFormat{kFormats[pick].name, 0, 0, -1, false});
  }

  // File naming. Most orders are lower-case; now and then a station writes
  // upper-case names, which the monitor must match without regard to case.
  const int naming = rng.Between(0, 9);
  const std::string prefix = naming < 5 ? "" : (naming < 9 ? "img" : "IMG");
  if (naming == 9) {
    content.src_ext = ".SRC";
    content.out_ext = ".OUT";
    content.ppc_ext = ".PPC";
    content.thumb_suffix = "THM.BMP";
  }
  // Paper collection names alternate in case ("pc01", "PC02", ...), so that
  // byte order and case-insensitive order disagree, as they can on the
  // printer's volumes; the collection numbers follow the case-insensitive one.
  for (int k = 0; k < format_count; ++k)
    content.ppc_files.push_back((k % 2 == 0 && naming != 9 ? "pc" : "PC") + Padded(k + 1, 2) + content.ppc_ext);
  std::vector<int> by_name(static_cast<std::size_t>(format_count));
  std::iota(by_name.begin(), by_name.end(), 0);
  std::sort(by_name.begin(), by_name.end(), [&](int a, int b) {
    const std::string la = Lower(content.ppc_files[a]), lb = Lower(content.ppc_files[b]);
    return la != lb ? la < lb : content.ppc_files[a] < content.ppc_files[b];
  });
  content.collection_number.assign(static_cast<std::size_t>(format_count), 0);
  for (int pos = 0; pos < format_count; ++pos) content.collection_number[by_name[pos]] = pos + 1;

  // The images: per format a few, each with its copies; their numbering mixes
  // the formats, as customers pick pictures in any order.
  std::vector<int> image_formats;
  for (int k = 0; k < format_count; ++k) {
    const int n = rng.Chance(80) ? rng.Between(1, 5) : rng.Between(6, 12);
    for (int i = 0; i < n; ++i) image_formats.push_back(k);
  }
  for (std::size_t i = image_formats.size(); i > 1; --i)
    std::swap(image_formats[i - 1], image_formats[static_cast<std::size_t>(rng.Between(0, static_cast<int>(i) - 1))]);
  const int name_style = static_cast<int>(rng.Between(0, 5));
  const int first_number = rng.Between(1, 9000);
  for (std::size_t i = 0; i < image_formats.size(); ++i) {
    ImageFile image;
    image.base = prefix + Padded(static_cast<int>(i) + 1, 4);
    image.real_name = RealName(name_style, first_number + static_cast<int>(i));
    image.format = image_formats[i];
    static constexpr std::array<int, 4> kCopyWeights = {70, 18, 10, 2};
    switch (rng.Weighted(kCopyWeights)) {
      case 0: image.copies = 1; break;
      case 1: image.copies = 2; break;
      case 2: image.copies = rng.Between(3, 5); break;
      default: image.copies = 10; break;
    }
    const auto& size = kThumbSizes[rng.Between(0, static_cast<int>(std::size(kThumbSizes)) - 1)];
    image.thumb_w = size[0];
    image.thumb_h = size[1];
    image.picture_seed = rng.Next();
    order.formats[static_cast<std::size_t>(image.format)].ordered += image.copies;
    order.formats[static_cast<std::size_t>(image.format)].images += 1;
    content.images.push_back(image);
  }
  content.splitter = std::move(splitter);
  return content;
}

void WriteOrderFolder(const fs::path& folder, const std::string& date, const OrderContent& content) {
  MakeFolders(folder);
  const Order& order = content.order;
  const std::string name = "01" + date + Padded(order.sort, 4);
  std::uint32_t total = 0;
  for (const OrderFormat& f : order.formats) total += static_cast<std::uint32_t>(f.ordered);
  WriteFile(folder / (name + ".ord"),
            EncodeOrd(order.sort, date, static_cast<int>(content.images.size()),
                      static_cast<int>(order.formats.size()), total, order.media, order.station));
  for (std::size_t k = 0; k < order.formats.size(); ++k) {
    const FormatInfo& info = FormatOf(order.formats[k].name);
    WriteFile(folder / content.ppc_files[k],
              EncodePpc(order.formats[k].name, info.width_mm, info.length_mm, info.channel));
  }
  for (std::size_t i = 0; i < content.images.size(); ++i) {
    const ImageFile& image = content.images[i];
    const FormatInfo& info = FormatOf(order.formats[static_cast<std::size_t>(image.format)].name);
    const int w = image.thumb_w * 25, h = image.thumb_h * 25;
    WriteFile(folder / (image.base + content.src_ext),
              EncodeSrc(static_cast<std::uint32_t>(i + 1), image.real_name, w, h,
                        static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h) / 6));
    WriteFile(folder / (image.base + content.out_ext),
              EncodeOut(static_cast<std::uint32_t>(i + 1), image.copies,
                        content.collection_number[static_cast<std::size_t>(image.format)], info.channel));
    WriteFile(folder / (image.base + content.thumb_suffix),
              EncodeBmp24(PaintThumbnail(image.picture_seed, image.thumb_w, image.thumb_h)));
  }
  if (content.splitter) WriteFile(folder / "Break.txt", EncodeBreak(*content.splitter));
}

// ---- Paper channels ------------------------------------------------------------

std::string NewEmulsion(Rng& rng) { return Padded(rng.Between(0, 999999), 6); }

std::array<int, 3> NewEst(Rng& rng) { return {rng.Between(95, 140), rng.Between(95, 140), rng.Between(95, 140)}; }

ChannelState& ChannelOf(World& world, int number) {
  for (ChannelState& c : world.printer.channels)
    if (c.number == number) return c;
  throw IoError("the simulator state names paper channel " + std::to_string(number) + ", which it does not have");
}

// ---- Printing ------------------------------------------------------------------

// What one batch of printing produced: the log lines to append and remarks for
// the step's report line.
struct PrintBatch {
  std::string log;
  std::vector<std::string> rolls;  // roll changes, "new roll on channel 3"
  bool chan_files_changed = false;
};

void PrintLine(World& world, Rng& rng, const Order& order, const std::string& format, int ordered, int copies,
               int images, const char* status, bool carried, PrintBatch& batch) {
  const FormatInfo& info = FormatOf(format);
  ChannelState& channel = ChannelOf(world, info.channel);
  const int need = copies * info.length_mm;
  if (channel.remain_mm < need + 300) {
    // The roll would run out in the middle of the job: the operator loads a
    // new roll first (new emulsion, new EST values).
    channel.remain_mm = channel.roll_mm;
    channel.emulsion = NewEmulsion(rng);
    channel.est = NewEst(rng);
    batch.rolls.push_back("new roll on channel " + std::to_string(channel.number));
    batch.chan_files_changed = true;
  }
  channel.remain_mm -= need;
  world.printer.active_channel = channel.number;
  world.printer.prints_today += copies;
  world.clock = std::min(kEndOfDay, world.clock + rng.Between(25, 95) + copies * 4);

  LogRecord r;
  r.job = world.next_job++;
  r.date = world.date;
  r.clock_seconds = world.clock;
  r.sort = order.sort;
  r.channel = channel.number;
  r.paper_width = channel.width_mm;
  r.media = order.media;
  r.media_carried = carried;
  r.surface = channel.surface;
  r.format = format;
  r.size_w = info.width_mm;
  r.size_l = info.length_mm;
  r.images = images;
  r.ordered = ordered;
  r.printed = copies;
  r.status = status;
  r.emulsion = channel.emulsion;
  r.station = order.station;
  batch.log += EncodeLogLine(r);
}

// Prints one format of an order for the first time: its first log record,
// the only one the monitor counts.
void PrintFormat(World& world, Rng& rng, Order& order, std::size_t k, int copies, bool carried,
                 PrintBatch& batch) {
  OrderFormat& f = order.formats[k];
  const char* status = copies == 0 ? "CANCEL" : "OK";
  PrintLine(world, rng, order, f.name, f.ordered, copies, f.images, status, carried, batch);
  f.logged = copies;
}

// How many copies a print run of a format gives: mostly all, sometimes fewer
// (paper jam, operator stopped it), rarely none (cancelled).
int CopiesToPrint(Rng& rng, int ordered) {
  const int roll = rng.Between(0, 99);
  if (roll < 3) return 0;
  if (roll < 12 && ordered >= 2) return rng.Between(1, ordered - 1);
  return ordered;
}

Order* FirstUnprinted(World& world) {
  for (Order& o : world.orders)
    for (const OrderFormat& f : o.formats)
      if (f.logged < 0) return &o;
  return nullptr;
}

// A format printed short that has not been reprinted yet.
std::pair<Order*, std::size_t> FirstShortfall(World& world) {
  for (Order& o : world.orders)
    for (std::size_t k = 0; k < o.formats.size(); ++k) {
      const OrderFormat& f = o.formats[k];
      if (f.logged > 0 && f.logged < f.ordered && !f.reprinted) return {&o, k};
    }
  return {nullptr, 0};
}

// Prints the rest of a short format again; the monitor ignores this second
// record of the same sort and format, as it ignores every record after the first.
void Reprint(World& world, Rng& rng, Order& order, std::size_t k, PrintBatch& batch) {
  OrderFormat& f = order.formats[k];
  PrintLine(world, rng, order, f.name, f.ordered, f.ordered - f.logged, f.images, "REPRINT", false, batch);
  f.reprinted = true;
}

void IndexPrint(World& world, Rng& rng, const Order& order, PrintBatch& batch) {
  int images = 0;
  for (const OrderFormat& f : order.formats) images += f.images;
  PrintLine(world, rng, order, kIndexPrint.name, 1, 1, images, "INDEX", true, batch);
}

void WriteChanFiles(const World& world, const WorldLayout& layout) {
  ReplaceFile(layout.chan / "p-table.usr", EncodePTable(world.printer), layout.staging);
  ReplaceFile(layout.chan / "p-ch.usr", EncodePCh(world.printer), layout.staging);
  ReplaceFile(layout.chan / "M-ch.usr", EncodeMCh(world.printer), layout.staging);
}

// What Config.ini tells the monitor: the folders in the system's own spelling,
// each ending with its separator. On Linux the shares are reached through
// NetworkRoot (DIR/net/); Windows has no such key: there the controller is
// reached as \\HOST\..., or, without a share, as \\?\DIR\net\HOST\...,
// which the monitor forms as "\\" + MachineNetworkName + "\QDWatch\".
ConfigPaths MonitorPaths(const WorldLayout& layout, const std::string& host, bool no_share) {
#if defined(_WIN32)
  auto folder = [](const fs::path& p) { return p.string() + "\\"; };
  std::string machine = host;
  if (no_share) {
    // The long-path prefix takes a full local path as it is; a world on a
    // share (\\server\folder) takes the prefix's UNC form.
    const std::string local = (layout.network_root / host).string();
    machine = local.rfind("\\\\", 0) == 0 ? "?\\UNC\\" + local.substr(2) : "?\\" + local;
  }
  return ConfigPaths{folder(layout.order), folder(layout.storage), machine, ""};
#else
  (void)no_share;
  auto folder = [](const fs::path& p) { return p.string() + "/"; };
  return ConfigPaths{folder(layout.order), folder(layout.storage), host, folder(layout.network_root)};
#endif
}

std::string RemainText(int mm) { return std::to_string(mm / 1000) + "." + Padded(mm % 1000 / 10, 2) + " m"; }

}  // namespace

// ---- Layout --------------------------------------------------------------------

WorldLayout::WorldLayout(const fs::path& world_dir, const std::string& host)
    : dir(world_dir),
      network_root(world_dir / "net"),
      qdwatch(network_root / host / "QDWatch"),
      chan(network_root / host / "RDIF" / "Read" / "chan"),
      order(world_dir / "order"),
      storage(world_dir / "storage"),
      staging(world_dir / ".sim-tmp"),
      state_file(world_dir / "sim-state.ini"),
      config(world_dir / "Config.ini") {}

fs::path WorldLayout::LogFile(const std::string& date) const { return order / (date + ".csv"); }

fs::path WorldLayout::OrderFolder(const std::string& date, int sort) const {
  return storage / ("01" + date + Padded(sort, 4));
}

long long World::Total() const {
  long long total = 0;
  for (const Order& o : orders)
    for (const OrderFormat& f : o.formats)
      if (f.logged >= 0) total += f.logged;
  return total;
}

// ---- init ------------------------------------------------------------------------

namespace {

// YYYYMMDD `days` later (earlier when negative).
std::string ShiftDate(const std::string& date, int days) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{year{std::stoi(date.substr(0, 4))} / std::stoi(date.substr(4, 2)) /
                                    std::stoi(date.substr(6, 2))} +
                           std::chrono::days{days}};
  return Padded(static_cast<int>(ymd.year()), 4) + Padded(static_cast<int>(static_cast<unsigned>(ymd.month())), 2) +
         Padded(static_cast<int>(static_cast<unsigned>(ymd.day())), 2);
}

// The orders of a day taken in so far, their folders written, and what the
// printer got through of them by the morning; returns the log lines printed.
std::string TakeInAndPrintMorning(World& world, Rng& rng, const WorldLayout& layout, int orders_wanted) {
  // The orders taken in so far; sort numbers climb, with the odd gap where an
  // order was cancelled at the counter.
  int sort = 0;
  for (int i = 0; i < orders_wanted; ++i) {
    sort += rng.Chance(8) ? 2 : 1;
    if (sort > kLastSort) break;
    std::optional<std::string> splitter;
    if (i == 0)
      splitter = "Morning";
    else if (rng.Chance(14))
      splitter = kSplitterNames[static_cast<std::size_t>(rng.Between(0, static_cast<int>(kSplitterNames.size()) - 1))];
    OrderContent content = MakeOrder(rng, sort, splitter);
    WriteOrderFolder(layout.OrderFolder(world.date, sort), world.date, content);
    world.orders.push_back(content.order);
  }

  // What the printer got through this morning: the first orders completely,
  // a few in part, the rest still waiting. One job was printed short and one
  // cancelled; the short one is reprinted at the end.
  const int n = static_cast<int>(world.orders.size());
  const int done = n * 6 / 10;
  const int part = std::max(n >= 4 ? 1 : 0, n / 10);
  const int short_order = done / 2;
  const int cancelled_order = done >= 3 ? done / 3 : -1;
  PrintBatch batch;
  for (int i = 0; i < done; ++i) {
    Order& order = world.orders[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < order.formats.size(); ++k) {
      const bool last = k + 1 == order.formats.size();
      int copies = order.formats[k].ordered;
      if (i == short_order && last && copies >= 2) copies = rng.Between(1, copies - 1);
      if (i == cancelled_order && k == 0) copies = 0;
      PrintFormat(world, rng, order, k, copies, k > 0, batch);
    }
    if (rng.Chance(15)) IndexPrint(world, rng, order, batch);
  }
  for (int i = done; i < done + part && i < n; ++i) {
    Order& order = world.orders[static_cast<std::size_t>(i)];
    if (order.formats.size() >= 2)
      PrintFormat(world, rng, order, 0, order.formats[0].ordered, false, batch);
    else if (order.formats[0].ordered >= 2)
      PrintFormat(world, rng, order, 0, rng.Between(1, order.formats[0].ordered - 1), false, batch);
  }
  if (auto [order, k] = FirstShortfall(world); order) Reprint(world, rng, *order, k, batch);

  return batch.log;
}

}  // namespace

std::vector<PastDay> InitWorld(const WorldLayout& layout, const InitOptions& options) {
  Rng rng({Lo(options.seed), Hi(options.seed), 0x494E4954u});
  World world;
  world.date = options.date;
  world.seed = options.seed;
  world.host = options.host;
  world.clock = 8 * 3600 + 30 * 60 + rng.Between(0, 900);
  world.printer.host = options.host;
  for (const ChannelInfo& info : kChannels) {
    ChannelState c;
    c.number = info.number;
    c.width_mm = info.width_mm;
    c.surface = info.surface;
    c.paper_name = info.paper;
    c.roll_mm = info.roll_mm;
    // Rolls part used from earlier days; some nearly empty.
    c.remain_mm = rng.Chance(30) ? rng.Between(6000, 20000) : rng.Between(20000, info.roll_mm);
    c.emulsion = NewEmulsion(rng);
    c.est = NewEst(rng);
    world.printer.channels.push_back(c);
  }
  world.printer.active_channel = 1;
  world.printer.master_est = {rng.Between(110, 130), rng.Between(110, 130), rng.Between(110, 130)};

  for (const fs::path& p : {layout.qdwatch, layout.chan, layout.order, layout.storage, layout.staging})
    MakeFolders(p);

  // The days before, oldest first, each laid out as the current day's
  // morning is (order folders and print log) by a generator of its own, so
  // that the current day is what the seed alone makes it, with or without
  // them.
  std::vector<PastDay> past;
  for (int back = options.days - 1; back >= 1; --back) {
    Rng day_rng({Lo(options.seed), Hi(options.seed), 0x44415953u, static_cast<std::uint32_t>(back)});
    World day = world;
    day.date = ShiftDate(options.date, -back);
    day.orders.clear();
    const std::string log = TakeInAndPrintMorning(day, day_rng, layout, options.orders);
    WriteFile(layout.LogFile(day.date), EncodeLogHeader(day.date, day.host) + log);
    past.push_back(PastDay{day.date, static_cast<int>(day.orders.size()), day.Total()});
  }

  const std::string log = TakeInAndPrintMorning(world, rng, layout, options.orders);
  WriteFile(layout.LogFile(world.date), EncodeLogHeader(world.date, world.host) + log);
  WriteChanFiles(world, layout);
  WriteFile(layout.qdwatch / "RDStatus.sts", EncodeRdStatus(world.printer));
  WriteFile(layout.config, EncodeConfigIni(MonitorPaths(layout, world.host, options.no_share)));
  SaveWorld(world, layout);
  return past;
}

// ---- run -------------------------------------------------------------------------

std::string RunStep(World& world, const WorldLayout& layout, bool paused) {
  ++world.step;
  Rng rng({Lo(world.seed), Hi(world.seed), 0x52554E20u, static_cast<std::uint32_t>(world.step)});
  const std::string prefix = "step " + std::to_string(world.step) + ": ";
  Order* head = FirstUnprinted(world);
  const int last_sort = world.orders.empty() ? 0 : world.orders.back().sort;
  const bool can_take = last_sort < kLastSort;
  std::string report;

  if (can_take && (head == nullptr || rng.Chance(30))) {
    // A new order comes in: its folder is finished in the staging area and
    // renamed into the storage root in one go, so the monitor never meets a
    // folder without its .ord file. The rename itself is not among the changes
    // the watchers notice; the explicit last-access change on the new folder is.
    const int sort = std::min(kLastSort, last_sort + (rng.Chance(8) ? 2 : 1));
    OrderContent content = MakeOrder(rng, sort, std::nullopt);
    const fs::path target = layout.OrderFolder(world.date, sort);
    const fs::path scratch = StagingName(layout.staging, target.filename().string());
    WriteOrderFolder(scratch, world.date, content);
    std::error_code ec;
    fs::rename(scratch, target, ec);
    if (ec) throw IoError("cannot move new order folder to '" + target.string() + "': " + ec.message());
    TouchAccessTime(target);
    world.orders.push_back(content.order);
    int copies = 0;
    for (const OrderFormat& f : content.order.formats) copies += f.ordered;
    report = prefix + "new order " + std::to_string(sort) + " (" + content.order.media + "): " +
             std::to_string(content.order.formats.size()) + " format(s), " + std::to_string(content.images.size()) +
             " image(s), " + std::to_string(copies) + " copies ordered";
  } else if (paused) {
    int waiting = 0;
    for (const Order& o : world.orders)
      for (const OrderFormat& f : o.formats)
        if (f.logged < 0) waiting += f.ordered;
    report = prefix + "paused: " + std::to_string(waiting) + " copies wait";
  } else if (head != nullptr) {
    // Print the next waiting order, up to two of its formats per step.
    PrintBatch batch;
    std::string done;
    int printed_formats = 0;
    for (std::size_t k = 0; k < head->formats.size() && printed_formats < 2; ++k) {
      OrderFormat& f = head->formats[k];
      if (f.logged >= 0) continue;
      const int copies = CopiesToPrint(rng, f.ordered);
      PrintFormat(world, rng, *head, k, copies, printed_formats > 0, batch);
      done += (printed_formats > 0 ? ", " : "") + f.name + " " + std::to_string(copies) + "/" +
              std::to_string(f.ordered);
      ++printed_formats;
    }
    report = prefix + "printed order " + std::to_string(head->sort) + ": " + done;
    if (FirstUnprinted(world) != head && rng.Chance(10)) {
      IndexPrint(world, rng, *head, batch);
      report += ", index print";
    }
    if (auto [order, k] = FirstShortfall(world); order && rng.Chance(35)) {
      report += "; reprinted " + std::to_string(order->formats[k].ordered - order->formats[k].logged) + " of " +
                order->formats[k].name + " for order " + std::to_string(order->sort);
      Reprint(world, rng, *order, k, batch);
    }
    for (const std::string& roll : batch.rolls) report += "; " + roll;
    const ChannelState& active = ChannelOf(world, world.printer.active_channel);
    report += "; channel " + std::to_string(active.number) + ", " + RemainText(active.remain_mm) + " left";

    const fs::path log = layout.LogFile(world.date);
    if (!fs::exists(log)) WriteFile(log, EncodeLogHeader(world.date, world.host));
    AppendToFile(log, batch.log);
    // Appending is a content write, which the watchers do not notice; the
    // printer's software marks the log by touching its last-access time.
    TouchAccessTime(log);
    if (batch.chan_files_changed) WriteChanFiles(world, layout);
    ReplaceFile(layout.qdwatch / "RDStatus.sts", EncodeRdStatus(world.printer), layout.staging);
    TouchAccessTime(layout.qdwatch / "RDStatus.sts");
  } else {
    report = prefix + "idle: every order is printed and the day's sort numbers are used up";
  }
  SaveWorld(world, layout);
  return report;
}

}  // namespace tovane::sim
