#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>

#include "app/close_on_signals.h"

namespace tovane::app {

namespace {

// A signal handler may do almost nothing, so it only writes a byte into a
// pipe whose other end the event loop watches.
int g_close_pipe[2] = {-1, -1};

// SIGTERM: a service manager or a session ending; SIGINT: Ctrl-C in the
// terminal; SIGHUP: that terminal closed.
constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};
bool g_handled[NSIG] = {};

void OnCloseSignal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(g_close_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

void CloseOnSignals(QWidget& window) {
  if (pipe2(g_close_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // the signals keep their default
  auto* notifier = new QSocketNotifier(g_close_pipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char bytes[16];
    while (read(g_close_pipe[0], bytes, sizeof bytes) > 0) {
    }
    // A second signal while the window shuts down ends the program at once.
    for (const int number : kCloseSignals) {
      if (g_handled[number]) signal(number, SIG_DFL);
    }
    window.close();
  });
  struct sigaction action = {};
  action.sa_handler = OnCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int number : kCloseSignals) {
    // A signal ignored when we were started stays ignored: "nohup" (SIGHUP)
    // and a shell's background job (SIGINT) ask for exactly that.
    struct sigaction before = {};
    if (number != SIGTERM && sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    if (sigaction(number, &action, nullptr) == 0) g_handled[number] = true;
  }
}

}  // namespace tovane::app
