#include "record/record_keeper.h"

namespace tovane {

std::string RecordNotKeptText(const std::string& path, const std::string& why) {
  return "The shop's record (" + path + ") is not kept: " + why + ".";
}

bool RecordKeeper::Use(const std::function<void(ShopRecord&)>& work) {
  std::string why;
  for (int attempt = 0; attempt < kBusyTries; ++attempt) {
    try {
      if (!record_) record_ = std::make_unique<ShopRecord>(path_, SqliteDb::Mode::kReadWrite, busy_timeout_ms_);
      work(*record_);
      reason_.clear();
      return true;
    } catch (const SqliteError& e) {
      why = e.what();
      // The connection is given up: the next use opens the file afresh,
      // which is what a replaced or repaired file needs.
      record_.reset();
      if (!e.Busy()) break;
    }
  }
  reason_ = RecordNotKeptText(path_, why);
  return false;
}

}  // namespace tovane
