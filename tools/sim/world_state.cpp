// sim-state.ini: what the simulator knows between runs. Everything else it
// needs is in this file too, so that a run never has to read back the files it
// writes for the monitor (and cannot be misled by a fault in them).
#include <charconv>
#include <map>
#include <sstream>

#include "file_output.h"
#include "sim_error.h"
#include "world.h"

namespace tovane::sim {

namespace {

// Triple reads this form back: {3,0,12} is written as "3,0,12".
std::string Join(const std::array<int, 3>& v) {
  return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
}

// The keys stay in a list rather than a map because an order's section repeats Format once per
// print format, and their order has to survive a save and load.
struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // in file order; keys may repeat
};

// Turns the state text into sections and typed values. It opens no file itself; the path serves
// only to name the file in error messages.
class StateReader {
 public:
  explicit StateReader(fs::path path) : path_(std::move(path)) {}

  // Being [[noreturn]], it lets Get end in a call to it without a return statement.
  [[noreturn]] void Bad(const std::string& why) const {
    throw IoError("'" + path_.string() + "' is not a valid simulator state: " + why);
  }

  // Works strictly line by line and trims no blanks, so a space beside '=' becomes part of the key
  // or the value.
  std::vector<Section> Parse(const std::string& text) const {
    std::vector<Section> sections;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      // Skipped lines count too, so the number in an error message matches the line in the file.
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        // A lone "[" fails here as well, since its last character is not ']'; the size() - 2 below
        // therefore cannot wrap around.
        if (line.back() != ']') Bad("line " + std::to_string(number));
        sections.push_back(Section{line.substr(1, line.size() - 2), {}});
        continue;
      }
      // Only the first '=' separates, so a value may hold more of them: "Paper=a=b" gives the
      // value "a=b". A key ahead of the first section has nowhere to go and is refused.
      const std::size_t eq = line.find('=');
      if (eq == std::string::npos || sections.empty()) Bad("line " + std::to_string(number));
      sections.back().keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return sections;
  }

  // The first match wins if a key repeats. The result refers into the section, so it is valid only
  // as long as the section lives. An empty value is returned as such; only a missing key throws.
  const std::string& Get(const Section& s, const std::string& key) const {
    for (const auto& [k, v] : s.keys)
      if (k == key) return v;
    Bad("section [" + s.name + "] has no key " + key);
  }

  long long Number(const std::string& text, const std::string& what) const {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character that does not fit, so "12x" is caught by p != end.
    // Empty text, a leading blank or '+', and values beyond long long are reported through ec.
    if (ec != std::errc() || p != end) Bad(what + " is not a number");
    return v;
  }

  int Int(const Section& s, const std::string& key) const {
    return static_cast<int>(Number(Get(s, key), "[" + s.name + "] " + key));
  }

  // Empty pieces are kept: "a||b" gives three parts and an empty text gives one. Callers can thus
  // check the field count before they index.
  std::vector<std::string> Split(const std::string& text, char sep) const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t at = text.find(sep, start);
      parts.push_back(text.substr(start, at - start));
      if (at == std::string::npos) return parts;
      start = at + 1;
    }
  }

  std::array<int, 3> Triple(const Section& s, const std::string& key) const {
    const auto parts = Split(Get(s, key), ',');
    if (parts.size() != 3) Bad("[" + s.name + "] " + key + " needs three numbers");
    return {static_cast<int>(Number(parts[0], key)), static_cast<int>(Number(parts[1], key)),
            static_cast<int>(Number(parts[2], key))};
  }

 private:
  fs::path path_;
};

}  // namespace

// Builds the whole text first and hands it over in a single ReplaceFile call. The key names must
// match those LoadWorld asks for. Texts are written unescaped, so none may hold a line break, and
// a format name no '|'.
void SaveWorld(const World& world, const WorldLayout& layout) {
  std::string out = "; The state of a simulated printer's day, kept by tovane-sim between runs.\n";
  out += "[Day]\nDate=" + world.date + "\nSeed=" + std::to_string(world.seed) + "\nHost=" + world.host +
         "\nStep=" + std::to_string(world.step) + "\nClock=" + std::to_string(world.clock) +
         "\nNextJob=" + std::to_string(world.next_job) +
         "\nActiveChannel=" + std::to_string(world.printer.active_channel) +
         "\nPrintsToday=" + std::to_string(world.printer.prints_today) +
         "\nMasterEst=" + Join(world.printer.master_est) + "\n";
  for (const ChannelState& c : world.printer.channels) {
    out += "[Channel" + std::to_string(c.number) + "]\nWidth=" + std::to_string(c.width_mm) +
           "\nSurface=" + std::to_string(c.surface) + "\nPaper=" + c.paper_name + "\nEmulsion=" + c.emulsion +
           "\nRemain=" + std::to_string(c.remain_mm) + "\nRoll=" + std::to_string(c.roll_mm) +
           "\nEst=" + Join(c.est) + "\n";
  }
  for (const Order& o : world.orders) {
    out += "[Order" + Padded(o.sort, 4) + "]\nMedia=" + std::string(1, o.media) + "\nStation=" + o.station + "\n";
    // Format=name|ordered|images|copies of the first log record (-1: none)|reprinted
    for (const OrderFormat& f : o.formats)
      out += "Format=" + f.name + "|" + std::to_string(f.ordered) + "|" + std::to_string(f.images) + "|" +
             std::to_string(f.logged) + "|" + (f.reprinted ? "1" : "0") + "\n";
  }
  ReplaceFile(layout.state_file, out, layout.staging);
}

// Sections are told apart by name and may come in any sequence, except that orders must ascend
// among themselves. Sections with other names are ignored.
World LoadWorld(const fs::path& world_dir) {
  const fs::path path = world_dir / "sim-state.ini";
  std::error_code ec;
  // With the error code overload a failed lookup does not throw but ends in the same message as a
  // missing file.
  if (!fs::exists(path, ec))
    throw IoError("'" + world_dir.string() + "' holds no simulator world (no sim-state.ini); run 'tovane-sim init " +
                  world_dir.string() + "' first");
  const StateReader reader(path);
  const std::vector<Section> sections = reader.Parse(ReadWholeFile(path));
  World world;
  bool have_day = false;
  for (const Section& s : sections) {
    if (s.name == "Day") {
      have_day = true;
      world.date = reader.Get(s, "Date");
      if (world.date.size() != 8) reader.Bad("Date must have eight digits");
      const std::string& seed = reader.Get(s, "Seed");
      // Parsed straight into the unsigned 64-bit field, because Number works in long long and
      // would refuse seeds above 9223372036854775807.
      auto [p, err] = std::from_chars(seed.data(), seed.data() + seed.size(), world.seed);
      if (err != std::errc() || p != seed.data() + seed.size()) reader.Bad("Seed is not a number");
      world.host = reader.Get(s, "Host");
      // The host is saved once but held in two places, so both are set here.
      world.printer.host = world.host;
      world.step = reader.Int(s, "Step");
      world.clock = reader.Int(s, "Clock");
      world.next_job = reader.Int(s, "NextJob");
      world.printer.active_channel = reader.Int(s, "ActiveChannel");
      world.printer.prints_today = reader.Int(s, "PrintsToday");
      world.printer.master_est = reader.Triple(s, "MasterEst");
    } else if (s.name.rfind("Channel", 0) == 0) {
      ChannelState c;
      // "Channel2" gives 2; a bare "Channel" leaves empty text, which Number refuses.
      c.number = static_cast<int>(reader.Number(s.name.substr(7), "channel section name"));
      c.width_mm = reader.Int(s, "Width");
      c.surface = reader.Int(s, "Surface");
      c.paper_name = reader.Get(s, "Paper");
      c.emulsion = reader.Get(s, "Emulsion");
      c.remain_mm = reader.Int(s, "Remain");
      c.roll_mm = reader.Int(s, "Roll");
      c.est = reader.Triple(s, "Est");
      world.printer.channels.push_back(c);
    } else if (s.name.rfind("Order", 0) == 0) {
      Order o;
      // Leading zeros do no harm, as from_chars reads base ten: "Order0012" gives 12.
      o.sort = static_cast<int>(reader.Number(s.name.substr(5), "order section name"));
      const std::string& media = reader.Get(s, "Media");
      if (media != "F" && media != "M") reader.Bad("[" + s.name + "] Media must be F or M");
      o.media = media[0];
      o.station = reader.Get(s, "Station");
      // Goes through the keys directly, since Get would return only the first Format.
      for (const auto& [k, v] : s.keys) {
        if (k != "Format") continue;
        const auto parts = reader.Split(v, '|');
        if (parts.size() != 5) reader.Bad("[" + s.name + "] Format needs five parts");
        // "A|12|3|-1|0" means 12 copies ordered over 3 images, not logged yet and not reprinted.
        // Any last part other than "1" counts as not reprinted.
        o.formats.push_back(OrderFormat{parts[0], static_cast<int>(reader.Number(parts[1], "Format")),
                                        static_cast<int>(reader.Number(parts[2], "Format")),
                                        static_cast<int>(reader.Number(parts[3], "Format")), parts[4] == "1"});
      }
      if (o.formats.empty()) reader.Bad("[" + s.name + "] has no Format");
      // Keeps World::orders strictly ascending, so a repeated sort number is refused too.
      if (!world.orders.empty() && o.sort <= world.orders.back().sort) reader.Bad("orders out of sequence");
      world.orders.push_back(std::move(o));
    }
  }
  // Checked after the loop because the section may stand anywhere. A world without orders is
  // accepted, one without channels is not.
  if (!have_day) reader.Bad("no [Day] section");
  if (world.printer.channels.empty()) reader.Bad("no [Channel] sections");
  return world;
}

}  // namespace tovane::sim
