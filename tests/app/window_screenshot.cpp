// Saves a picture of the monitor window working in the current directory (a
// printer world with its Config.ini, e.g. from tovane-sim init): the first
// tick creates the watchers, the lamps turn green, the next tick builds the
// table; then the window is grabbed. For the README; not a test.
//   tovane_window_screenshot OUT.png [ROW]
#include <QApplication>
#include <QDeadlineTimer>
#include <QTableView>
#include <QThread>

#include "app/main_window.h"
#include "app/monitor_application.h"

int main(int argc, char** argv) {
  tovane::app::MonitorApplication app(argc, argv);
  if (argc < 2) return 2;
  auto* mf = new tovane::app::TMF;
  mf->show();
  mf->Controller().tmUpdateTimer();
  QDeadlineTimer deadline(10000);
  while (!mf->TestOnline() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 100);
  mf->Controller().tmUpdateTimer();
  mf->Controller().WaitForWorkerIdle(10000);
  if (argc > 2) mf->sgOrders->selectRow(QString(argv[2]).toInt() - 1);
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 50);
  const bool saved = mf->grab().save(QString::fromLocal8Bit(argv[1]));
  delete mf;
  return saved ? 0 : 1;
}
