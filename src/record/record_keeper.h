#pragma once
// RecordKeeper: the shop's record as the monitor and the commands use it,
// where a record that cannot be kept costs only its own features. It opens
// the record when first used and again after a failure, so that a lock
// released, a disk freed or a file put back is used again without a restart.
//
// Contract: Use never throws for the record's sake. It runs `work` on the
// open record and returns true, or returns false with Reason() saying why
// the record is not kept (the file and SQLite's own words: "database is
// locked", "attempt to write a readonly database", "database or disk is
// full", "file is not a database"); Reason() is empty again after the next
// use that succeeds. Work that found the record busy past the busy timeout
// (another program holding a long write) is tried again a few times before
// it counts as failed. Errors of `work` that are not the record's are the
// caller's and pass through.
//
// Threads: one thread at a time (the controller's record writer, a history
// reader's thread, the command).
#include <functional>
#include <memory>
#include <string>

#include "record/shop_record.h"

namespace tovane {

class RecordKeeper {
 public:
  static constexpr int kBusyTries = 3;

  // `path`: the record's file, a path of the system (ShopRecord::PathIn).
  explicit RecordKeeper(std::string path, int busy_timeout_ms = ShopRecord::kBusyTimeoutMs)
      : path_(std::move(path)), busy_timeout_ms_(busy_timeout_ms) {}

  bool Use(const std::function<void(ShopRecord&)>& work);
  const std::string& Reason() const { return reason_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int busy_timeout_ms_;
  std::unique_ptr<ShopRecord> record_;
  std::string reason_;
};

// "The shop's record (PATH) is not kept: WHY."
std::string RecordNotKeptText(const std::string& path, const std::string& why);

}  // namespace tovane
