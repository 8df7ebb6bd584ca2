// Saves pictures of the monitor window working in the current directory (a
// printer world with its Config.ini, e.g. from tovane-sim init): the first
// tick creates the watchers, the lamps turn green, the next tick builds the
// table; then the window is grabbed. For the README; not a test.
//   tovane_window_screenshot OUT.png [ROWS [STORAGE.png]]
//   tovane_window_screenshot --settings OUT.png
//   tovane_window_screenshot --history OUT.png
// The second form saves the settings window opened over the running window
// from its context menu, its checks shown; the third the history window
// opened by a double click on the total counter, its month read.
// ROWS selects grid rows, one ("7") or a range ("3-6", the current row last);
// STORAGE.png also saves the storage info window of the current row, opened
// as a double click opens it.
#include <QApplication>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QTableView>
#include <QThread>

#include "app/chart_widget.h"
#include "app/flow_panel_widget.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/main_window_menu.h"
#include "app/monitor_application.h"
#include "app/settings_window.h"
#include "app/storage_info_window.h"

namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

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
  Settle();
  if (QString(argv[1]) == "--settings") {
    if (argc < 3) return 2;
    tovane::app::SettingsWindow* settings = mf->Menu()->OpenSettings();
    // The checks run on threads of their own; their results arrive as events.
    QDeadlineTimer checks(5000);
    while (!checks.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool shot = settings->grab().save(QString::fromLocal8Bit(argv[2]));
    delete mf;
    return shot ? 0 : 1;
  }
  if (QString(argv[1]) == "--history") {
    if (argc < 3) return 2;
    mf->Controller().lbTotalCountDblClick();
    auto* history = mf->findChild<tovane::app::HistoryWindow*>();
    if (!history) return 1;
    QDeadlineTimer reading(60000);
    while ((history->Controller().Reading() || history->Chart()->Chart().bars.empty()) && !reading.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
    const bool shot = history->grab().save(QString::fromLocal8Bit(argv[2]));
    delete mf;
    return shot ? 0 : 1;
  }
  if (argc > 2) {
    const QStringList rows = QString(argv[2]).split('-');
    const int from = rows.first().toInt() - 1;
    const int to = rows.last().toInt() - 1;
    QTableView* grid = mf->sgOrders;
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(grid->model()->index(to, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->selectionModel()->select(QItemSelection(grid->model()->index(from, 0), grid->model()->index(to, 4)),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->scrollTo(grid->model()->index(to, 0));
  }
  Settle();
  bool saved = mf->grab().save(QString::fromLocal8Bit(argv[1]));
  if (argc > 3) {
    mf->Controller().sgOrdersDblClick(mf->CurrentRow());
    tovane::app::TStorageInfoForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<tovane::app::TStorageInfoForm*>(w)) form = f;
    }
    if (!form) return 1;
    QDeadlineTimer listing(10000);
    while (form->Listing() && !listing.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
    saved = form->grab().save(QString::fromLocal8Bit(argv[3])) && saved;
    delete form;
  }
  delete mf;
  return saved ? 0 : 1;
}
