#pragma once
// The listing behind a storage info window, off the UI thread: the order's
// creation time, its images and their thumbnails are read on a posting worker
// of the loader's own (a thumbnail over a share may take long), and each
// result is posted to the UI thread in order. The thumbnails are read
// ctx.ShareRequests at a time by threads that thread starts and stops. Both
// windows (Qt, Win32) show what it posts and nothing else reads files for
// them.
//
// Order of the posts: OnHeader once, then OnTile per image in the order's
// image order, until the first thumbnail that cannot be loaded or fitted ends
// the listing (the tiles before it stay), then OnDone once. Cancel (or
// destroying the loader) stops the thread at the next image and guarantees
// that no callback runs afterwards, even one posted already.
#include <functional>
#include <memory>
#include <string>

#include "controller/posting_worker.h"
#include "controller/ui_poster.h"
#include "orders/orders_context.h"
#include "storage_viewer/bgr24_image.h"

namespace tovane {

struct StorageInfoHeader {
  int sort = 0;
  std::string folder;   // the order storage folder (stored path)
  double created = -1;  // GetDirDateTime: local date-time, -1 when unknown
};

struct StorageInfoTile {
  std::string title_top;     // "[3] A4" (UTF-8)
  std::string title_bottom;  // the image's own file name (UTF-8)
  Bgr24Image picture;        // the thumbnail fitted to cover the 105 box
};

struct StorageInfoCallbacks {
  std::function<void(const StorageInfoHeader&)> OnHeader;
  std::function<void(StorageInfoTile&&)> OnTile;
  // `ended_early`: a thumbnail ended the listing (or it was cancelled).
  std::function<void(bool ended_early)> OnDone;
};

class StorageInfoLoader {
 public:
  // Starts listing order `sort` of the day `ctx` names.
  StorageInfoLoader(IUiPoster& ui, const OrdersContext& ctx, int sort, StorageInfoCallbacks callbacks);
  ~StorageInfoLoader();  // Cancel
  StorageInfoLoader(const StorageInfoLoader&) = delete;
  StorageInfoLoader& operator=(const StorageInfoLoader&) = delete;

  void Cancel();
  bool Done() const;       // OnDone has run (UI thread)
  bool Cancelled() const;  // Cancel was called: OnDone never runs now

 private:
  // UI thread only, like the callbacks the posted results run.
  struct Delivery {
    StorageInfoCallbacks callbacks;
    bool done = false;
  };
  std::shared_ptr<Delivery> delivery_;
  PostingWorker worker_;
  bool cancelled_ = false;
};

}  // namespace tovane
