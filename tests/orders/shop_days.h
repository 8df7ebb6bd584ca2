#pragma once
// A shop of several days, written byte by byte by the tests themselves: one
// storage root, one log folder and a working folder for the daily reports,
// in the test's own temporary folder.
#include <filesystem>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "orders/day_figures.h"
#include "orders/order_world.h"
#include "orders/storage_update.h"

namespace tovane::testing {

// A shop of several days in one storage root and one log folder, with a
// working folder for the reports; written byte by byte.
class ShopDays {
 public:
  ShopDays() {
    namespace fs = std::filesystem;
    fs::create_directories(dir_ / "Storage");
    fs::create_directories(dir_ / "Log");
    fs::create_directories(dir_ / "Work");
    place_.orders.StoragePath = dir_.str() + "Storage/";
    place_.orders.OrderPath = dir_.str() + "Log/";
    place_.app_dir = dir_.str() + "Work/";
  }

  const HistoryPlace& place() const { return place_; }
  const TempDir& dir() const { return dir_; }

  static std::string FolderName(const CalendarDate& day, int sort) {
    return "01" + DateTextOf(day) + IntToStrPadded(sort, 4);
  }
  std::filesystem::path Folder(const CalendarDate& day, int sort) const { return dir_ / "Storage" / FolderName(day, sort); }
  std::filesystem::path Log(const CalendarDate& day) const { return dir_ / "Log" / (DateTextOf(day) + ".csv"); }

  // An order: one .ppc per format, one image per (format index, copies).
  void AddOrder(const CalendarDate& day, int sort, const std::vector<std::string>& formats,
                const std::vector<OrderImage>& images) const {
    const std::filesystem::path folder = Folder(day, sort);
    WriteBytes(folder / (FolderName(day, sort) + ".ord"), OrdBytes(2));
    for (size_t i = 0; i < formats.size(); ++i)
      WriteBytes(folder / ("P" + IntToStrPadded(static_cast<int64_t>(i + 1), 2) + ".ppc"), PpcBytes(formats[i]));
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string stem = "IMG" + IntToStrPadded(static_cast<int64_t>(i + 1), 3);
      WriteBytes(folder / (stem + ".src"), SrcBytes(stem + ".jpg"));
      WriteBytes(folder / (stem + ".out"), OutBytes(images[i].copies, images[i].collection_number));
    }
  }

  void WriteLog(const CalendarDate& day, const std::vector<std::string>& records) const {
    std::string text = "Printer log\r\nJob,a,b,c\r\n";
    for (const std::string& line : records) text += line + "\r\n";
    WriteBytes(Log(day), text);
  }

  // The day's table as the window's rebuild builds it.
  StorageUpdateResult Build(const CalendarDate& day) const {
    OrdersContext ctx = place_.orders;
    ctx.DateText = DateTextOf(day);
    return StorageUpdate(ctx, StartupOrdersTable());
  }

 private:
  TempDir dir_;
  HistoryPlace place_;
};

}  // namespace tovane::testing
