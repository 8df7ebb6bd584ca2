// Tovane Monitor: the window an operator keeps open beside the minilab. No
// command line, no environment: everything comes from Config.ini in the
// working directory.
#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/storage_info_window.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

// SIGTERM and SIGINT (a service manager, a session ending, Ctrl-C, the
// end-to-end tests) close the window as the operator would, so the report
// and Config.ini are written on the way out. A signal handler may do almost
// nothing, so it only writes a byte into a pipe whose other end the event
// loop watches.
int g_close_pipe[2] = {-1, -1};

void OnCloseSignal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(g_close_pipe[1], &byte, 1);
  errno = saved_errno;
}

void CloseOnSignals(QWidget& window) {
  if (pipe2(g_close_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
  auto* notifier = new QSocketNotifier(g_close_pipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char bytes[16];
    while (read(g_close_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // A second signal while the window shuts down ends the program at once.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    window.close();
  });
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  tovane::app::MonitorApplication app(argc, argv);
  int result = 0;
  {
    tovane::app::TMF window;
#ifndef _WIN32
    CloseOnSignals(window);
#endif
    window.show();
    result = app.exec();
    // Storage info windows still open go with the program.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<tovane::app::TStorageInfoForm*>(w)) delete w;
    }
  }  // the main window's shut-down runs here
  return result;
}
