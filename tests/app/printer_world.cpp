/*
 * Builds a throwaway printer directory tree on disk for tests to read back. The constructor lays
 * out the fixed folders under a temporary root, and the writers fill them with text and
 * fixed-offset binary files, nearly all through WriteBytes. The writers keep no record of what
 * they wrote: the folder is the only shared state, so repeating a call overwrites files of the
 * same name and leaves the others in place.
 */
#include "printer_world.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace tovane::app::test {

namespace {

// Low byte first, whatever the host's byte order: 0x0102 becomes 02 01. Zero still yields two
// bytes, so later offsets hold.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string DateText(const QDate& d) { return d.toString("yyyyMMdd").toStdString(); }

}  // namespace

PrinterWorld::PrinterWorld() {
  // WriteBytes creates no folders, so every fixed target must exist before the first write.
  for (const char* sub : {"app", "storage", "orders", "net/PRN/QDWatch", "net/PRN/RDIF/Read/chan"}) {
    QDir(dir_.path()).mkpath(sub);
  }
}

QString PrinterWorld::OrderFolder(const QDate& day, int sort) const {
  // Sort 7 on 5 March 2024 gives "01202403050007/"; a sort above 9999 widens the name instead of
  // being cut.
  return StorageDir() + "01" + QString::fromStdString(DateText(day)) + QString("%1").arg(sort, 4, 10, QChar('0')) + "/";
}

void PrinterWorld::WriteBytes(const QString& path, const std::string& bytes) {
  QFile f(path);
  // Aborts the test program, so a missing folder cannot pass for missing printer data.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// WriteStatus writes under net/PRN whatever machine name is given here.
void PrinterWorld::WriteConfig(const std::string& machine) const {
  const std::string root = Root().toStdString();
  std::string ini = "[Path]\r\n";
  ini += "Order=" + root + "/orders/\r\n";
  ini += "Storage=" + root + "/storage/\r\n";
  ini += "MachineNetworkName=" + machine + "\r\n";
  ini += "NetworkRoot=" + root + "/net/\r\n";
  WriteBytes(AppDir() + "Config.ini", ini);
}

void PrinterWorld::WriteOrder(const QDate& day, int sort, const std::vector<std::string>& formats,
                              const std::vector<OrderImage>& images, uint16_t ord_value) const {
  const QString folder = OrderFolder(day, sort);
  QDir().mkpath(folder);
  const QString name = QDir(folder).dirName();
  // The value sits at offset 24 of a 32-byte file.
  WriteBytes(folder + name + ".ord", std::string(24, '\0') + U16(ord_value) + std::string(6, '\0'));
  for (size_t i = 0; i < formats.size(); ++i) {
    std::string ppc = formats[i];
    // Pads short formats with zeros and cuts longer ones to 256 bytes.
    ppc.resize(256, '\0');
    WriteBytes(folder + QString("P%1.ppc").arg(i + 1), ppc);
  }
  for (size_t i = 0; i < images.size(); ++i) {
    const OrderImage& im = images[i];
    const QString stem = folder + QString("IMG%1").arg(i + 1, 3, 10, QChar('0'));
    std::string src = std::string(24, '\0') + im.real_name;
    src.resize(24 + 255, '\0');
    WriteBytes(stem + ".src", src);
    // Copies land at offset 18 and the collection at 20, 22 bytes in all.
    WriteBytes(stem + ".out", std::string(18, '\0') + U16(im.copies) + U16(im.collection));
    // Tested first, so the broken thumbnail is written even when the width is 0.
    if (im.thumb_not_bitmap) {
      WriteBytes(stem + "Thm.bmp", "this is not a bitmap");
    } else if (im.thumb_width > 0) {
      QImage thumb(im.thumb_width, im.thumb_height, QImage::Format_RGB32);
      thumb.fill(QColor(200, 120, 40));
      thumb.save(stem + "Thm.bmp", "BMP");
    }
  }
}

void PrinterWorld::WritePrintLog(const QDate& day, const std::vector<PrintedRecord>& records) const {
  std::string log = "PRINT LOG\r\nHEADER\r\n";
  for (const PrintedRecord& r : records) {
    // Sixteen fields: 5 sort, 8 media, 10 format, 15 copies.
    std::vector<std::string> f(16, "0");
    f[5] = std::to_string(r.sort);
    f[8] = std::string(1, r.media);
    f[10] = r.format;
    f[15] = std::to_string(r.copies);
    // No quoting is done, so a comma inside a format would shift the copies field.
    for (size_t i = 0; i < f.size(); ++i) log += (i ? "," : "") + f[i];
    log += "\r\n";
  }
  WriteBytes(OrderDir() + QString::fromStdString(DateText(day)) + ".csv", log);
}

void PrinterWorld::WriteStatus(int remain_mm) const {
  WriteBytes(QdWatchDir() + "RDStatus.sts", "[RDSTATUS]\r\nVER 1\r\n\"Pch_A\",1\r\n\"Remain_A\"," +
                                                std::to_string(remain_mm) + "\r\n\"MgzSize_A\",203\r\n");
  const QString chan = Root() + "/net/PRN/RDIF/Read/chan/";
  WriteBytes(chan + "p-table.usr", "[PTABLE]\r\nVER 1\r\n\"PCH\",1,0,0,7021,0,0,17\r\n");
  WriteBytes(chan + "p-ch.usr", "[PCH]\r\nVER 1\r\n\"EST\",-12,5,33,0,0,0,\"P1:A\"\r\n");
  WriteBytes(chan + "M-ch.usr", "[MCH]\r\nVER 1\r\n\"EST\",4,-8,15,0,0,0,\"M0:\"\r\n");
}

}  // namespace tovane::app::test
