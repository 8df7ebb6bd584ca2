// Listing a storage info window of 200 thumbnails: per image of the order its
// thumbnail bitmap loaded, fitted to cover the 105-pixel box, resampled, and
// the tile's texts made. Its peer: loading the same bitmaps and nothing else.
// The ratio is what the listing adds to the reading it cannot avoid. The
// order folder itself is read once before the listing, as the window does
// (its cost is shown apart); the widgets are the window's and are not built
// here, the core's share of each tile is.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "orders/order_folder.h"
#include "storage_viewer/bmp_file.h"
#include "storage_viewer/storage_tile.h"
#include "support/bench_support.h"
#include "support/day_writer.h"

namespace tovane::bench {

namespace {

struct Tile {
  std::string top;
  std::string bottom;
  Bgr24Image picture;
};

std::vector<Tile> ListOrder(const TOrder& order) {
  std::vector<Tile> tiles;
  tiles.reserve(order.FileImageList.size());
  for (const TFileImage& image : order.FileImageList) {
    const Bgr24Image loaded = LoadBmpFile(image.ThumbFileName);
    tiles.push_back(Tile{TileTitleTop(image.Copies, AnsiToUtf8(image.PaperCollectionName)),
                         AnsiToUtf8(image.RealFileName), MakeThumbnail(loaded.View())});
  }
  return tiles;
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const DayShape shape = ThumbnailOrderShape(options.small ? 10 : 200);
  const Day day = WriteDay(options.scratch, shape);
  const std::string folder = day.storage_path + "01" + day.date + "0001/";

  const auto order = std::make_shared<TOrder>(folder);
  const std::vector<Tile> tiles = ListOrder(*order);
  if (tiles.size() != static_cast<size_t>(shape.images))
    throw std::runtime_error("the order lists " + std::to_string(tiles.size()) + " tiles, not " +
                             std::to_string(shape.images));
  auto paths = std::make_shared<std::vector<std::string>>();
  for (const TFileImage& image : order->FileImageList) paths->push_back(image.ThumbFileName);
  AddNote("storage list data", std::to_string(tiles.size()) + " thumbnails of 90 to 160 pixels a side");

  benchmark::RegisterBenchmark("storage_list/list_tiles", [order](benchmark::State& state) {
    for (auto _ : state) {
      auto listed = ListOrder(*order);
      benchmark::DoNotOptimize(listed);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("storage_list/peer_load_bitmaps", [paths](benchmark::State& state) {
    for (auto _ : state) {
      for (const std::string& path : *paths) {
        Bgr24Image loaded = LoadBmpFile(path);
        benchmark::DoNotOptimize(loaded);
      }
    }
  })->Unit(benchmark::kMillisecond);
  // Where the time goes beyond loading (not part of the ratio table).
  auto loaded = std::make_shared<std::vector<Bgr24Image>>();
  for (const std::string& path : *paths) loaded->push_back(LoadBmpFile(path));
  benchmark::RegisterBenchmark("storage_list/step_make_thumbnails", [loaded](benchmark::State& state) {
    for (auto _ : state) {
      for (const Bgr24Image& image : *loaded) {
        Bgr24Image thumbnail = MakeThumbnail(image.View());
        benchmark::DoNotOptimize(thumbnail);
      }
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("storage_list/step_read_order", [folder](benchmark::State& state) {
    for (auto _ : state) {
      TOrder read(folder);
      benchmark::DoNotOptimize(read);
    }
  })->Unit(benchmark::kMillisecond);

  AddRatio("storage info list of " + std::to_string(tiles.size()) + " thumbnails", "storage_list/list_tiles",
           "storage_list/peer_load_bitmaps", 1.5, Goal::kAtMost);
}

}  // namespace tovane::bench
