#pragma once
// A printer's day written for the benchmarks, in the layout the printer's
// software leaves (and tovane-sim writes): a daily print log in `order/` and
// one order storage folder per order in `storage/`, each with its .ord file,
// one .ppc per format, and per image a .src, an .out and a thumbnail bitmap.
//
// The benchmarks make their own data so they run without tovane-sim; with
// --world they read a tovane-sim world instead where one fits (see
// scripts/bench). The files have the sizes tovane-sim gives them (.ord 64
// bytes, .ppc 256, .src 284, .out 32). The shape is chosen by the caller: how
// many orders, images and log lines, and how large the thumbnails are.
#include <cstdint>
#include <string>
#include <vector>

#include "orders/orders_context.h"

namespace tovane::bench {

struct DayShape {
  std::string date = "20160305";  // YYYYMMDD
  int orders = 1000;
  int images = 20000;             // spread evenly over the orders
  int log_lines = 20000;          // record lines, after the two header lines
  int formats_per_order = 2;      // 1..3
  int splitter_every = 14;        // every n-th order carries a Break.txt; 0 for none
  // Thumbnail sizes, used in turn; {0, 0} writes a 1 x 1 stub (the rebuild
  // never reads thumbnails, only lists them).
  std::vector<std::pair<int, int>> thumbnail_sizes = {{0, 0}};
};

// A busy day of 300 orders in tovane-sim's mix: 1,894 images, about 1.5
// formats per order, a splitter in one order of nine; `small`: 5 orders of
// the same mix, for the smoke run.
DayShape BusyDayShape(const std::string& date, bool small);

// One order of `images` real thumbnails in the sizes the printer's software
// writes (landscape, portrait, square, panorama), as tovane-sim writes them
// too: what a storage info window lists.
DayShape ThumbnailOrderShape(int images);

struct Day {
  std::string root;         // the folder holding order/ and storage/, with a trailing '/'
  std::string order_path;   // OrderPath, with a trailing '/'
  std::string storage_path; // StoragePath, with a trailing '/'
  std::string date;         // DateText
  int orders = 0;
  int images = 0;
  int log_lines = 0;
};

// Writes the day under `root` (which must exist). Throws std::runtime_error
// when a file cannot be written.
Day WriteDay(const std::string& root, const DayShape& shape);

// The orders context that locates `day`'s files, for the rebuild.
OrdersContext ContextOf(const Day& day);

// One more order in `day`, as the printer takes one in: its folder (the next
// sort number, `images` images, files as `shape` says) and one record appended
// to the print log.
void AddOrder(Day& day, const DayShape& shape, int images);

// A print log of `lines` record lines at `path`, in the printer's format (18
// comma-separated fields, quoted texts, CR LF), for the first six in ten of
// the sort numbers 1..`orders`.
void WritePrintLog(const std::string& path, const std::string& date, int lines, int orders);

// A day laid out by tovane-sim in `world`: order/ and storage/ found there, the
// date taken from the print log's name, the counts from the folders.
Day ReadSimWorld(const std::string& world);

// `count` folders below `root`: `root`/dNNN/NNNN, a thousand to a group, like
// an order storage root that holds many days.
void WriteFolderTree(const std::string& root, int count);

void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace tovane::bench
