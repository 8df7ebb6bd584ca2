#pragma once
// A small printer world in a temporary folder, written byte by byte as the
// printer's software writes it: the daily print log, order storage folders
// (.ord, .ppc, .src, .out, thumbnails), the controller's status files, and a
// Config.ini that points the monitor at all of it.
#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <string>
#include <vector>

namespace tovane::app::test {

struct OrderImage {
  std::string real_name;     // the .src's image name
  uint16_t copies = 1;
  uint16_t collection = 1;   // 1-based paper collection number
  int thumb_width = 40;      // 0: no thumbnail file
  int thumb_height = 30;
  bool thumb_not_bitmap = false;
};

struct PrintedRecord {
  int sort = 0;
  char media = 'F';
  std::string format;
  int copies = 0;
};

class PrinterWorld {
 public:
  PrinterWorld();

  QString Root() const { return dir_.path(); }
  QString AppDir() const { return dir_.path() + "/app/"; }
  QString StorageDir() const { return dir_.path() + "/storage/"; }
  QString OrderDir() const { return dir_.path() + "/orders/"; }
  QString QdWatchDir() const { return dir_.path() + "/net/PRN/QDWatch/"; }
  QString OrderFolder(const QDate& day, int sort) const;

  // Config.ini in the app folder, with the three paths and NetworkRoot.
  void WriteConfig(const std::string& machine = "PRN") const;
  // An order folder of `day` with one .ppc per format and the images.
  void WriteOrder(const QDate& day, int sort, const std::vector<std::string>& formats,
                  const std::vector<OrderImage>& images, uint16_t ord_value = 2) const;
  void WritePrintLog(const QDate& day, const std::vector<PrintedRecord>& records) const;
  // RDStatus.sts and the three channel files for channel 1.
  void WriteStatus(int remain_mm = 25000) const;

  static void WriteBytes(const QString& path, const std::string& bytes);

 private:
  QTemporaryDir dir_;
};

}  // namespace tovane::app::test
