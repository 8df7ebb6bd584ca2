// ResampleBilinear shrinking pictures to their 105-pixel cover size, against
// Qt's smooth scaling (QImage::scaled with Qt::SmoothTransformation) to the
// same size. Qt is given its fastest layout, 32-bit RGB (the layout QImage
// loads a bitmap into); its time on 24-bit pixels, the layout our resampler
// works on, is measured as well and the faster of the two is the peer.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "storage_viewer/bgr24_image.h"
#include "storage_viewer/fit_size.h"
#include "storage_viewer/resample_bilinear.h"
#include "storage_viewer/storage_tile.h"
#include "support/bench_support.h"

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

  const std::string name = "resample/" + label;
  benchmark::RegisterBenchmark((name + "/ResampleBilinear").c_str(), [source, w, h](benchmark::State& state) {
    Bgr24Image destination(w, h);
    for (auto _ : state) {
      ResampleBilinear(source->View(), destination.MutableView());
      benchmark::ClobberMemory();
    }
  })->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark((name + "/qt_smooth_rgb32").c_str(), [rgb32, w, h](benchmark::State& state) {
    for (auto _ : state) {
      QImage scaled = rgb32->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      benchmark::DoNotOptimize(scaled.constBits());
    }
  })->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark((name + "/qt_smooth_bgr888").c_str(), [bgr888, w, h](benchmark::State& state) {
    for (auto _ : state) {
      QImage scaled = bgr888->scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      benchmark::DoNotOptimize(scaled.constBits());
    }
  })->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

  const std::string sizes = std::to_string(width) + "x" + std::to_string(height) + " -> " + std::to_string(w) + "x" +
                            std::to_string(h);
  AddRatio("ResampleBilinear " + sizes + " vs Qt smooth, 32-bit", name + "/ResampleBilinear", name + "/qt_smooth_rgb32",
           1.0, Goal::kBelow);
  AddRatio("ResampleBilinear " + sizes + " vs Qt smooth, 24-bit", name + "/ResampleBilinear",
           name + "/qt_smooth_bgr888", 1.0, Goal::kBelow);
}

}  // namespace

void RegisterBenchmarks(const Options& options) {
  const int scale = options.small ? 10 : 1;
  RegisterSize(400 / scale, 300 / scale, "400x300");
  RegisterSize(1920 / scale, 1280 / scale, "1920x1280");
  RegisterSize(6000 / scale, 4000 / scale, "6000x4000");
}

}  // namespace tovane::bench
