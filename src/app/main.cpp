// Tovane Monitor: the window an operator keeps open beside the minilab. No
// command line, no environment: everything comes from Config.ini in the
// working directory.
#include <cstdio>
#include <cstdlib>

#include "app/close_on_signals.h"
#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/storage_info_window.h"

int main(int argc, char** argv) {
  int result = 0;
  {
    tovane::app::MonitorApplication app(argc, argv);
    tovane::app::TMF window;
    tovane::app::CloseOnSignals(window);
    window.show();
    result = app.exec();
    // Storage info windows still open go with the program.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<tovane::app::TStorageInfoForm*>(w)) delete w;
    }
  }  // the main window's shut-down runs here: the report and Config.ini
  // Threads that nobody waits for may still run: a rebuild over a slow share
  // that shut-down gave up on, a listing, a watcher still opening an
  // unreachable path. They own what they use, but not the program's statics,
  // which a normal exit would destroy under them; everything we write is
  // already on the disk, so the program ends here without that.
  std::fflush(nullptr);
  std::_Exit(result);
}
