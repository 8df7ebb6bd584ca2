#pragma once
// Closing the window from outside. On Linux, SIGTERM and SIGINT (a service
// manager, a session ending, Ctrl-C, the end-to-end tests) close the window as
// the operator would, so the report and Config.ini are written on the way
// out; a second signal during shut-down ends the program at once. On Windows
// the system closes the window itself and this does nothing.
class QWidget;

namespace tovane::app {

void CloseOnSignals(QWidget& window);

}  // namespace tovane::app
