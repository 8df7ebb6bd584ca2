// How well the paper forecast foretells a roll's end, on a day of tovane-sim
// printing steadily: the simulator goes on one step at a time, each step
// taking the simulator's own default interval of 3 s on a clock of our own;
// after each step the printer's state is read as the window reads it and fed
// to attention. When a channel gets a new roll, every forecast made for the
// old one is held against the time it actually lasted from that forecast.
//
//   tovane_forecast_accuracy SIM_EXE DIR [STEPS] [SEED]
//
// Prints, per horizon (how much of the roll's life was still ahead when the
// forecast was made), how many forecasts there were and their error relative
// to the time that actually remained: the median and the 90th percentile of
// its size, and the share within 20 %.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "attention/attention.h"
#include "common/paths.h"
#include "printer_state/printer_state_panel.h"

namespace {

using tovane::AttentionTime;

struct Forecast {
  AttentionTime made = 0;
  double minutes_left = 0;
};

struct Error {
  double horizon_min = 0;  // the time that actually remained
  double relative = 0;     // (forecast - actual) / actual
};

int Run(const std::string& sim, const std::string& dir, int steps, const std::string& seed) {
  std::filesystem::remove_all(dir);
  const std::string init = "\"" + sim + "\" init \"" + dir + "\" --orders 40 --seed " + seed + " > /dev/null";
  if (std::system(init.c_str()) != 0) return 1;
  tovane::SetNetworkRoot(dir + "/net/");
  AttentionTime now = 1'800'000'000'000;
  tovane::Attention attention(tovane::Settings::Attention{}, [&now] { return now; });
  std::map<int, std::vector<Forecast>> open;  // per channel, for its present roll
  std::map<int, double> last_remaining;
  std::vector<Error> errors;
  int rolls = 0;
  const std::string step = "\"" + sim + "\" run \"" + dir + "\" --interval-ms 0 --steps 1 > /dev/null";
  for (int i = 0; i < steps; ++i) {
    if (std::system(step.c_str()) != 0) return 1;
    now += 3000;
    const tovane::StateUpdate state = tovane::CreateUpdateState("MINILAB-PC", '.');
    const int channel = std::atoi(state.panel.paper_channel.c_str());
    const double remaining = std::atof(state.panel.remain_length.c_str());
    if (channel > 0 && last_remaining.count(channel) && remaining > last_remaining[channel] + 1.0) {
      // A new roll on `channel`: the old one lasted until now.
      for (const Forecast& f : open[channel]) {
        const double actual = static_cast<double>(now - f.made) / 60000.0;
        if (actual > 0) errors.push_back(Error{actual, (f.minutes_left - actual) / actual});
      }
      open[channel].clear();
      ++rolls;
    }
    if (channel > 0) last_remaining[channel] = remaining;
    attention.StateRead(state.panel);
    const std::optional<tovane::PaperOutlook> outlook = attention.Forecast().Outlook();
    if (outlook && outlook->minutes_left && outlook->channel == channel)
      open[channel].push_back(Forecast{now, *outlook->minutes_left});
  }
  std::printf("%d steps of 3 s (%.1f h of printing), %d roll changes, %zu forecasts checked\n", steps,
              steps * 3.0 / 3600.0, rolls, errors.size());
  struct Band {
    const char* name;
    double from, to;
  };
  const Band bands[] = {{"all", 0, 1e9},
                        {"under 15 min ahead", 0, 15},
                        {"15 to 60 min ahead", 15, 60},
                        {"over 60 min ahead", 60, 1e9}};
  std::printf("%-20s %8s %14s %14s %12s %12s\n", "horizon", "count", "median |err|", "90th |err|",
              "within 20%", "median err");
  for (const Band& b : bands) {
    std::vector<double> size, signed_err;
    for (const Error& e : errors) {
      if (e.horizon_min < b.from || e.horizon_min >= b.to) continue;
      size.push_back(std::abs(e.relative));
      signed_err.push_back(e.relative);
    }
    if (size.empty()) continue;
    std::sort(size.begin(), size.end());
    std::sort(signed_err.begin(), signed_err.end());
    const double within =
        static_cast<double>(std::count_if(size.begin(), size.end(), [](double v) { return v <= 0.2; })) /
        static_cast<double>(size.size());
    std::printf("%-20s %8zu %13.1f%% %13.1f%% %11.0f%% %+11.1f%%\n", b.name, size.size(),
                100 * size[size.size() / 2], 100 * size[size.size() * 9 / 10], 100 * within,
                100 * signed_err[signed_err.size() / 2]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tovane_forecast_accuracy SIM_EXE DIR [STEPS] [SEED]\n");
    return 2;
  }
  return Run(argv[1], argv[2], argc > 3 ? std::atoi(argv[3]) : 3000, argc > 4 ? argv[4] : "1");
}
