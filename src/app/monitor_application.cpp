#include "app/monitor_application.h"

#include "app/main_window.h"

namespace tovane::app {

MonitorApplication::MonitorApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(TMF::kTitle));
  setQuitOnLastWindowClosed(false);  // the main window's close ends the run
}

bool MonitorApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    if (TMF* mf = MF()) mf->AEException();
    return false;
  }
}

}  // namespace tovane::app
