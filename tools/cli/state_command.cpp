// tovane state: the printer state panel as the window's update leaves it.
#include <cstdio>
#include <ostream>

#include "cli_run.h"
#include "common/paths.h"
#include "printer_state/printer_state_panel.h"

namespace tovane::cli {

namespace {

// The reason names the file as stored ("\\HOST\QDWatch\..."); the operator
// needs the path this machine really tried (under NetworkRoot on Linux).
std::string StopText(const StateUpdateStop& stop) {
  const std::string local = ToSystemPath(stop.path);
  std::string text = stop.reason;
  if (const size_t at = text.find(stop.path); at != std::string::npos) {
    text.replace(at, stop.path.size(), local);
  } else {
    text += ": " + local;
  }
  return text;
}

}  // namespace

int RunState(const CliWorld& world, std::ostream& out, std::ostream& err) {
  const StateUpdate update = CreateUpdateState(world.settings.machine_network_name, world.decimal_separator);
  const PrinterStatePanel& p = update.panel;

  char colour[16];
  std::snprintf(colour, sizeof colour, "$%08X", static_cast<unsigned>(p.remain_length_colour));
  out << "channel\t" << p.paper_channel << '\n'
      << "width\t" << p.width_roll << '\n'
      << "surface\t" << p.surface << '\n'
      << "emulsion\t" << p.emulse_number << '\n'
      << "length\t" << p.remain_length << '\n'
      << "length_colour\t" << colour << '\n'
      << "est_channel\t" << p.channel_est << '\n'
      << "est_master\t" << p.master_est << '\n';

  if (update.stop) {
    err << "tovane: status file " << StatusFileName(update.stop->file)
        << " unreadable: " << StopText(*update.stop) << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tovane::cli
