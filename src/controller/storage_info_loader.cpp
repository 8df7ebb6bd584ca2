#include "controller/storage_info_loader.h"

#include <exception>
#include <future>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/task_pool.h"
#include "orders/order_folder.h"
#include "storage_viewer/dir_date_time.h"
#include "storage_viewer/storage_tile.h"

namespace tovane {

StorageInfoLoader::StorageInfoLoader(IUiPoster& ui, const OrdersContext& ctx, int sort,
                                     StorageInfoCallbacks callbacks)
    : delivery_(std::make_shared<Delivery>(Delivery{std::move(callbacks), false})), worker_(ui) {
  // The listing reaches the callbacks only through results the worker runs
  // on the UI thread while it is open; Cancel closes it, so nothing posted
  // before or after runs once Cancel has returned.
  worker_.Submit([delivery = delivery_, ctx, sort](const PostingWorker::Link& link) {
    StorageInfoHeader header;
    header.sort = sort;
    header.folder = OrderStorageFolder(ctx, static_cast<uint16_t>(sort));
    header.created = GetDirDateTime(header.folder);
    if (!link.Post([delivery, header] {
          if (auto cb = delivery->callbacks.OnHeader) cb(header);
        })) {
      return;
    }

    const TOrder order(header.folder);
    // The thumbnails are read ctx.ShareRequests at a time (over a share each
    // is a few round trips) and shown in the order's image order. The pool
    // is stopped before this returns: the thumbnails not yet begun are
    // dropped, those being read are waited for, on this thread, never the
    // UI's.
    TaskPool pool(ctx.ShareRequests);
    std::vector<std::future<Bgr24Image>> pictures;
    pictures.reserve(order.FileImageList.size());
    for (const TFileImage& image : order.FileImageList) {
      pictures.push_back(pool.Submit([link, path = image.ThumbFileName] {
        if (link.Cancelled()) throw WorkCancelled{};
        // Regular files only, never blocking on a pipe or device of that name.
        return LoadThumbnail(path);
      }));
    }
    bool ended_early = false;
    for (size_t i = 0; i < order.FileImageList.size(); ++i) {
      const TFileImage& image = order.FileImageList[i];
      if (link.Cancelled()) return;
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
      // The tile travels to the UI thread by a shared pointer: a posted result
      // is a copyable function, the picture is moved only once.
      auto moved = std::make_shared<StorageInfoTile>(std::move(tile));
      if (!link.Post([delivery, moved] {
            if (auto cb = delivery->callbacks.OnTile) cb(std::move(*moved));
          })) {
        return;
      }
    }
    link.Post([delivery, ended_early] {
      delivery->done = true;
      if (auto cb = delivery->callbacks.OnDone) cb(ended_early);
    });
  });
}

StorageInfoLoader::~StorageInfoLoader() { Cancel(); }

void StorageInfoLoader::Cancel() {
  cancelled_ = true;
  worker_.Close();
  // Released here, on the UI thread, rather than by whichever thread drops
  // the last reference. Callbacks run through copies, so a callback that
  // cancels its own loader is safe.
  delivery_->callbacks = {};
}

bool StorageInfoLoader::Done() const { return delivery_->done; }

bool StorageInfoLoader::Cancelled() const { return cancelled_; }

}  // namespace tovane
