#include "app/monitor_application.h"

#include <QFile>
#include <QFontDatabase>

#include "app/main_window.h"
#include "app/run_guarded.h"

namespace tovane::app {

MonitorApplication::MonitorApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromLatin1(TMF::kTitle));
  setQuitOnLastWindowClosed(false);  // the main window's close ends the run
  // The window was designed in Tahoma and Arial. Arial comes as Liberation
  // Sans (same metrics) through fontconfig; a Tahoma with the same metrics
  // ships with Wine's fonts (Debian's fonts-wine), outside fontconfig's path,
  // so it is loaded here when installed. Without it Qt substitutes a sans.
  for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFile::exists(QString::fromLatin1(file))) QFontDatabase::addApplicationFont(QString::fromLatin1(file));
  }
}

bool MonitorApplication::notify(QObject* receiver, QEvent* event) {
  // The last guard, for what reaches the view without a guarded binding
  // (posted results, timers): the error goes where every other one goes.
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace tovane::app
