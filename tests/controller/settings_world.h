#pragma once
// A healthy set-up in a temporary folder for the settings tests: the working
// folder with a Config.ini that holds every section the program writes plus
// one it does not know, the print log folder, the storage folder and the
// printer controller's shares under a network root.
#include <filesystem>
#include <string>

#include "common/config.h"
#include "support/setup_faults.h"
#include "support/temp_dir.h"

namespace tovane::testing {

class SettingsWorld {
 public:
  SettingsWorld() {
    for (const char* sub : {"work", "order", "storage", "net/LAB/QDWatch", "net/LAB/RDIF/Read/chan"}) {
      std::filesystem::create_directories(dir / sub);
    }
    WriteBytes(Config(), ConfigText(dir.str() + "order/", dir.str() + "storage/"));
  }

  // Config.ini as a shop's looks after a few runs, naming `order` and `storage`.
  std::string ConfigText(const std::string& order, const std::string& storage) const {
    return "[Window]\r\nLeft=10\r\nTop=20\r\nWidth=300\r\nHeight=700\r\nSplitter=200\r\n"
           "; the shop's own note\r\n[Path]\r\nOrder=" +
           order + "\r\nStorage=" + storage + "\r\nMachineNetworkName=LAB\r\nNetworkRoot=" + dir.str() +
           "net/\r\n[ColWidth]\r\nCol0=40\r\nCol1=70\r\nCol2=120\r\nCol3=30\r\nCol4=60\r\n"
           "[TotalColWidth]\r\nCol0=90\r\nCol1=30\r\nCol2=35\r\n[Shop]\r\nOwner=Ann Berg\r\nLamp=on\r\n";
  }

  std::filesystem::path Config() const { return dir / "work" / "Config.ini"; }
  std::string WorkDir() const { return dir.str() + "work/"; }
  SetupWorld Setup() const {
    const std::string root = dir.path().string();
    return SetupWorld{root + "/work", root + "/order", root + "/storage", root + "/net", "LAB"};
  }
  Settings Loaded() const {
    Settings s;
    LoadSettings(Config().string(), s);
    return s;
  }

  TempDir dir;
};

}  // namespace tovane::testing
