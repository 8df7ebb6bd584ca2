// tovane check: for people at the shop, not for scripts. Says where every
// configured path leads on this machine and what is wrong there, line by
// line; the windows show the same findings under the settings' fields and in
// the lamps' tooltips.
#include <ostream>

#include "cli_run.h"
#include "diagnosis/diagnosis.h"

namespace tovane::cli {

int RunCheck(const CliWorld& world, std::ostream& out, std::ostream& /*err*/) {
  const Diagnosis diagnosis = Diagnose(DiagnosisInput{world.settings, world.app_dir, world.config_found,
                                                      world.config_path, world.day});
  for (const Finding& f : diagnosis.findings) {
    if (f.state != CheckState::kFine) {
      out << "  PROBLEM: " << f.text << '\n';
    } else {
      out << (f.depth == 0 ? "" : "  ") << f.text << '\n';
    }
  }
  const int problems = diagnosis.Problems();
  if (problems == 0) {
    out << "All is well.\n";
    return kExitOk;
  }
  out << problems << (problems == 1 ? " problem" : " problems") << " found.\n";
  return kExitFailed;
}

}  // namespace tovane::cli
