#pragma once
// Edge anchoring as plain arithmetic, shared by both views: a child anchored
// to an edge keeps its distance to that edge when its parent is resized;
// anchored to both opposite edges it stretches (never below zero); anchored
// to neither it keeps its place.
//
// Distances are taken at the size the children were laid out for (the
// designed size at first, then the size of the last layout), optionally
// scaled from the design's 96 dpi to the screen's, each distance scaled on
// its own as the views scale every designed number.

namespace tovane {

enum Anchor : unsigned {
  kAnchorLeft = 1,
  kAnchorTop = 2,
  kAnchorRight = 4,
  kAnchorBottom = 8,
  kAnchorAll = 15
};

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct LayoutSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const LayoutSize&, const LayoutSize&) = default;
};

// A designed number at `dpi` (96: unchanged), rounded to the nearest pixel.
int ScaleToDpi(int design, int dpi);

// `rect` was placed for a parent of `laid_out` size; where it goes in a parent
// of `parent` size, all of it in units of the design scaled to `dpi`.
LayoutRect Anchored(const LayoutRect& rect, unsigned anchors, LayoutSize laid_out, LayoutSize parent,
                    int dpi = 96);

// "Grow left, keep clear": a control whose left edge keeps `left_from_right`
// pixels from its parent's right edge, except that it moves further left as
// far as needed for its right edge to stay clear of its right-hand
// neighbour's left edge (two labels side by side on a status line, the right
// one growing leftwards with its text). The left edge it gets.
int KeepClearLeft(int left_from_right, int parent_width, int width, int neighbour_left);

// A control that keeps its right edge `right_margin` pixels from its parent's
// right edge and grows leftwards to `width`: its rectangle.
LayoutRect GrowLeft(int right_margin, int parent_width, int y, int width, int height);

}  // namespace tovane
