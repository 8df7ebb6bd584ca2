#pragma once
// A fingerprint of a list of stamped entries (dir_stamps.h): a short text
// that is equal for two lists exactly when their names and stamps are equal,
// but for a chance of 2^-128 per comparison. The shop's record keeps it for
// each day instead of the day's hundreds of stamps, so that a year of days
// stays a small file.
//
// The text is "<count>:<32 hex digits>", the 128-bit FNV-1a hash of every
// entry's name and stamp fields in their order. It is stored in files: a
// change of what goes into it, or of its form, must change every
// fingerprint, which only makes every recorded day be built once more.
#include <string>
#include <utility>
#include <vector>

#include "common/dir_stamps.h"

namespace tovane {

std::string StampFingerprint(const std::vector<std::pair<std::string, EntryStamp>>& entries);

}  // namespace tovane
