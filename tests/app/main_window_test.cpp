// The monitor window as an operator sees it, on the offscreen platform over a
// printer world written by the test. Scheduler ticks are driven by calling the
// tick directly; only the watchers' own reports are waited for.
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "app/flow_panel_widget.h"
#include "app/history_window.h"
#include "app/main_window_menu.h"
#include "app/settings_window.h"
#include "app/lamp_widget.h"
#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/storage_info_window.h"
#include "app/text_label.h"
#include "app/thumbnail_tile_widget.h"
#include "common/ini_file.h"
#include "printer_world.h"
#include "window_test_base.h"

using namespace tovane::app;
using tovane::app::test::OrderImage;
using tovane::app::test::PrinterWorld;

namespace {

// A world with two orders of today (the second with two formats) and the
// print log, status files and Config.ini that go with them.
void WriteDay(const PrinterWorld& w, const QDate& day) {
  w.WriteOrder(day, 1, {"10x15"}, {{"beach.jpg", 3, 1}});
  w.WriteOrder(day, 2, {"10x15", "13x18"}, {{"a.jpg", 2, 1}, {"b.jpg", 4, 2}});
  w.WritePrintLog(day, {{1, 'F', "10x15", 3}, {2, 'M', "10x15", 2}});
}

}  // namespace

class MainWindowTest : public tovane::app::test::WindowTestBase {
  Q_OBJECT

 private:

  void WaitIdle() { QVERIFY(mf_->Controller().WaitForWorkerIdle(10000)); }
  QString Cell(int col, int row) const { return mf_->OrdersGrid()->Cell(col, row); }
  int Rows() const { return mf_->Table().RowCount(); }
  // Orders 3.. of `day`, one format each, so that the grid is longer than
  // its view.
  void WriteManyOrders(const QDate& day, int last) {
    for (int sort = 3; sort <= last; ++sort) world_->WriteOrder(day, sort, {"9x13"}, {{"x.jpg", 1, 1}});
  }
  // The grid's row (1..) under a point of its viewport.
  int RowAt(const QPoint& at) const { return mf_->sgOrders->rowAt(at.y()) + 1; }
  QScrollBar* Scroll() const { return mf_->sgOrders->verticalScrollBar(); }
  // A click on the grid's row (1..), where the operator's mouse goes.
  void ClickRow(int row) {
    const QRect r = mf_->sgOrders->visualRect(mf_->sgOrders->model()->index(row - 1, 0));
    QVERIFY2(mf_->sgOrders->viewport()->rect().contains(r.center()), "the row is not shown");
    QTest::mouseClick(mf_->sgOrders->viewport(), Qt::LeftButton, {}, r.center());
  }
  // A change in the day's folders heard by the watchers, and the tick that
  // rebuilds for it.
  void TickForChange() {
    QTRY_VERIFY_WITH_TIMEOUT(mf_->Controller().OrdersUpdatePending, kWatcherTimeoutMs);
    QTest::qWait(300);  // what the watchers still hold of the same burst
    Tick();
  }
  QMenu* OpenMenu() const {
    for (QMenu* menu : mf_->findChildren<QMenu*>("MainMenu")) {
      if (menu->isVisible()) return menu;
    }
    return nullptr;
  }
  // The main window's context menu as a right click on the printer panel
  // pops it, and its item `text` chosen.
  void ChooseFromMenu(const QString& text) {
    const QPoint at(2, 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, mf_->Panel3->mapToGlobal(at));
    QApplication::sendEvent(mf_->Panel3, &event);
    QTRY_VERIFY(OpenMenu());
    QAction* chosen = nullptr;
    for (QAction* a : OpenMenu()->actions()) {
      if (a->text() == text) chosen = a;
    }
    QVERIFY2(chosen, qPrintable(text));
    OpenMenu()->close();
    chosen->trigger();
  }

 private slots:
  void init() {
    NewWorld();
    WriteDay(*world_, QDate::currentDate());
  }
  void cleanup() { Finish(); }

  void startState() {
    Start();
    QCOMPARE(mf_->windowTitle(), QString("Danrik Tovane Monitor v1.3"));
    QVERIFY(!(mf_->windowFlags() & Qt::WindowMaximizeButtonHint));
    for (LampWidget* lamp : {mf_->shpOrderMonitor, mf_->shpStorageMonitor, mf_->shpStateMonitor}) {
      QCOMPARE(lamp->property("Tag").toInt(), 0);
      QCOMPARE(lamp->Fill(), QColor(Qt::white));
    }
    // A lamp's tooltip names its folder as this machine reaches it.
    QCOMPARE(mf_->shpStateMonitor->toolTip(), QString("State: ") + world_->QdWatchDir());
    QVERIFY(!mf_->btCreateBreak->isEnabled());
    QVERIFY(!mf_->btDeleteBreak->isEnabled());
    QCOMPARE(mf_->edBreakName->text(), QString("Untitled"));
    QCOMPARE(Rows(), 2);
    QCOMPARE(mf_->sgOrders->model()->headerData(2, Qt::Horizontal).toString(),
             QString::fromLatin1(tovane::kOrdersColumnDesigns[2].header));
    QCOMPARE(mf_->TotalsGrid()->GetTable().rows.size(), size_t{2});
    QCOMPARE(mf_->sgTotals->model()->headerData(1, Qt::Horizontal).toString(),
             QString::fromLatin1(tovane::kTotalsColumnDesigns[1].header));
    QCOMPARE(mf_->lbCurrentSurface->text(), QString("----"));
    QCOMPARE(mf_->lbCurrentPaperChannel->text(), QString("-"));
    QCOMPARE(mf_->lbTotalCount->text(), QString(" 00000 "));
    QCOMPARE(mf_->dtOrders->date(), QDate::currentDate());
    QVERIFY(mf_->Controller().StateUpdatePending);
    QVERIFY(!mf_->Controller().OrdersUpdatePending);
    QVERIFY(mf_->Controller().OrderMonitorRestartPending && mf_->Controller().StorageMonitorRestartPending && mf_->Controller().StateMonitorRestartPending);
    QCOMPARE(mf_->sgOrders->columnWidth(2), tovane::kOrdersColumnDesigns[2].width);
    QCOMPARE(mf_->Panel2->height(), tovane::Settings::kDefaultSplitter);  // no Config.ini value: the default
    QCOMPARE(mf_->findChild<QWidget*>("lbCurrentRemainLenght"), static_cast<QWidget*>(mf_->lbCurrentRemainLenght));
  }

  void firstTicksWatchThenBuild() {
    Start();
    Tick();
    // The printer state was read in that tick.
    QCOMPARE(mf_->lbCurrentPaperChannel->text(), QString("1"));
    QCOMPARE(mf_->lbCurrentSurface->text(), QString("MATT"));
    QCOMPARE(mf_->lbCurrentWidthRoll->text(), QString("203"));
    QCOMPARE(mf_->lbCurrentRemainLenght->Background(), QColor(0, 64, 0));  // 25 m: plenty
    QCOMPARE(mf_->lbCurrentChanellEST->text(), QString("-12:5:33"));
    QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), kWatcherTimeoutMs);
    for (LampWidget* lamp : {mf_->shpOrderMonitor, mf_->shpStorageMonitor, mf_->shpStateMonitor}) {
      QCOMPARE(lamp->Fill(), QColor(0, 255, 0));
    }
    // The third green lamp asked for the first build; the next tick does it.
    QVERIFY(mf_->Controller().OrdersUpdatePending);
    QCOMPARE(Rows(), 2);
    Tick();
    QVERIFY(!mf_->Controller().OrdersUpdatePending);
    QCOMPARE(Rows(), 5);  // header, 1, 2, 2's second format, empty last row
    QCOMPARE(Cell(0, 1), QString("1"));
    QCOMPARE(Cell(1, 2), QString("M"));
    QCOMPARE(Cell(2, 3), QString("13x18"));
    QCOMPARE(mf_->lbTotalCount->text(), QString(" 5 "));
    // The report of the day was written with the rebuild.
    const QString report = world_->AppDir() + QDate::currentDate().toString("yyyy-MM-dd") + ".QRNLog";
    QVERIFY(QFile::exists(report));
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("Total= 5 "), bytes.constData());  // the label's blanks kept
    QVERIFY(bytes.contains("10x15=5"));
  }

  void threeChangesInOnePeriodGiveOneRebuild() {
    Start();
    TickUntilGreen();
    Tick();
    const int runs = mf_->Controller().StorageUpdateRuns();
    const QDate today = QDate::currentDate();
    for (int sort : {3, 4, 5}) {
      world_->WriteOrder(today, sort, {"9x13"}, {{"x.jpg", 1, 1}});
      QTest::qWait(150);
    }
    QTRY_VERIFY_WITH_TIMEOUT(mf_->Controller().OrdersUpdatePending, kWatcherTimeoutMs);
    QTest::qWait(1500);  // let the watchers deliver whatever they still hold
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs);  // nothing rebuilt where the change was noticed
    Tick();
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 1);
    QCOMPARE(Rows(), 8);
    QCOMPARE(Cell(0, 6), QString("5"));
    Tick();
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 1);
  }

  void changeWhileLampNotGreenWaitsForGreen() {
    Start();
    TickUntilGreen();
    Tick();
    const int runs = mf_->Controller().StorageUpdateRuns();
    // The controller's share goes away: the state lamp turns red.
    QVERIFY(QDir(world_->QdWatchDir()).removeRecursively());
    QTRY_COMPARE_WITH_TIMEOUT(mf_->shpStateMonitor->Tag(), 3, kWatcherTimeoutMs);
    QCOMPARE(mf_->shpStateMonitor->Fill(), QColor(255, 0, 0));
    QVERIFY(mf_->Controller().StateMonitorRestartPending);
    world_->WriteOrder(QDate::currentDate(), 7, {"10x15"}, {{"late.jpg", 1, 1}});
    QTest::qWait(1500);
    QVERIFY(!mf_->Controller().OrdersUpdatePending);
    Tick();  // retries the state watcher, which fails again
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs);
    QTRY_COMPARE_WITH_TIMEOUT(mf_->shpStateMonitor->Tag(), 3, kWatcherTimeoutMs);
    // The share is back: the next retry turns the lamp green, which asks for
    // the rebuild that the earlier change could not.
    QDir().mkpath(world_->QdWatchDir());
    world_->WriteStatus();
    Tick();
    QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), kWatcherTimeoutMs);
    QVERIFY(mf_->Controller().OrdersUpdatePending);
    Tick();
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 1);
    QCOMPARE(Cell(0, 4), QString("7"));
  }

  void refreshOnlyWithGreenLamps() {
    Start();
    mf_->Controller().StateUpdatePending = false;
    QTest::mouseClick(mf_->btRefresh, Qt::LeftButton);
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), 0);
    QVERIFY(!mf_->Controller().StateUpdatePending);
    QCOMPARE(Rows(), 2);
    TickUntilGreen();
    mf_->Controller().StateUpdatePending = false;
    QTest::mouseClick(mf_->btRefresh, Qt::LeftButton);
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), 1);  // at once, not at the next tick
    WaitIdle();
    QCOMPARE(Rows(), 5);
    QVERIFY(mf_->Controller().StateUpdatePending);  // the printer state is re-read at the next tick
  }

  // REFRESH clicked twenty times in a row: each click makes the rebuild
  // before it stale, and a stale rebuild stops reading or never starts, so
  // the window does one rebuild's work, not twenty.
  void refreshClickedTwentyTimesGivesOneRebuild() {
    const QDate today = QDate::currentDate();
    for (int sort = 3; sort <= 250; ++sort) world_->WriteOrder(today, sort, {"9x13"}, {{"x.jpg", 1, 1}});
    Start();
    TickUntilGreen();
    for (int i = 0; i < 20; ++i) QTest::mouseClick(mf_->btRefresh, Qt::LeftButton);
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), 20);
    WaitIdle();
    QCOMPARE(mf_->Controller().AppliedRebuilds(), 1);
    // The last click's rebuild, and at most one that ended before the next
    // click came.
    QVERIFY2(mf_->Controller().CompletedRebuilds() <= 2,
             qPrintable(QString::number(mf_->Controller().CompletedRebuilds()) + " rebuilds read the whole day"));
    QCOMPARE(Rows(), 253);  // the header, orders 1 and 2 (three rows), 248 more and the closing row
  }

  void dayChangeRebuildsEvenWithRedLamps() {
    const QDate yesterday = QDate::currentDate().addDays(-1);
    world_->WriteOrder(yesterday, 12, {"20x30"}, {{"old.jpg", 6, 1}});
    world_->WriteConfig("NO-SUCH-HOST");
    Start();
    Tick();
    QTRY_COMPARE_WITH_TIMEOUT(mf_->shpStateMonitor->Tag(), 3, kWatcherTimeoutMs);
    QVERIFY(!mf_->TestOnline());
    bool disabled_during_rebuild = false;
    // The picker is disabled while the rebuild runs: seen from the grid's
    // first repaint, which comes with the emptied table.
    QObject::connect(mf_->OrdersGrid(), &QAbstractItemModel::modelReset, mf_.get(),
                     [&] { disabled_during_rebuild |= !mf_->dtOrders->isEnabled(); });
    mf_->dtOrders->setDate(yesterday);
    QTRY_COMPARE_WITH_TIMEOUT(Rows(), 3, 5000);  // once the typed day counts as picked
    QVERIFY(disabled_during_rebuild);
    QVERIFY(mf_->dtOrders->isEnabled());
    QCOMPARE(Cell(0, 1), QString("12"));
    QCOMPARE(Cell(2, 1), QString("20x30"));
    QCOMPARE(mf_->Context().DateText, yesterday.toString("yyyyMMdd").toStdString());
  }

  void errorInHandlerLeavesWindowRunning() {
    Start();
    TickUntilGreen();
    Tick();
    // SPLIT on an order whose folder vanished: the splitter cannot be written.
    mf_->sgOrders->selectRow(0);
    QVERIFY(mf_->btCreateBreak->isEnabled());
    QVERIFY(QDir(world_->OrderFolder(QDate::currentDate(), 1)).removeRecursively());
    const int dropped = mf_->DroppedErrors();
    QTest::mouseClick(mf_->btCreateBreak, Qt::LeftButton);
    QCOMPARE(mf_->DroppedErrors(), dropped + 1);
    QVERIFY(mf_->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // An exception thrown by any event handler reaches the application hook.
    struct Thrower : QObject {
      bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("handler failed");
        return QObject::event(e);
      }
    } thrower;
    QEvent user(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &user);
    QCOMPARE(mf_->DroppedErrors(), dropped + 2);
    // The window carries on: a splitter on a folder that exists still works.
    mf_->sgOrders->selectRow(1);
    mf_->edBreakName->setText("Evening");
    QTest::keyClick(mf_->edBreakName, Qt::Key_Return);
    QVERIFY(QFile::exists(world_->OrderFolder(QDate::currentDate(), 2) + "Break.txt"));
  }

  void splitterRowAndGroupTotals() {
    Start();
    TickUntilGreen();
    Tick();
    mf_->sgOrders->selectRow(1);  // order 2
    QTest::keyClick(mf_->edBreakName, Qt::Key_Escape);
    QCOMPARE(mf_->edBreakName->text(), QString());
    mf_->edBreakName->setText("Evening");
    QTest::mouseClick(mf_->btCreateBreak, Qt::LeftButton);
    QVERIFY(mf_->Controller().OrdersUpdatePending);
    Tick();
    QCOMPARE(Cell(0, 2), QString("*Evening"));
    mf_->sgOrders->selectRow(1);  // the splitter row
    QCOMPARE(mf_->lbSelectedSplitter->text(), QString("Evening"));
    QVERIFY(mf_->btDeleteBreak->isEnabled());
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s2 "));
    const auto& totals = mf_->TotalsGrid()->GetTable().rows;
    QCOMPARE(totals.size(), size_t{3});
    QCOMPARE(QString::fromStdString(totals[1][0]), QString("10x15"));
    // Painting the band and the group sums works through the core's rules.
    mf_->sgOrders->viewport()->repaint();
    QTest::mouseClick(mf_->btDeleteBreak, Qt::LeftButton);
    Tick();
    QCOMPARE(Cell(0, 2), QString("2"));
  }

  // Dragging the bar above the group panel with the mouse: the panel takes
  // what the bar moved and the grid above gives it up, the bar stays on the
  // panel; dragged far down the panel keeps the least room; the height
  // dragged to is what Config.ini keeps.
  void draggingTheSplitterBarSizesTheGroupPanel() {
    Start();
    QWidget* bar = mf_->Splitter;
    const int panel = mf_->Panel2->height();
    const int grid = mf_->sgOrders->height();
    QPoint at = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseMove(bar, at - QPoint(0, 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at - QPoint(0, 40));
    QCOMPARE(mf_->Panel2->height(), panel + 40);
    QCOMPARE(mf_->sgOrders->height(), grid - 40);
    QCOMPARE(bar->geometry().bottom() + 1, mf_->Panel2->y());
    at = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    QTest::mouseMove(bar, at + QPoint(0, 2000));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(0, 2000));
    QCOMPARE(mf_->Panel2->height(), tovane::kSplitterMinRoom);
    mf_.reset();
    tovane::IniFile f((world_->AppDir() + "Config.ini").toStdString());
    QCOMPARE(f.ReadInteger("Window", "Splitter", -1), tovane::kSplitterMinRoom);
  }

  void configHasAllKeysAfterExit() {
    Start();
    mf_->Form().SetDockedHeight("Panel2", 180);
    mf_->sgOrders->setColumnWidth(2, 140);
    mf_.reset();
    const std::string ini = (world_->AppDir() + "Config.ini").toStdString();
    tovane::IniFile f(ini);
    QCOMPARE(f.ReadInteger("Window", "Splitter", -1), 180);
    QCOMPARE(f.ReadInteger("ColWidth", "Col2", -1), 140);
    QCOMPARE(f.ReadInteger("TotalColWidth", "Col0", -1), 100);
    for (const char* key : {"Left", "Top", "Width", "Height"}) QVERIFY(f.KeyExists("Window", key));
    for (const char* key : {"Order", "Storage", "MachineNetworkName"}) QVERIFY(f.KeyExists("Path", key));
    for (const char* key : {"Col0", "Col1", "Col3", "Col4"}) QVERIFY(f.KeyExists("ColWidth", key));
    for (const char* key : {"Col1", "Col2"}) QVERIFY(f.KeyExists("TotalColWidth", key));
    QCOMPARE(QString::fromStdString(f.ReadString("Path", "MachineNetworkName", "")), QString("PRN"));
    // Closed before the day's table was ever built: no report, since the
    // empty start-up table is no record of the day.
    QVERIFY(!QFile::exists(world_->AppDir() + QDate::currentDate().toString("yyyy-MM-dd") + ".QRNLog"));
  }

  // Rows do not move under the pointer while the printer works: scrolled up
  // to an order, the operator keeps it where he aimed as new orders come in;
  // with the end of the day in view, the view follows the new orders.
  void rowsStayUnderThePointerWhileThePrinterWorks() {
    const QDate today = QDate::currentDate();
    WriteManyOrders(today, 60);
    Start();
    TickUntilGreen();
    Tick();
    QCOMPARE(Rows(), 63);
    QCOMPARE(Scroll()->value(), Scroll()->maximum());  // the first build shows the end
    QVERIFY(Scroll()->maximum() > 10);
    // Ctrl+End, Ctrl+Home in the grid: the first rows; then the operator aims
    // at a row.
    mf_->sgOrders->setFocus();
    QTest::keyClick(mf_->sgOrders, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(mf_->sgOrders, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Scroll()->value(), 0);
    ClickRow(5);
    const QPoint aim = mf_->sgOrders->visualRect(mf_->sgOrders->model()->index(4, 0)).center();
    const QString sort = Cell(0, RowAt(aim));
    struct Case {
      const char* what;
      int sort;        // the new order
      bool at_end;     // the end of the day in view when it comes
    };
    for (const Case& c : {Case{"scrolled up", 61, false}, Case{"following the end", 62, true}}) {
      if (c.at_end) QTest::keyClick(mf_->sgOrders, Qt::Key_End, Qt::ControlModifier);
      const int top = Scroll()->value();
      const int current = mf_->sgOrders->currentIndex().row();
      world_->WriteOrder(today, c.sort, {"9x13"}, {{"new.jpg", 1, 1}});
      TickForChange();
      QVERIFY2(Cell(0, Rows() - 2) == QString::number(c.sort), c.what);
      QCOMPARE(mf_->sgOrders->currentIndex().row(), current);
      if (c.at_end) {
        QVERIFY2(Scroll()->value() == Scroll()->maximum() && Scroll()->value() > top, c.what);
      } else {
        QCOMPARE(Scroll()->value(), top);
        QCOMPARE(Cell(0, RowAt(aim)), sort);
      }
    }
  }

  // A day picked gives one rebuild: the storage watcher that follows the day
  // comes back green without asking for another, which used to scroll the
  // grid to its end seconds later under an operator who had scrolled up.
  void aDayChangeGivesOneRebuildAndNothingMovesAfter() {
    const QDate yesterday = QDate::currentDate().addDays(-1);
    for (int sort = 1; sort <= 60; ++sort) world_->WriteOrder(yesterday, sort, {"9x13"}, {{"y.jpg", 1, 1}});
    Start();
    TickUntilGreen();
    Tick();
    const int runs = mf_->Controller().StorageUpdateRuns();
    mf_->dtOrders->setFocus();
    mf_->dtOrders->setDate(yesterday);
    QTest::keyClick(mf_->dtOrders, Qt::Key_Return);  // Enter commits the picked day
    WaitIdle();
    QCOMPARE(Rows(), 62);
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 1);
    mf_->sgOrders->setFocus();
    QTest::keyClick(mf_->sgOrders, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(mf_->sgOrders, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(Scroll()->value(), 0);
    // The ticks after it, with the storage watcher back and green.
    for (int tick = 0; tick < 3; ++tick) {
      QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), kWatcherTimeoutMs);
      QTest::qWait(200);
      Tick();
    }
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 1);
    QCOMPARE(Scroll()->value(), 0);
  }

  // Tab leaves the orders grid for the next control and reaches the name
  // box, SPLIT and DEL; the arrows move within the grid.
  void tabLeavesTheGridAndReachesTheSplitterControls() {
    world_->WriteOrder(QDate::currentDate(), 3, {"9x13"}, {{"x.jpg", 1, 1}});
    PrinterWorld::WriteBytes(world_->OrderFolder(QDate::currentDate(), 2) + "Break.txt",
                             "[Main]\r\nName=Noon\r\n");
    Start();
    TickUntilGreen();
    Tick();
    QCOMPARE(Cell(0, 2), QString("*Noon"));
    mf_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mf_.get()));
    ClickRow(2);  // the splitter row: SPLIT and DEL both act on it
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(mf_->sgOrders));
    QVERIFY(mf_->btDeleteBreak->isEnabled());
    QTest::keyClick(mf_->sgOrders, Qt::Key_Down);
    QCOMPARE(mf_->sgOrders->currentIndex().row(), 2);  // the arrows move within the grid
    QTest::keyClick(mf_->sgOrders, Qt::Key_Up);
    QCOMPARE(mf_->sgOrders->currentIndex().row(), 1);
    QList<QWidget*> reached;
    for (int tab = 0; tab < 6; ++tab) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      reached << QApplication::focusWidget();
      QCOMPARE(mf_->sgOrders->currentIndex().row(), 1);
      QCOMPARE(mf_->sgOrders->currentIndex().column(), 0);
    }
    QVERIFY(reached.first() != mf_->sgOrders);
    for (QWidget* w : {static_cast<QWidget*>(mf_->edBreakName), static_cast<QWidget*>(mf_->btCreateBreak),
                       static_cast<QWidget*>(mf_->btDeleteBreak)}) {
      QVERIFY2(reached.contains(w), qPrintable(w->objectName()));
    }
  }

  // The lamps' tooltips come while another window is active: the monitor
  // stands beside the printer's own software, which has the focus.
  void lampTooltipsShowWhileTheWindowIsInactive() {
    Start();
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!mf_->isActiveWindow());
    QTest::mouseMove(mf_->shpStateMonitor, QPoint(4, 4));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), mf_->shpStateMonitor->toolTip());
    QToolTip::hideText();
  }

  // A double click anywhere in the total counter's designed place opens the
  // history, not only on the few pixels of a short total's text.
  void theTotalsDesignedPlaceOpensTheHistory() {
    Start();
    TickUntilGreen();
    Tick();
    QCOMPARE(mf_->lbTotalCount->text(), QString(" 5 "));
    const QRect label = mf_->lbTotalCount->geometry();
    const int designed = mf_->lbTotalCount->FittedSize(" 00000 ").width();
    QVERIFY(label.width() < designed);
    // Above the status line: nothing.
    QTest::mouseDClick(mf_.get(), Qt::LeftButton, {}, QPoint(label.right() + 3, label.top() - 4));
    QTest::qWait(100);
    QVERIFY(mf_->findChild<HistoryWindow*>() == nullptr);
    // Past the text, within the place: the history.
    QTest::mouseDClick(mf_.get(), Qt::LeftButton, {}, QPoint(label.left() + designed - 2, label.center().y()));
    QTRY_VERIFY(mf_->findChild<HistoryWindow*>() != nullptr);
    delete mf_->findChild<HistoryWindow*>();
  }

  // Every command of the menu's design runs an action some file registered
  // (a window registers its own): none is a dead item.
  void everyMenuCommandHasItsAction() {
    for (const tovane::MenuItemDesign& item : tovane::MainMenuDesign()) {
      QVERIFY_THROWS_NO_EXCEPTION(MenuCommands::Of(item.command));
    }
  }

  // "Open the working folder" on a machine that cannot show folders (here:
  // no file manager at all) says so in a notice that goes by itself.
  void aWorkingFolderThatCannotBeShownIsSaidSo() {
    Start();
    ChooseFromMenu("Open the working folder");
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains("could not be shown"), qPrintable(QToolTip::text()));
    QVERIFY(QToolTip::text().contains(world_->AppDir()));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QToolTip::hideText();
  }

  // Escape closes a storage info window, as it closes the history window.
  void escapeClosesAStorageInfoWindow() {
    Start();
    TickUntilGreen();
    Tick();
    const QRect r = mf_->sgOrders->visualRect(mf_->sgOrders->model()->index(0, 0));
    QTest::mouseDClick(mf_->sgOrders->viewport(), Qt::LeftButton, {}, r.center());
    TStorageInfoForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TStorageInfoForm*>(w)) form = f;
    }
    QVERIFY(form);
    QPointer<TStorageInfoForm> gone(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_Escape);
    QTRY_VERIFY(gone.isNull());
  }

  // A click on a red lamp opens the settings with the keyboard in that
  // lamp's own field.
  void aRedLampOpensTheSettingsAtItsField() {
    const std::string root = world_->Root().toStdString();
    PrinterWorld::WriteBytes(world_->AppDir() + "Config.ini",
                             "[Path]\r\nOrder=" + root + "/orders/\r\nStorage=" + root +
                                 "/no-storage/\r\nMachineNetworkName=PRN\r\nNetworkRoot=" + root + "/net/\r\n");
    Start();
    Tick();
    QTRY_VERIFY_WITH_TIMEOUT(mf_->shpStorageMonitor->Tag() == 3 || mf_->shpStorageMonitor->Tag() == 2,
                             kWatcherTimeoutMs);
    QTest::mouseClick(mf_->shpStorageMonitor, Qt::LeftButton);
    SettingsWindow* s = nullptr;
    QTRY_VERIFY((s = mf_->findChild<SettingsWindow*>()) != nullptr);
    QTRY_COMPARE(s->focusWidget(), static_cast<QWidget*>(s->Edit(tovane::SettingsField::kStorage)));
    QTest::mouseClick(s->CancelButton(), Qt::LeftButton);
  }

  // A first start whose settings are cancelled writes no paths, so the
  // settings open by themselves again at the next start; the window's own
  // layout is kept.
  void aFirstStartCancelledAsksAgainAtTheNextStart() {
    const QString config = world_->AppDir() + "Config.ini";
    QVERIFY(QFile::remove(config));
    for (int start = 1; start <= 2; ++start) {
      Start();
      SettingsWindow* s = nullptr;
      QTRY_VERIFY((s = mf_->findChild<SettingsWindow*>()) != nullptr);
      QTest::mouseClick(s->CancelButton(), Qt::LeftButton);
      QTRY_VERIFY(mf_->findChild<SettingsWindow*>() == nullptr);
      mf_->Form().SetDockedHeight("Panel2", 170 + start);
      mf_.reset();  // the close
      QDir::setCurrent(old_cwd_);
      tovane::IniFile ini(config.toStdString());
      QVERIFY(QFile::exists(config));
      for (const char* key : {"Order", "Storage", "MachineNetworkName", "NetworkRoot"})
        QVERIFY2(!ini.KeyExists("Path", key), key);
      QCOMPARE(ini.ReadInteger("Window", "Splitter", -1), 170 + start);
    }
  }

  void storageWindowListsTilesUntilMissingThumbnail() {
    const QDate today = QDate::currentDate();
    world_->WriteOrder(today, 9, {"A4"},
                       {{"one.jpg", 3, 1, 400, 300}, {"two.jpg", 1, 1, 0, 0}, {"three.jpg", 2, 1, 30, 40}});
    world_->WriteOrder(today, 10, {"A4"}, {{"p.jpg", 1, 1, 300, 400}, {"q.jpg", 5, 1, 20, 20}});
    Start();
    TickUntilGreen();
    Tick();
    const auto windows_before = QApplication::topLevelWidgets().size();
    // Order 9 is on row 4 (1, 2, 2's second format, 9).
    mf_->sgOrders->selectRow(3);
    QCOMPARE(mf_->Controller().GetCurrentSortFromRow(), 9);
    mf_->Controller().sgOrdersDblClick(4);
    auto forms = QApplication::topLevelWidgets();
    TStorageInfoForm* form = nullptr;
    for (QWidget* w : forms) {
      if (auto* f = qobject_cast<TStorageInfoForm*>(w)) form = f;
    }
    QVERIFY(form);
    QCOMPARE(form->lbSort->text(), QString("9"));
    QTRY_VERIFY(!form->Listing());
    QVERIFY(!form->lbTime->text().isEmpty());
    QCOMPARE(form->FP->ChildCount(), 1);  // the second thumbnail is missing
    auto* tile = qobject_cast<TTMB*>(form->FP->LastChild());
    QVERIFY(tile);
    QCOMPARE(tile->LabelTop->text(), QString("[3] A4"));
    QCOMPARE(tile->LabelBottom->text(), QString("one.jpg"));
    QCOMPARE(tile->Image->Picture().size(), QSize(140, 105));
    QCOMPARE(tile->size(), QSize(96, 96));
    const int dropped = mf_->DroppedErrors();  // the missing thumbnail's error is counted already
    // A second window for another order, open at the same time.
    mf_->sgOrders->selectRow(4);
    mf_->Controller().sgOrdersDblClick(5);
    TStorageInfoForm* second = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TStorageInfoForm*>(w); f && f != form) second = f;
    }
    QVERIFY(second);
    QTRY_VERIFY(!second->Listing());
    QCOMPARE(second->FP->ChildCount(), 2);
    QCOMPARE(qobject_cast<TTMB*>(second->FP->LastChild())->Image->Picture().size(), QSize(105, 105));
    QCOMPARE(mf_->DroppedErrors(), dropped);
    // Two tiles share a row of the designed width; a narrow window stacks
    // them, widening brings them back together.
    QCOMPARE(second->FP->LastChild()->pos(), QPoint(96, 0));
    second->resize(180, 622);
    QTRY_COMPARE(second->FP->LastChild()->pos(), QPoint(0, 96));
    QCOMPARE(second->FP->height(), 192);
    second->resize(260, 622);
    QTRY_COMPARE(second->FP->LastChild()->pos(), QPoint(96, 0));
    QCOMPARE(second->FP->height(), 96);
    QVERIFY(QApplication::topLevelWidgets().size() >= windows_before + 2);
    QPointer<TStorageInfoForm> gone(form);
    form->close();
    second->close();
    QTRY_VERIFY(gone.isNull());
  }

  void storageWindowStopsAtNonBitmap() {
    const QDate today = QDate::currentDate();
    OrderImage bad{"bad.jpg", 1, 1};
    bad.thumb_not_bitmap = true;
    world_->WriteOrder(today, 11, {"A4"}, {{"ok.jpg", 1, 1}, bad, {"after.jpg", 1, 1}});
    Start();
    TickUntilGreen();
    Tick();
    mf_->sgOrders->selectRow(3);
    const int dropped = mf_->DroppedErrors();
    mf_->Controller().sgOrdersDblClick(4);
    TStorageInfoForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TStorageInfoForm*>(w)) form = f;
    }
    QVERIFY(form);
    QTRY_VERIFY(!form->Listing());
    QCOMPARE(form->FP->ChildCount(), 1);
    QCOMPARE(mf_->DroppedErrors(), dropped + 1);
    QVERIFY(form->isVisible());
    delete form;
  }
};

int main(int argc, char** argv) {
  MonitorApplication app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
