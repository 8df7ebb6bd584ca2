#pragma once
// The application-state values that locate one day's printer files. The
// window, the command-line tool and the tests fill one of these and hand it to
// the orders operations, which read nothing else of the application.
#include <cstdint>
#include <string>

namespace tovane {

// How many file requests a reader of the day's folders keeps in flight by
// default: a share answers many at once (each is a round trip of its own),
// a local disk does not mind.
inline constexpr int kDefaultShareRequests = 16;

struct OrdersContext {
  std::string StoragePath;              // order storage root, as stored ("D:\Storage\")
  std::string StorageDirPrefix = "01";  // every order storage folder begins with it
  std::string DateText;                 // the selected day, YYYYMMDD
  std::string OrderPath;                // folder of the daily print log, as stored
  // How many requests the readers keep in flight at once; 1 reads one file
  // or listing at a time, in the table's order.
  int ShareRequests = kDefaultShareRequests;
};

// The order storage folder of `sort`: StoragePath + StorageDirPrefix +
// DateText + the sort in at least four digits + a backslash, joined as the
// pieces stand (sort 7 gives "...0007" and the backslash).
std::string OrderStorageFolder(const OrdersContext& ctx, uint16_t sort);

}  // namespace tovane
