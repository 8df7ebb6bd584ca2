#include "cli_world.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/numbers.h"

namespace tovane::test {

namespace fs = std::filesystem;

namespace {

// Low byte first, whatever the host's byte order: 0x0102 becomes the bytes 02 01.
std::string Le16(uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

}  // namespace

TestShop::TestShop() {
  root_ = dir_.path().string();
  for (const char* sub : {"/work", "/order", "/storage", "/net/LAB/QDWatch", "/net/LAB/RDIF/Read/chan"}) {
    fs::create_directories(root_ + sub);
  }
  // NetworkRoot followed by the machine name LAB gives the folder that StatusPath builds; change
  // one and the other must follow.
  WriteFile(work_dir() + "/Config.ini", "[Path]\r\nOrder=" + order_dir() + "/\r\nStorage=" + storage_dir() +
                                            "/\r\nMachineNetworkName=LAB\r\nNetworkRoot=" + root_ +
                                            "/net/\r\n");
}

TestShop::~TestShop() = default;

// Creates missing parent folders and replaces an existing file. Binary mode keeps zero bytes and
// "\r\n" as given.
void TestShop::WriteFile(const std::string& path, const std::string& bytes) const {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string TestShop::ReadFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TestShop::StatusPath(StatusFile file) const {
  return root_ + "/net/LAB/" + (file == StatusFile::kRDStatus ? "QDWatch/" : "RDIF/Read/chan/") +
         std::string(StatusFileName(file));
}

void TestShop::WriteStatus(StatusFile file, const std::vector<std::string>& records) const {
  std::string text = "[Status]\r\nVersion,1\r\n";
  for (const std::string& record : records) text += record + "\r\n";
  WriteFile(StatusPath(file), text);
}

void TestShop::WriteHealthyStatus() const {
  WriteStatus(StatusFile::kRDStatus, {"\"Pch_A\",3", "\"Remain_A\",10006", "\"MgzSize_A\",152"});
  WriteStatus(StatusFile::kPTable, {"\"PCH\",3,a,b,E123,c,d,17"});
  WriteStatus(StatusFile::kPCh, {"\"EST\",11,12,13,x,y,z,P3:rest"});
  WriteStatus(StatusFile::kMCh, {"\"EST\",21,22,23,x,y,z,M0:rest"});
}

void TestShop::WritePrintLog(const std::string& date_text, const std::vector<std::string>& lines,
                             const std::string& extension) const {
  std::string text = "Printed jobs\r\nf0,f1,f2\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  WriteFile(order_dir() + "/" + date_text + extension, text);
}

std::string TestShop::LogRecord(const std::string& sort, const std::string& media, const std::string& format,
                                const std::string& copies) {
  // Counted from 0, the order number is field 5, the media 8, the format 10 and the copies 15; the
  // rest are fillers.
  return "f0,f1,f2,f3,f4," + sort + ",f6,f7," + media + ",f9,\"" + format + "\",f11,f12,f13,f14," + copies;
}

std::string TestShop::OrderFolder(const std::string& date_text, int sort) const {
  return storage_dir() + "/01" + date_text + IntToStrPadded(sort, 4);
}

std::string TestShop::AddOrder(const std::string& date_text, int sort, uint16_t ord_value,
                               const std::vector<Image>& images) const {
  const std::string folder = OrderFolder(date_text, sort);
  const std::string name = fs::path(folder).filename().string();
  fs::create_directories(folder);
  WriteFile(folder + "/" + name + ".ord", std::string(24, '\0') + Le16(ord_value));

  // Distinct formats in order of first use, numbered from 1. Images of 10x15, A4 and 10x15 give
  // P01 and P02, and their .out files hold 1, 2 and 1.
  std::vector<std::string> formats;
  for (const Image& image : images) {
    size_t index = 0;
    while (index < formats.size() && formats[index] != image.format) ++index;
    if (index == formats.size()) {
      formats.push_back(image.format);
      std::string ppc = image.format;
      // Fills the name with zero bytes to 256; a longer one would be cut.
      ppc.resize(256, '\0');
      WriteFile(folder + "/P" + IntToStrPadded(static_cast<int64_t>(index) + 1, 2) + ".ppc", ppc);
    }
  }
  for (size_t i = 0; i < images.size(); ++i) {
    // Needs no bound, because the first loop put every image's format in the list.
    size_t index = 0;
    while (formats[index] != images[i].format) ++index;
    const std::string base = folder + "/IMG" + IntToStrPadded(static_cast<int64_t>(i) + 1, 3);
    WriteFile(base + ".src", std::string(24, '\0') + "photo" + std::to_string(i + 1) + ".jpg");
    // Copies stand at offset 18 and the format number at 20, two bytes each.
    WriteFile(base + ".out",
              std::string(18, '\0') + Le16(images[i].copies) + Le16(static_cast<uint16_t>(index + 1)));
  }
  return folder;
}

void TestShop::AddSplitter(const std::string& date_text, int sort, const std::string& name) const {
  WriteFile(OrderFolder(date_text, sort) + "/Break.txt", "[Main]\r\nName=" + name + "\r\n");
}

}  // namespace tovane::test
