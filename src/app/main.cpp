// Tovane Monitor: the window an operator keeps open beside the minilab. No
// command line, no environment: everything comes from Config.ini in the
// working directory.
#include "app/close_on_signals.h"
#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/storage_info_window.h"

int main(int argc, char** argv) {
  tovane::app::MonitorApplication app(argc, argv);
  int result = 0;
  {
    tovane::app::TMF window;
    tovane::app::CloseOnSignals(window);
    window.show();
    result = app.exec();
    // Storage info windows still open go with the program.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<tovane::app::TStorageInfoForm*>(w)) delete w;
    }
  }  // the main window's shut-down runs here
  return result;
}
