// ResampleBilinear shrinking pictures to their 105-pixel cover size, against
// Qt's smooth scaling (QImage::scaled with Qt::SmoothTransformation) to the
// same size. Qt is given its fastest layout, 32-bit RGB (the layout QImage
// loads a bitmap into); its time on 24-bit pixels, the layout our resampler
// works on, is measured as well; the target is to be faster than both.
//
// Since this binary links Qt, it also lists the storage info window's 200
// thumbnails the way the window does, with Qt's bitmap loader: QImage::load,
// a conversion to 24-bit, MakeThumbnail and a copy into the tile's QImage,
// against loading the same bitmaps with QImage::load alone.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "orders/order_folder.h"
#include "storage_viewer/bgr24_image.h"
#include "storage_viewer/fit_size.h"
#include "storage_viewer/resample_bilinear.h"
#include "storage_viewer/storage_tile.h"
#include "support/bench_support.h"
#include "support/day_writer.h"

namespace tovane::bench {

namespace {

// A photograph-like mix of gradients and noise; the content does not change
// the work of either scaler, but a flat picture could invite shortcuts.
void Fill(uint8_t* row, int width, int y, int bytes_per_pixel, uint32_t& seed) {
  for (int x = 0; x < width; ++x) {
    seed = seed * 1664525u + 1013904223u;
    uint8_t* p = row + static_cast<ptrdiff_t>(x) * bytes_per_pixel;
    p[0] = static_cast<uint8_t>((x + (seed >> 28)) & 0xFF);
    p[1] = static_cast<uint8_t>((y + (seed >> 24)) & 0xFF);
    p[2] = static_cast<uint8_t>(seed >> 16);
    if (bytes_per_pixel == 4) p[3] = 0xFF;
  }
}

void RegisterSize(int width, int height, const std::string& label) {
  int32_t w = 0;
  int32_t h = 0;
  FitSize(width, height, kThumbnailBox, kThumbnailBox, w, h, true);

  auto source = std::make_shared<Bgr24Image>(width, height);
  auto rgb32 = std::make_shared<QImage>(width, height, QImage::Format_RGB32);
  auto bgr888 = std::make_shared<QImage>(width, height, QImage::Format_BGR888);
  uint32_t seed = 1;
  for (int y = 0; y < height; ++y) Fill(source->Row(y), width, y, 3, seed);
  seed = 1;
  for (int y = 0; y < height; ++y) Fill(rgb32->scanLine(y), width, y, 4, seed);
  seed = 1;
  for (int y = 0; y < height; ++y) Fill(bgr888->scanLine(y), width, y, 3, seed);

  // Qt is asked for exactly w x h ({} is its mode that ignores proportions):
  // the size is already the proportional one, as for our resampler.
  const std::string name = "resample/" + label;
  benchmark::RegisterBenchmark((name + "/ResampleBilinear").c_str(),
                               [source, w, h](benchmark::State& state) {
                                 Bgr24Image destination(w, h);
                                 for (auto _ : state) {
                                   ResampleBilinear(source->View(), destination.MutableView());
                                   benchmark::ClobberMemory();
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark((name + "/qt_smooth_rgb32").c_str(),
                               [rgb32, w, h](benchmark::State& state) {
                                 for (auto _ : state) {
                                   QImage scaled = rgb32->scaled(QSize(w, h), {}, Qt::SmoothTransformation);
                                   benchmark::DoNotOptimize(scaled.constBits());
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark((name + "/qt_smooth_bgr888").c_str(),
                               [bgr888, w, h](benchmark::State& state) {
                                 for (auto _ : state) {
                                   QImage scaled = bgr888->scaled(QSize(w, h), {}, Qt::SmoothTransformation);
                                   benchmark::DoNotOptimize(scaled.constBits());
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->MeasureProcessCPUTime();

  const std::string sizes = std::to_string(width) + "x" + std::to_string(height) + " -> " +
                            std::to_string(w) + "x" + std::to_string(h);
  AddRatio("ResampleBilinear " + sizes + " vs Qt smooth, 32-bit", name + "/ResampleBilinear",
           name + "/qt_smooth_rgb32", 1.0, Goal::kBelow);
  AddRatio("ResampleBilinear " + sizes + " vs Qt smooth, 24-bit", name + "/ResampleBilinear",
           name + "/qt_smooth_bgr888", 1.0, Goal::kBelow);
}

// One tile's picture as the window makes it.
QImage QtTilePicture(const QString& path) {
  QImage loaded;
  if (!loaded.load(path, "BMP")) throw std::runtime_error("not a readable bitmap: " + path.toStdString());
  loaded = loaded.convertToFormat(QImage::Format_BGR888);
  const ImageView source{loaded.constBits(), loaded.width(), loaded.height(), loaded.bytesPerLine()};
  const Bgr24Image thumb = MakeThumbnail(source);
  QImage picture(thumb.width(), thumb.height(), QImage::Format_BGR888);
  for (int y = 0; y < thumb.height(); ++y)
    std::copy_n(thumb.Row(y), static_cast<size_t>(thumb.width()) * kBytesPerPixel, picture.scanLine(y));
  return picture;
}

void RegisterQtListing(const Options& options) {
  const DayShape shape = ThumbnailOrderShape(options.small ? 10 : 200);
  const Day day = WriteDay(options.scratch, shape);
  auto paths = std::make_shared<std::vector<QString>>();
  for (const TFileImage& image : TOrder(day.storage_path + "01" + day.date + "0001/").FileImageList)
    paths->push_back(QString::fromStdString(image.ThumbFileName));
  if (paths->size() != static_cast<size_t>(shape.images))
    throw std::runtime_error("the order lost thumbnails");

  benchmark::RegisterBenchmark("qt_list/window_tiles",
                               [paths](benchmark::State& state) {
                                 for (auto _ : state) {
                                   for (const QString& path : *paths) {
                                     QImage picture = QtTilePicture(path);
                                     benchmark::DoNotOptimize(picture.constBits());
                                   }
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("qt_list/peer_qimage_load",
                               [paths](benchmark::State& state) {
                                 for (auto _ : state) {
                                   for (const QString& path : *paths) {
                                     QImage loaded;
                                     loaded.load(path, "BMP");
                                     benchmark::DoNotOptimize(loaded.constBits());
                                   }
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->MeasureProcessCPUTime();
  AddRatio("storage info list of " + std::to_string(paths->size()) + " thumbnails, Qt loader as the window",
           "qt_list/window_tiles", "qt_list/peer_qimage_load", 1.5, Goal::kAtMost);
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const int scale = options.small ? 10 : 1;
  RegisterSize(400 / scale, 300 / scale, "400x300");
  RegisterSize(1920 / scale, 1280 / scale, "1920x1280");
  RegisterSize(6000 / scale, 4000 / scale, "6000x4000");
  RegisterQtListing(options);
}

}  // namespace tovane::bench
