#pragma once
// Plain 24-bit pixel buffers: three 8-bit channels per pixel, rows from the
// top, `stride` bytes from the start of one row to the start of the next
// (it may exceed width * 3 for padded rows, or be negative for a buffer whose
// rows are stored bottom-up). The views own nothing, so the resampler and the
// bitmap codec run on any buffer, a toolkit image's bits included, without
// knowing the toolkit. The channel order is stored blue, green, red; the
// resampler treats the three channels alike, so it serves any order.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovane {

inline constexpr int kBytesPerPixel = 3;

struct ImageView {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;

  const uint8_t* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
};

struct MutableImageView {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;

  uint8_t* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
  operator ImageView() const { return ImageView{data, width, height, stride}; }
};

// An owned BGR image with tightly packed rows (stride == width * 3). A value
// type: copies copy the pixels.
class Bgr24Image {
 public:
  Bgr24Image() = default;
  // All pixels black. Throws std::invalid_argument for a negative size and
  // std::length_error when the pixels would not fit this machine's memory
  // arithmetic.
  Bgr24Image(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  ptrdiff_t stride() const { return static_cast<ptrdiff_t>(width_) * kBytesPerPixel; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  uint8_t* Row(int y) { return pixels_.data() + static_cast<ptrdiff_t>(y) * stride(); }
  const uint8_t* Row(int y) const { return pixels_.data() + static_cast<ptrdiff_t>(y) * stride(); }
  // Channel c (0 blue, 1 green, 2 red) of pixel (x, y).
  uint8_t& At(int x, int y, int c) { return Row(y)[x * kBytesPerPixel + c]; }
  uint8_t At(int x, int y, int c) const { return Row(y)[x * kBytesPerPixel + c]; }

  ImageView View() const { return ImageView{pixels_.data(), width_, height_, stride()}; }
  MutableImageView MutableView() { return MutableImageView{pixels_.data(), width_, height_, stride()}; }

  friend bool operator==(const Bgr24Image&, const Bgr24Image&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
};

// A copy of any view's pixels.
Bgr24Image CopyImage(ImageView view);

}  // namespace tovane
