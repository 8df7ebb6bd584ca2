#pragma once
// What one full rebuild of a day reads, as a plan of folder listings and byte
// ranges worked out from the files on disk with the readers' rules, and the
// least a program can do to carry it out: the floor the rebuild's figures are
// held to, on the local disk and over the latency share.
#include <cstdint>
#include <string>
#include <vector>

#include "support/day_writer.h"

namespace tovane::bench {

// One step of what a rebuild touches: a folder listed, or `count` bytes read
// from `offset` of a file (count 0: the whole file).
struct Access {
  bool listing = false;
  std::string path;
  uint64_t offset = 0;
  uint64_t count = 0;
};

// What StorageUpdate reads, in its order, worked out once from the files on
// disk with the readers' rules: the log whole; the storage root listed; per
// folder of the day its listing, Break.txt whole, 2 bytes of the .ord at 24,
// 256 bytes of each .ppc, and per .src with an .out beside it 4 bytes of the
// .out at 18 and up to 255 bytes of the .src at 24.
std::vector<Access> PlanRebuildReads(const Day& day);

// The floor: nothing but the system calls. `check_type` adds the fstat that
// the readers make after each open to refuse anything but a regular file (for
// the table's breakdown, not the floor). Returns the entries and bytes seen.
size_t RunPlan(const std::vector<Access>& plan, std::vector<char>& buffer, bool check_type = false);

}  // namespace tovane::bench
