#pragma once
// The ways a set-up goes wrong, as one table for every face of the
// diagnosis: `tovane check` must name each in a PROBLEM line, the settings
// window must show its sentence under the field, and the lamp of its folder
// must carry the same sentence in its tooltip. Each case spoils a healthy
// world of real folders and a Config.ini naming them.
#include <span>
#include <string>

#include "diagnosis/diagnosis.h"

namespace tovane::testing {

// A healthy world: Config.ini in `work_dir` names `order_dir`, `storage_dir`
// (each with its closing '/') and the machine, whose shares lie under
// `net_root`. The folders are given without their closing separator.
struct SetupWorld {
  std::string work_dir;
  std::string order_dir;
  std::string storage_dir;
  std::string net_root;
  std::string machine;
};

struct SetupFault {
  const char* name;
  CheckSubject subject;  // the setting (or the thing) at fault
  CheckState state;
  const char* cli_says;     // in `tovane check`'s PROBLEM line
  const char* advice_says;  // in the window's sentence
  // Only an unprivileged user meets it (root reads every folder).
  bool needs_non_root = false;
  // Needs a watch limit below what the world needs: only where a user
  // namespace lets the test lower it.
  bool needs_low_watch_limit = false;
  void (*spoil)(const SetupWorld& world) = nullptr;
};

std::span<const SetupFault> SetupFaults();

// Replaces `from` by `to` in the world's Config.ini (the bytes as they are).
void EditConfig(const SetupWorld& world, const std::string& from, const std::string& to);

// Why a case cannot run in this process, or empty when it can (the
// in-process tests cannot lower the watch limit, nor leave root).
std::string WhyCaseCannotRunHere(const SetupFault& fault);

}  // namespace tovane::testing
