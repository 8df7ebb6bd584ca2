#pragma once
// Bilinear resampling of 24-bit images in integer fixed point, the same
// result on every machine and compiler.
//
// Positions are 16.16 fixed point (integer part in the upper 16 bits, the
// fraction in 1/65536 units). The steps are xStep = MulDiv(source width - 1,
// 65536, destination width) and likewise yStep, so destination pixel (x, y)
// samples the source at (x * xStep, y * yStep): the last destination column
// and row sample short of the source's last ones, never past them. The two
// source rows and columns around a sample are clamped to the image, so a
// one-pixel-wide source is its own right neighbour and a one-row source its
// own lower neighbour.
//
// Weights: with fy the row fraction, row r0 weighs 65536 - fy and row r1
// fy + 1; the two add up to 65537, so the lower row always keeps a weight of 1
// (a 2x2 checkerboard scaled to 3x3 gives 169 where an exact weighting would
// give 170). Each row weight is split between the two columns by the column
// fraction fx, rounded to nearest: w_c1 = MulDiv(fx, w_row, 65536), w_c0 =
// w_row - w_c1. A channel is the sum of the four weighted source values
// shifted right by 16; the weights' sum of 65537 keeps it within 0..255
// (255 stays 255).
#include "storage_viewer/bgr24_image.h"

namespace tovane {

// Writes every pixel of `dst` from `src`; the caller has set dst's size.
// Equal sizes copy exactly. A destination with no pixels is left alone; a
// source with no pixels gives a black destination. The two views must not
// overlap. Throws std::invalid_argument for a view with a negative size, no
// data, or rows shorter than width * 3 bytes.
void ResampleBilinear(ImageView Src, MutableImageView Dst);

}  // namespace tovane
