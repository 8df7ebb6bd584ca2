#include "controller/storage_info_loader.h"

#include <exception>
#include <future>
#include <vector>
#include <mutex>
#include <thread>
#include <utility>

#include "common/code_page.h"
#include "common/task_pool.h"
#include "orders/order_folder.h"
#include "storage_viewer/dir_date_time.h"
#include "storage_viewer/storage_tile.h"

namespace tovane {

// What the listing thread and the UI thread share. The thread never outlives
// its need for `ui`: it reaches `ui` only under `mutex` and only while
// `cancelled` is false, and Cancel sets `cancelled` under the same mutex, so
// once Cancel has returned the thread never touches `ui` again, even when it
// is still blocked in a slow read and finishes long after the window is gone.
// Callbacks run on the UI thread only; Cancel (also UI thread) clears them, and
// every posted task checks `cancelled` first, so no callback runs after
// Cancel, even one posted before it.
struct StorageInfoLoader::Shared {
  explicit Shared(IUiServices& services, StorageInfoCallbacks cbs) : ui(&services), callbacks(std::move(cbs)) {}

  std::mutex mutex;
  IUiServices* ui;
  std::atomic<bool> cancelled{false};
  StorageInfoCallbacks callbacks;  // UI thread only
  bool done = false;               // UI thread only

  // From the listing thread: queue `task` for the UI thread unless cancelled.
  // False when cancelled (the thread then stops).
  bool Post(std::function<void(Shared&)> task, const std::shared_ptr<Shared>& self) {
    std::lock_guard lock(mutex);
    if (cancelled.load()) return false;
    ui->Post([self, task = std::move(task)] {
      if (self->cancelled.load()) return;
      task(*self);
    });
    return true;
  }

  // The listing, on the loader's thread.
  void List(const std::shared_ptr<Shared>& self, const OrdersContext& ctx, int sort);
};

void StorageInfoLoader::Shared::List(const std::shared_ptr<Shared>& shared, const OrdersContext& ctx, int sort) {
  StorageInfoHeader header;
  header.sort = sort;
  header.folder = OrderStorageFolder(ctx, static_cast<uint16_t>(sort));
  header.created = GetDirDateTime(header.folder);
  if (!shared->Post([header](Shared& s) {
        if (auto cb = s.callbacks.OnHeader) cb(header);
      }, shared)) {
    return;
  }

  const TOrder order(header.folder);
  // The thumbnails are read ctx.ShareRequests at a time (over a share each is
  // a few round trips) and shown in the order's image order. The pool is
  // stopped before this returns: the thumbnails not yet begun are dropped,
  // those being read are waited for, on this thread, never the UI's.
  TaskPool pool(ctx.ShareRequests);
  std::vector<std::future<Bgr24Image>> pictures;
  pictures.reserve(order.FileImageList.size());
  for (const TFileImage& image : order.FileImageList) {
    pictures.push_back(pool.Submit([this, path = image.ThumbFileName] {
      if (cancelled.load()) throw WorkCancelled{};
      // Regular files only, never blocking on a pipe or device of that name.
      return LoadThumbnail(path);
    }));
  }
  bool ended_early = false;
  for (size_t i = 0; i < order.FileImageList.size(); ++i) {
    const TFileImage& image = order.FileImageList[i];
    if (cancelled.load()) return;
    StorageInfoTile tile;
    tile.title_top = TileTitleTop(image.Copies, AnsiToUtf8(image.PaperCollectionName));
    tile.title_bottom = AnsiToUtf8(image.RealFileName);
    try {
      tile.picture = pictures[i].get();
    } catch (const WorkCancelled&) {
      return;
    } catch (const std::exception&) {
      // A thumbnail that cannot be shown ends the listing; the tiles before
      // it stay.
      ended_early = true;
      break;
    }
    // The tile travels to the UI thread by a shared pointer: a posted task is
    // a copyable function, the picture is moved only once.
    auto moved = std::make_shared<StorageInfoTile>(std::move(tile));
    if (!shared->Post([moved](Shared& s) {
          if (auto cb = s.callbacks.OnTile) cb(std::move(*moved));
        }, shared)) {
      return;
    }
  }
  shared->Post([ended_early](Shared& s) {
    s.done = true;
    if (auto cb = s.callbacks.OnDone) cb(ended_early);
  }, shared);
}

StorageInfoLoader::StorageInfoLoader(IUiServices& ui, const OrdersContext& ctx, int sort,
                                     StorageInfoCallbacks callbacks)
    : shared_(std::make_shared<Shared>(ui, std::move(callbacks))) {
  // The thread keeps the shared state alive; it is detached so that closing a
  // window never waits for a read over a slow share to come back.
  std::thread([shared = shared_, ctx, sort] { shared->List(shared, ctx, sort); }).detach();
}

StorageInfoLoader::~StorageInfoLoader() { Cancel(); }

void StorageInfoLoader::Cancel() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->cancelled.store(true);
  }
  // Released here, on the UI thread, rather than by whichever thread drops
  // the last reference. Callbacks run through copies, so a callback that
  // cancels its own loader is safe.
  shared_->callbacks = {};
}

bool StorageInfoLoader::Done() const { return shared_->done; }

}  // namespace tovane
