#pragma once
// Closing the window from outside. On Linux, SIGTERM, SIGINT and SIGHUP (a
// service manager, a session ending, Ctrl-C, the terminal it was started from
// closed, the end-to-end tests) close the window as the operator would, so the
// report and Config.ini are written on the way out; a second signal during
// shut-down ends the program at once. A signal ignored at start (nohup) stays
// ignored. On Windows the system closes the window itself and this does
// nothing.
class QWidget;

namespace tovane::app {

void CloseOnSignals(QWidget& window);

}  // namespace tovane::app
