#pragma once
// A small print shop in a temporary folder, for the command-line tests: a
// working directory with Config.ini, the printer controller's shares under a
// network root, the order log folder and the order storage root. Everything
// is real files; only the network share is a plain folder.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "printer_state/printer_state_panel.h"
#include "support/temp_dir.h"

namespace tovane::test {

class TestShop {
 public:
  // Creates the folders and a Config.ini naming them (machine "LAB").
  TestShop();
  ~TestShop();
  TestShop(const TestShop&) = delete;
  TestShop& operator=(const TestShop&) = delete;

  const std::string& root() const { return root_; }
  std::string work_dir() const { return root_ + "/work"; }
  std::string order_dir() const { return root_ + "/order"; }
  std::string storage_dir() const { return root_ + "/storage"; }

  // Writes a file (folders created), the bytes as given.
  void WriteFile(const std::string& path, const std::string& bytes) const;
  std::string ReadFile(const std::string& path) const;

  // A status file: two header lines, then `records`, CR LF line ends.
  std::string StatusPath(StatusFile file) const;
  void WriteStatus(StatusFile file, const std::vector<std::string>& records) const;
  // All four status files for channel 3: width 152, emulsion E123, MATT,
  // length 10006 mm, EST 11:12:13 and 21:22:23.
  void WriteHealthyStatus() const;

  // The print log of `date_text` (YYYYMMDD): two header lines, then the lines.
  void WritePrintLog(const std::string& date_text, const std::vector<std::string>& lines,
                     const std::string& extension = ".csv") const;
  // One 16-field record: sort in field 5, media in 8, format in 10 (quoted),
  // copies printed in 15.
  static std::string LogRecord(const std::string& sort, const std::string& media, const std::string& format,
                               const std::string& copies);

  struct Image {
    std::string format;
    uint16_t copies = 1;
  };
  // The storage folder "01" + date_text + sort (4 digits), its .ord file with
  // `ord_value` at offset 24, one .ppc per distinct format and per image a
  // .src and .out. Returns the folder's path.
  std::string AddOrder(const std::string& date_text, int sort, uint16_t ord_value,
                       const std::vector<Image>& images) const;
  std::string OrderFolder(const std::string& date_text, int sort) const;
  void AddSplitter(const std::string& date_text, int sort, const std::string& name) const;

 private:
  testing::TempDir dir_;
  std::string root_;  // dir_ as a string, without its trailing separator
};

}  // namespace tovane::test
