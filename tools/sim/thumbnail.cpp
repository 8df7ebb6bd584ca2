/*
 * Paints a small random scene into an RGB buffer and serialises such a buffer as a BMP.
 * PaintThumbnail seeds one Rng, lets its first draw pick a painter, and hands that painter the
 * same Rng and a Canvas whose pixels it then takes as a Picture; EncodeBmp24 works on any Picture
 * and needs no Rng. Painters layer back to front, since later shapes overwrite earlier ones. All
 * of them share one random stream, so adding, removing or reordering a draw changes everything
 * painted after it.
 */
#include "thumbnail.h"

#include <algorithm>

#include "rng.h"

namespace tovane::sim {

namespace {

struct Colour {
  int r, g, b;
};

// Blends channel by channel: num 0 gives a, num equal to den gives b. Division truncates toward
// zero, so 200 to 100 at 1/3 gives 200 - 33 = 167.
Colour Mix(Colour a, Colour b, int num, int den) {
  if (den <= 0) return a;
  return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den, a.b + (b.b - a.b) * num / den};
}

Colour RandomColour(Rng& rng, int lo, int hi) {
  // A braced list is evaluated left to right, which fixes the draw order as red, green, blue.
  return {rng.Between(lo, hi), rng.Between(lo, hi), rng.Between(lo, hi)};
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), rgb_(static_cast<std::size_t>(w) * h * 3, 0) {}

  void Set(int x, int y, Colour c) {
    // Clipping here lets the painters place shapes partly outside the picture, as PaintPortrait
    // does with the shoulders.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * w_ + x) * 3];
    p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0, 255));
    p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0, 255));
    p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0, 255));
  }

  void VerticalGradient(int y0, int y1, Colour top, Colour bottom) {
    for (int y = y0; y < y1; ++y) {
      // The divisor is the row count less one, so the last row gets exactly the bottom colour; max
      // covers a single row.
      const Colour c = Mix(top, bottom, y - y0, std::max(1, y1 - y0 - 1));
      for (int x = 0; x < w_; ++x) Set(x, y, c);
    }
  }

  void DiagonalGradient(Colour a, Colour b) {
    const int den = std::max(1, w_ + h_ - 2);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) Set(x, y, Mix(a, b, x + y, den));
  }

  void Disc(int cx, int cy, int r, Colour c) { Ellipse(cx, cy, r, r, c); }

  void Ellipse(int cx, int cy, int rx, int ry, Colour c) {
    if (rx <= 0 || ry <= 0) return;
    // The ellipse equation multiplied through by rx²·ry² avoids fractions. The cast comes first so
    // that the whole product is computed in 64 bits.
    const long long rr = static_cast<long long>(rx) * rx * ry * ry;
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const long long dx = x - cx, dy = y - cy;
        if (dx * dx * ry * ry + dy * dy * rx * rx <= rr) Set(x, y, c);
      }
  }

  // x1 and y1 are exclusive, whereas Ellipse includes both ends of its extent.
  void Rect(int x0, int y0, int x1, int y1, Colour c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }

  // Must be the last use of the canvas: w_ and h_ stay, so a later Set would pass its bounds check
  // and index an emptied vector.
  Picture Take() { return Picture{w_, h_, std::move(rgb_)}; }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  std::vector<std::uint8_t> rgb_;
};

void PaintLandscape(Canvas& c, Rng& rng) {
  const int horizon = c.h() * rng.Between(45, 70) / 100;
  c.VerticalGradient(0, horizon, {rng.Between(20, 90), rng.Between(60, 140), rng.Between(150, 255)},
                     {rng.Between(180, 255), rng.Between(170, 230), rng.Between(150, 220)});
  const int sun_r = std::max(3, std::min(c.w(), c.h()) / rng.Between(7, 12));
  c.Disc(rng.Between(sun_r, c.w() - sun_r), rng.Between(sun_r, std::max(sun_r, horizon - sun_r)), sun_r,
         {255, rng.Between(200, 245), rng.Between(60, 140)});
  const Colour near = {rng.Between(20, 60), rng.Between(90, 160), rng.Between(20, 60)};
  const Colour far = {rng.Between(60, 110), rng.Between(120, 180), rng.Between(60, 110)};
  // A hill: a parabola whose top stands somewhere above the horizon.
  const int hx = rng.Between(0, c.w() - 1);
  const int hy = horizon - c.h() * rng.Between(5, 20) / 100;
  // The slope meets the horizon where the squared distance from hx equals spread: width 160 and
  // divisor 4 give 6400, so 80 pixels either side.
  const int spread = std::max(1, c.w() * c.w() / rng.Between(4, 10));
  for (int x = 0; x < c.w(); ++x) {
    const int top = std::max(hy + (x - hx) * (x - hx) * (horizon - hy) / spread, hy);
    // Columns beyond the hill start at the horizon, so the ground has no gaps.
    for (int y = std::min(top, horizon); y < c.h(); ++y) c.Set(x, y, Mix(far, near, y - hy, c.h() - hy));
  }
}

void PaintPortrait(Canvas& c, Rng& rng) {
  c.VerticalGradient(0, c.h(), RandomColour(rng, 120, 230), RandomColour(rng, 30, 120));
  const Colour skin = {rng.Between(190, 240), rng.Between(140, 190), rng.Between(110, 160)};
  const Colour cloth = RandomColour(rng, 20, 200);
  const int cx = c.w() / 2 + rng.Between(-c.w() / 10, c.w() / 10);
  // For 120x160, head is 24: the face is centred at row 88 and the hair at row 72, overlapping its
  // top.
  const int head = std::max(4, std::min(c.w(), c.h()) / 5);
  c.Ellipse(cx, c.h() - head, head * 2, head + head / 2, cloth);
  c.Ellipse(cx, c.h() - head * 3, head * 4 / 5, head, skin);
  c.Ellipse(cx, c.h() - head * 4 + head / 3, head * 4 / 5, head / 2, {60, 40, 30});
}

void PaintShapes(Canvas& c, Rng& rng) {
  c.DiagonalGradient(RandomColour(rng, 0, 255), RandomColour(rng, 0, 255));
  const int n = rng.Between(2, 5);
  for (int i = 0; i < n; ++i) {
    const int x0 = rng.Between(0, c.w() - 2), y0 = rng.Between(0, c.h() - 2);
    // Starting one past x0 and y0 keeps the rectangle at least one pixel in size; an ellipse whose
    // halved extent is 0 draws nothing.
    const int x1 = rng.Between(x0 + 1, c.w()), y1 = rng.Between(y0 + 1, c.h());
    if (rng.Chance(50))
      c.Rect(x0, y0, x1, y1, RandomColour(rng, 0, 255));
    else
      c.Ellipse((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, RandomColour(rng, 0, 255));
  }
}

void PaintStripes(Canvas& c, Rng& rng) {
  const Colour a = RandomColour(rng, 0, 255), b = RandomColour(rng, 0, 255), d = RandomColour(rng, 0, 255);
  const int band = rng.Between(6, 20);
  const bool diagonal = rng.Chance(50);
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) {
      // The parity of k picks the colour: diagonal bands, or a checkerboard when both cell indexes
      // are summed.
      const int k = diagonal ? (x + y) / band : (x / band + y / band);
      c.Set(x, y, Mix(k % 2 ? a : b, d, y, c.h()));
    }
}

}  // namespace

// Width must be at least 6 and height at least 2, or some painters would ask Between for an empty
// range.
Picture PaintThumbnail(std::uint32_t seed, int width, int height) {
  Rng rng({seed, 0x54484D42u});
  Canvas canvas(width, height);
  switch (rng.Between(0, 3)) {
    case 0: PaintLandscape(canvas, rng); break;
    case 1: PaintPortrait(canvas, rng); break;
    case 2: PaintShapes(canvas, rng); break;
    default: PaintStripes(canvas, rng); break;
  }
  return canvas.Take();
}

std::string EncodeBmp24(const Picture& picture) {
  // Rounds up to a multiple of 4: width 150 needs 450 bytes and gets 452.
  const std::uint32_t stride = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
  const std::uint32_t pixels = stride * static_cast<std::uint32_t>(picture.height);
  const std::uint32_t header = 14 + 40;
  // The zero fill also supplies the row padding and the header fields not set below.
  std::string bytes(header + pixels, '\0');
  // Writes the low byte first, whatever the host's byte order.
  auto u16 = [&](std::size_t at, unsigned v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  auto u32 = [&](std::size_t at, std::uint32_t v) {
    u16(at, v & 0xFFFF);
    u16(at + 2, v >> 16);
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  u32(2, header + pixels);
  u32(10, header);
  u32(14, 40);
  u32(18, static_cast<std::uint32_t>(picture.width));
  u32(22, static_cast<std::uint32_t>(picture.height));  // positive: rows stored bottom-up
  u16(26, 1);
  u16(28, 24);
  u32(30, 0);  // no compression
  u32(34, pixels);
  u32(38, 2835);  // 72 dpi
  u32(42, 2835);
  for (int y = 0; y < picture.height; ++y) {
    const std::size_t row = header + static_cast<std::size_t>(picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      bytes[row + x * 3 + 0] = static_cast<char>(p[2]);
      bytes[row + x * 3 + 1] = static_cast<char>(p[1]);
      bytes[row + x * 3 + 2] = static_cast<char>(p[0]);
    }
  }
  return bytes;
}

}  // namespace tovane::sim
