#pragma once
// A day of the printer's files, written byte by byte by the tests themselves:
// order storage folders with their .ord, .ppc, .src, .out and Break.txt files,
// and the daily print log. Everything lives in the test's own temporary folder.
#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.h"
#include "orders/orders_context.h"
#include "support/temp_dir.h"

namespace tovane::testing {

// A .ppc: the format name (ANSI bytes) padded with zero bytes to 256.
inline std::string PpcBytes(std::string_view name) {
  std::string bytes(name.substr(0, 256));
  bytes.resize(256, '\0');
  return bytes;
}

// An .out of 22 bytes: copies at 18, the paper collection number at 20.
inline std::string OutBytes(uint16_t copies, uint16_t collection_number) {
  return std::string(18, 'o') + U16(copies) + U16(collection_number);
}

// A .src: 24 header bytes, then the image's own name and a zero byte.
inline std::string SrcBytes(std::string_view real_name) {
  return std::string(24, 's') + std::string(real_name) + std::string(1, '\0') + "tail";
}

// An .ord of 26 bytes with the media code at 24.
inline std::string OrdBytes(uint16_t media_code) { return std::string(24, 'r') + U16(media_code); }

// One record line of the print log: 16 fields, the used ones given.
inline std::string LogRecord(std::string_view sort, std::string_view media, std::string_view format,
                             std::string_view copies) {
  return "J,1,2,3,4," + std::string(sort) + ",6,7," + std::string(media) + ",9," + std::string(format) +
         ",11,12,13,14," + std::string(copies);
}

#if defined(_WIN32)
// Windows: a file that another handle holds open without sharing, as the
// printer's software holds a file it is writing; every other open fails with
// a sharing violation. The handles stay open until the process ends, and
// then the temporary folders that hold the files go with them (a test's own
// TempDir cannot remove a file that is still open).
class HeldFiles {
 public:
  ~HeldFiles() {
    for (const Held& h : held_) {
      CloseHandle(h.handle);
      std::error_code ec;
      std::filesystem::remove_all(h.temp_dir, ec);
    }
  }
  void Hold(const std::filesystem::path& file) {
    HANDLE h = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + file.string());
    std::filesystem::path temp_dir = file;
    while (temp_dir.has_parent_path() && temp_dir.parent_path() != temp_dir &&
           temp_dir.filename().string().rfind("tovane-test-", 0) != 0)
      temp_dir = temp_dir.parent_path();
    held_.push_back({h, temp_dir.filename().string().rfind("tovane-test-", 0) == 0 ? temp_dir : file});
  }

 private:
  struct Held {
    HANDLE handle;
    std::filesystem::path temp_dir;
  };
  std::vector<Held> held_;
};

inline void MakeUnopenableFile(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  static HeldFiles held;
  held.Hold(file);
}
#else
// A file that exists (stat sees it, and it is not a folder) but that no one,
// root included, can open for reading: a bound Unix socket.
inline void MakeUnopenableFile(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string path = file.string();
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    throw std::runtime_error("socket path too long: " + path);
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  ::close(fd);
  if (rc != 0) throw std::runtime_error("bind " + path);
}
#endif

// One image of an order: which paper collection (counting from 1) and copies.
struct OrderImage {
  uint16_t collection_number;
  uint16_t copies;
};

class OrderWorld {
 public:
  OrderWorld() {
    ctx_.StoragePath = dir_.str() + "Storage/";
    ctx_.OrderPath = dir_.str() + "Log/";
    ctx_.DateText = "20240115";
    std::filesystem::create_directories(dir_ / "Storage");
    std::filesystem::create_directories(dir_ / "Log");
  }

  const OrdersContext& ctx() const { return ctx_; }
  const TempDir& dir() const { return dir_; }

  std::string FolderName(int sort) const { return "01" + ctx_.DateText + IntToStrPadded(sort, 4); }
  std::filesystem::path Folder(int sort) const { return dir_ / "Storage" / FolderName(sort); }
  std::filesystem::path Storage() const { return dir_ / "Storage"; }

  // An order folder with its .ord, one .ppc per format (P01.ppc, P02.ppc, ...,
  // so the listing order is the formats' order) and one image per entry
  // (IMG001.src/.out, ...).
  void AddOrder(int sort, uint16_t media_code, const std::vector<std::string>& formats,
                const std::vector<OrderImage>& images) {
    const auto folder = Folder(sort);
    WriteBytes(folder / (FolderName(sort) + ".ord"), OrdBytes(media_code));
    for (size_t i = 0; i < formats.size(); ++i) {
      WriteBytes(folder / ("P" + IntToStrPadded(static_cast<int64_t>(i + 1), 2) + ".ppc"), PpcBytes(formats[i]));
    }
    for (size_t i = 0; i < images.size(); ++i) {
      const std::string stem = "IMG" + IntToStrPadded(static_cast<int64_t>(i + 1), 3);
      WriteBytes(folder / (stem + ".src"), SrcBytes(stem + ".jpg"));
      WriteBytes(folder / (stem + ".out"), OutBytes(images[i].copies, images[i].collection_number));
    }
  }

  void AddSplitter(int sort, std::string_view name) {
    WriteBytes(Folder(sort) / "Break.txt", "[Main]\r\nName=" + std::string(name) + "\r\n");
  }

  // A working folder app/ whose Config.ini points the monitor at this world:
  // its print logs, its storage, and the printer controller LAB under the
  // world's net/ folder. Returns the folder as the program keeps it.
  std::string WriteAppConfig() const {
    std::filesystem::create_directories(dir_ / "app");
    WriteBytes(dir_ / "app" / "Config.ini", "[Path]\r\nOrder=" + ctx_.OrderPath + "\r\nStorage=" +
                                                ctx_.StoragePath + "\r\nMachineNetworkName=LAB\r\nNetworkRoot=" +
                                                dir_.str() + "net/\r\n");
    return dir_.str() + "app/";
  }

  // The day's log: two header lines, then the record lines, CR LF each.
  void WriteLog(const std::vector<std::string>& records, std::string_view suffix = ".csv") {
    std::string text = "Printer log\r\nJob,a,b,c\r\n";
    for (const std::string& line : records) text += line + "\r\n";
    WriteBytes(dir_ / "Log" / (ctx_.DateText + std::string(suffix)), text);
  }

 private:
  TempDir dir_;
  OrdersContext ctx_;
};

}  // namespace tovane::testing
