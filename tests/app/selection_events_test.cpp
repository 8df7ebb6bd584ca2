// The window driven as an operator drives it, with real mouse and key events
// on the offscreen platform: every way of selecting rows leaves the labels,
// SPLIT/DEL and the group totals on the row SPLIT and DEL act on; a double
// click opens the row clicked; a failed rebuild keeps the selection; the date
// picker counts a day once it is picked.
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/storage_info_window.h"
#include "app/text_label.h"
#include "orders/selection.h"
#include "printer_world.h"
#include "window_test_base.h"

using namespace tovane::app;
using tovane::app::test::PrinterWorld;

class SelectionEventsTest : public tovane::app::test::WindowTestBase {
  Q_OBJECT

 private:
  QDate day_ = QDate::currentDate();

  QTableView* Grid() const { return mf_->sgOrders; }
  QWidget* Viewport() const { return mf_->sgOrders->viewport(); }
  // The middle of grid row `row` (1 = the first row under the header), in
  // viewport coordinates.
  QPoint RowPoint(int row) const {
    Grid()->scrollTo(Grid()->model()->index(row - 1, 2));
    return {Grid()->columnViewportPosition(2) + 20, Grid()->rowViewportPosition(row - 1) + 8};
  }
  // The labels, SPLIT/DEL and the totals are what the core computes for the
  // grid's current row and selection as they are now.
  void CheckLabelsFollowTheGrid(const QString& how) {
    const tovane::OrdersTable& table = mf_->Table();
    const int current = mf_->CurrentRow();
    const tovane::SelectedCount expected = tovane::UpdateSelectedCount(table, current, mf_->Selection());
    QVERIFY2(mf_->lbSelectedSort->text() == QString::fromStdString(expected.sort_label),
             qPrintable(how + ": sort label " + mf_->lbSelectedSort->text()));
    QVERIFY2(mf_->lbSelectedCount->text() == QString::fromStdString(expected.count_label),
             qPrintable(how + ": count label " + mf_->lbSelectedCount->text()));
    QVERIFY2(mf_->btCreateBreak->isEnabled() == expected.split_enabled, qPrintable(how + ": SPLIT"));
    QVERIFY2(mf_->btDeleteBreak->isEnabled() == expected.delete_enabled, qPrintable(how + ": DEL"));
    const tovane::SplitterTotals totals = tovane::CalcTotalInSelectedSplitter(table, current);
    QVERIFY2(mf_->lbSelectedSplitter->text() == QString::fromStdString(totals.group_name),
             qPrintable(how + ": group " + mf_->lbSelectedSplitter->text()));
  }
  void Select(int row) { QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(row)); }

 private slots:
  void init() {
    NewWorld();
    // Rows: 1 order 1; 2 *Evening; 3-4 order 2; 5 *Late; 6-8 order 3; 9 the
    // empty last row.
    world_->WriteOrder(day_, 1, {"10x15"}, {{"a.jpg", 3, 1}});
    world_->WriteOrder(day_, 2, {"10x15", "13x18"}, {{"b.jpg", 2, 1}, {"c.jpg", 4, 2}});
    world_->WriteOrder(day_, 3, {"9x13", "20x30", "A4"}, {{"d.jpg", 1, 1}, {"e.jpg", 1, 2}, {"f.jpg", 5, 3}});
    PrinterWorld::WriteBytes(world_->OrderFolder(day_, 2) + "Break.txt", "[Main]\r\nName=Evening\r\n");
    PrinterWorld::WriteBytes(world_->OrderFolder(day_, 3) + "Break.txt", "[Main]\r\nName=Late\r\n");
    world_->WritePrintLog(day_, {{1, 'F', "10x15", 3}, {2, 'M', "10x15", 2}, {3, 'F', "A4", 1}});
  }
  void cleanup() { Finish(); }

  void everyWayOfSelectingShowsTheCurrentRow() {
    StartAndBuild();
    QCOMPARE(mf_->OrdersGrid()->Cell(0, 2), QString("*Evening"));
    QCOMPARE(mf_->OrdersGrid()->Cell(0, 5), QString("*Late"));
    Grid()->setFocus();

    Select(1);
    QCOMPARE(mf_->CurrentRow(), 1);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s1 "));
    CheckLabelsFollowTheGrid("click");

    // A drag from an order row down onto a splitter row: the splitter is the
    // current row, DEL is on.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, RowPoint(1));
    QTest::mouseMove(Viewport(), RowPoint(2));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, RowPoint(2));
    QCOMPARE(mf_->CurrentRow(), 2);
    QVERIFY(mf_->btDeleteBreak->isEnabled());
    QCOMPARE(mf_->lbSelectedSplitter->text(), QString("Evening"));
    CheckLabelsFollowTheGrid("drag down onto a splitter");

    // A drag over several rows of several orders, downwards, then upwards.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, RowPoint(3));
    QTest::mouseMove(Viewport(), RowPoint(4));
    QTest::mouseMove(Viewport(), RowPoint(6));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, RowPoint(6));
    QCOMPARE(mf_->CurrentRow(), 6);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s3 "));
    QCOMPARE(mf_->Selection().top, 3);
    QCOMPARE(mf_->Selection().bottom, 6);
    CheckLabelsFollowTheGrid("drag down");
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, RowPoint(7));
    QTest::mouseMove(Viewport(), RowPoint(6));
    QTest::mouseMove(Viewport(), RowPoint(3));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, RowPoint(3));
    QCOMPARE(mf_->CurrentRow(), 3);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s2 "));
    CheckLabelsFollowTheGrid("drag up");

    // Shift-click extends the selection and moves the current row.
    Select(1);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(4));
    QCOMPARE(mf_->CurrentRow(), 4);
    QCOMPARE(mf_->Selection().top, 1);
    QCOMPARE(mf_->Selection().bottom, 4);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s2 "));
    CheckLabelsFollowTheGrid("shift-click");

    // Shift+arrows.
    QTest::keyClick(Grid(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(mf_->CurrentRow(), 5);
    QVERIFY(mf_->btDeleteBreak->isEnabled());
    CheckLabelsFollowTheGrid("shift+down");
    QTest::keyClick(Grid(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(Grid(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(mf_->CurrentRow(), 3);
    QVERIFY(!mf_->btDeleteBreak->isEnabled());
    CheckLabelsFollowTheGrid("shift+up");

    // Page Down / Page Up.
    Select(1);
    QTest::keyClick(Grid(), Qt::Key_PageDown);
    QVERIFY(mf_->CurrentRow() > 1);
    CheckLabelsFollowTheGrid("page down");
    QTest::keyClick(Grid(), Qt::Key_PageUp);
    QCOMPARE(mf_->CurrentRow(), 1);
    CheckLabelsFollowTheGrid("page up");

    // A click below the last row.
    Select(3);
    const int below = Grid()->rowViewportPosition(Grid()->model()->rowCount() - 1) + 3 * 16;
    QVERIFY(below < Viewport()->height());
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(40, below));
    CheckLabelsFollowTheGrid("click below the last row");
    QCOMPARE(mf_->CurrentRow(), 3);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s2 "));
  }

  // SPLIT writes into the folder of the order the label shows after a drag.
  void splitAfterADragWritesTheOrderShown() {
    StartAndBuild();
    Grid()->setFocus();
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, RowPoint(8));
    QTest::mouseMove(Viewport(), RowPoint(7));
    QTest::mouseMove(Viewport(), RowPoint(4));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, RowPoint(4));
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s2 "));
    QFile::remove(world_->OrderFolder(day_, 2) + "Break.txt");
    mf_->edBreakName->setText("Noon");
    QTest::mouseClick(mf_->btCreateBreak, Qt::LeftButton);
    QFile written(world_->OrderFolder(day_, 2) + "Break.txt");
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("Noon"));
    QFile untouched(world_->OrderFolder(day_, 3) + "Break.txt");
    QVERIFY(untouched.open(QIODevice::ReadOnly));
    QVERIFY(untouched.readAll().contains("Late"));
  }

  // A double click opens the window of the row clicked and leaves that row
  // current, also when the table scrolls right after it.
  void doubleClickOpensTheRowClicked() {
    StartAndBuild();
    Grid()->setFocus();
    Select(1);
    const QPoint at = RowPoint(7);  // order 3
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, at);
    Grid()->verticalScrollBar()->setValue(Grid()->verticalScrollBar()->maximum());
    QApplication::processEvents();
    TStorageInfoForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TStorageInfoForm*>(w)) form = f;
    }
    QVERIFY(form);
    QCOMPARE(form->Sort(), 3);
    QCOMPARE(mf_->CurrentRow(), 7);
    CheckLabelsFollowTheGrid("double click");
    QTRY_VERIFY(!form->Listing());
    QCOMPARE(mf_->CurrentRow(), 7);
    delete form;
    // On a splitter row: the order below it.
    QTest::mouseDClick(Viewport(), Qt::LeftButton, {}, RowPoint(5));
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<TStorageInfoForm*>(w)) form = f;
    }
    QVERIFY(form);
    QCOMPARE(form->Sort(), 3);
    QCOMPARE(mf_->CurrentRow(), 5);
    QTRY_VERIFY(!form->Listing());
    delete form;
  }

  // A REFRESH that fails leaves the rows selected as they were.
  void failedRefreshKeepsTheSelection() {
    StartAndBuild();
    Grid()->setFocus();
    Select(1);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(5));
    QCOMPARE(mf_->Selection().top, 1);
    QCOMPARE(mf_->Selection().bottom, 5);
    const auto before = mf_->Table().rows;
    // Order 2 loses its .ord file: the next build fails.
    QDir folder(world_->OrderFolder(day_, 2));
    QVERIFY(folder.remove(folder.dirName() + ".ord"));
    QTest::mouseClick(mf_->btRefresh, Qt::LeftButton);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QApplication::processEvents();
    QCOMPARE(mf_->Table().rows, before);
    QCOMPARE(mf_->CurrentRow(), 5);
    QCOMPARE(mf_->Selection().top, 1);
    QCOMPARE(mf_->Selection().bottom, 5);
    for (int row = 1; row <= 5; ++row) {
      QVERIFY(Grid()->selectionModel()->isRowSelected(row - 1, {}));
    }
    CheckLabelsFollowTheGrid("after a failed refresh");
  }

  // --- Rebuilds while the operator works ------------------------------------

  // A new order from the printer rebuilds the table under the operator: the
  // row he clicked stays current, the selection shrinks to it, and SPLIT
  // writes into that order's folder.
  void aScheduledRebuildKeepsTheClickedRowForSplit() {
    world_->WriteOrder(day_, 4, {"10x15"}, {{"g.jpg", 2, 1}});
    StartAndBuild();
    QCOMPARE(mf_->OrdersGrid()->Cell(0, 9), QString("4"));
    Grid()->setFocus();
    Select(7);
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, RowPoint(9));
    QCOMPARE(mf_->CurrentRow(), 9);
    QCOMPARE(mf_->Selection().top, 7);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s4 "));
    const int applied = mf_->Controller().AppliedRebuilds();

    // The printer starts order 5: the watcher asks, the next tick rebuilds.
    world_->WriteOrder(day_, 5, {"13x18"}, {{"h.jpg", 1, 1}});
    QTRY_VERIFY_WITH_TIMEOUT(mf_->Controller().OrdersUpdatePending, kWatcherTimeoutMs);
    Tick();
    QCOMPARE(mf_->Controller().AppliedRebuilds(), applied + 1);
    QCOMPARE(mf_->OrdersGrid()->Cell(0, 10), QString("5"));
    QApplication::processEvents();
    QCOMPARE(mf_->CurrentRow(), 9);
    QCOMPARE(Grid()->currentIndex().row(), 8);
    QCOMPARE(mf_->Selection().top, 9);
    QCOMPARE(mf_->Selection().bottom, 9);
    QCOMPARE(Grid()->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(mf_->lbSelectedSort->text(), QString(" s4 "));
    CheckLabelsFollowTheGrid("after a scheduled rebuild");

    mf_->edBreakName->setText("Night");
    QTest::mouseClick(mf_->btCreateBreak, Qt::LeftButton);
    QFile written(world_->OrderFolder(day_, 4) + "Break.txt");
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("Night"));
    QVERIFY(!QFile::exists(world_->OrderFolder(day_, 1) + "Break.txt"));
  }

  // The operator scrolled right to see the last columns: a rebuild leaves
  // them in view.
  void aRebuildKeepsTheHorizontalScrollPosition() {
    StartAndBuild();
    QScrollBar* bar = Grid()->horizontalScrollBar();
    QVERIFY2(bar->maximum() > 0, "the designed columns are wider than the grid");
    // A drag of the scroll bar's thumb to its right end.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, RowPoint(3));
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const int right = bar->value();
    QVERIFY(right > 0);
    QTest::mouseClick(mf_->btRefresh, Qt::LeftButton);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QApplication::processEvents();
    QCOMPARE(bar->value(), right);
    world_->WriteOrder(day_, 4, {"10x15"}, {{"g.jpg", 2, 1}});
    QTRY_VERIFY_WITH_TIMEOUT(mf_->Controller().OrdersUpdatePending, kWatcherTimeoutMs);
    Tick();
    QApplication::processEvents();
    QCOMPARE(mf_->OrdersGrid()->Cell(0, 9), QString("4"));
    QCOMPARE(bar->value(), right);
  }

  // --- The date picker ------------------------------------------------------

  // Typing a day, arrows and the wheel count as picked after a pause, Enter at
  // once; the picker keeps the focus through the rebuild.
  void thePickerCountsADayOnceItIsPicked() {
    StartAndBuild();
    QDateEdit* picker = mf_->dtOrders;
    const QDate start(day_.year(), day_.month(), 10);
    mf_->SetPickedDate({start.year(), start.month(), start.day()});
    const auto shown = [&] { return QString::fromStdString(mf_->Context().DateText); };
    const auto text_of = [](const QDate& d) { return d.toString("yyyyMMdd"); };
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    const int runs = mf_->Controller().StorageUpdateRuns();

    // "14" typed over the day: the 1st in between is never built.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, "14");
    QCOMPARE(picker->date().day(), 14);
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), text_of(start.addDays(4)), 3000);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 1);
    QTRY_VERIFY(picker->isEnabled());
    QVERIFY(picker->hasFocus());

    // Two Up presses: two days on, one rebuild.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(picker->date().day(), 16);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), text_of(start.addDays(6)), 3000);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QCOMPARE(mf_->Controller().StorageUpdateRuns(), runs + 2);
    QTRY_VERIFY(picker->isEnabled());
    QVERIFY(picker->hasFocus());

    // Enter counts at once.
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Down);
    QTest::keyClick(picker, Qt::Key_Return);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QCOMPARE(shown(), text_of(start.addDays(5)));
    QTRY_VERIFY(picker->isEnabled());
    QVERIFY(picker->hasFocus());
  }

  void theWheelPicksOnlyInAFocusedPicker() {
    StartAndBuild();
    QDateEdit* picker = mf_->dtOrders;
    const QDate before = picker->date();
    Grid()->setFocus();
    QTRY_VERIFY(Grid()->hasFocus());
    const auto wheel = [&](int notches) {
      const QPointF at(picker->width() / 2.0, picker->height() / 2.0);
      QWheelEvent e(at, picker->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(picker, &e);
    };
    wheel(1);
    QCOMPARE(picker->date(), before);
    QVERIFY(!picker->hasFocus());
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    wheel(-1);
    QCOMPARE(picker->date(), before.addDays(-1));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(mf_->Context().DateText),
                              before.addDays(-1).toString("yyyyMMdd"), 3000);
  }

  // The picker comes back from every rebuild of a day (and opens at start)
  // with the section the operator last used, the day at first: the next
  // wheel notch or arrow key moves what he was moving, never the year.
  void thePickerComesBackWithTheSectionLastUsed() {
    Start();
    QDateEdit* picker = mf_->dtOrders;
    QTRY_VERIFY(picker->hasFocus());
    QCOMPARE(picker->currentSection(), QDateTimeEdit::DaySection);
    TickUntilGreen();
    Tick();
    QDate expected = picker->date();
    const auto wheel = [&](int notches) {
      const QPointF at(picker->width() / 2.0, picker->height() / 2.0);
      QWheelEvent e(at, picker->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(picker, &e);
    };
    // Each step counts after the pause and rebuilds that day; the picker is
    // disabled meanwhile and gets the focus back with its table.
    const auto picked = [&](const QDate& day, QDateTimeEdit::Section section) {
      QCOMPARE(picker->date(), day);
      QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(mf_->Context().DateText), day.toString("yyyyMMdd"),
                                3000);
      QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
      QTRY_VERIFY(picker->isEnabled());
      QTRY_VERIFY(picker->hasFocus());
      QCOMPARE(picker->currentSection(), section);
    };
    wheel(-1);
    expected = expected.addDays(-1);
    picked(expected, QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Down);
    expected = expected.addDays(-1);
    picked(expected, QDateTimeEdit::DaySection);

    // The operator moves to the month with Tab or Shift+Tab (the sections'
    // order is the locale's) and steps it; the month stays his section.
    int day_at = -1, month_at = -1;
    for (int i = 0; i < picker->sectionCount(); ++i) {
      if (picker->sectionAt(i) == QDateTimeEdit::DaySection) day_at = i;
      if (picker->sectionAt(i) == QDateTimeEdit::MonthSection) month_at = i;
    }
    QVERIFY(day_at >= 0 && month_at >= 0);
    for (int i = 0; i < std::abs(month_at - day_at); ++i) {
      QTest::keyClick(picker, Qt::Key_Tab, month_at > day_at ? Qt::NoModifier : Qt::ShiftModifier);
    }
    QCOMPARE(picker->currentSection(), QDateTimeEdit::MonthSection);
    QTest::keyClick(picker, expected.month() > 1 ? Qt::Key_Down : Qt::Key_Up);
    expected = expected.addMonths(expected.month() > 1 ? -1 : 1);
    picked(expected, QDateTimeEdit::MonthSection);
    wheel(expected.month() > 1 ? -1 : 1);
    expected = expected.addMonths(expected.month() > 1 ? -1 : 1);
    picked(expected, QDateTimeEdit::MonthSection);
  }

  // Ctrl+A and a whole date typed in the picker's own format, then Enter:
  // that day, with its year, is picked.
  void aWholeDateTypedOverTheSelectedTextIsPicked() {
    StartAndBuild();
    QDateEdit* picker = mf_->dtOrders;
    picker->setFocus();
    QTRY_VERIFY(picker->hasFocus());
    struct Case {
      QDate day;
      const char* what;
    };
    const QDate today = picker->date();
    for (const Case& c : {Case{today.addYears(-1).addMonths(-1).addDays(2), "another year, month and day"},
                          Case{QDate(today.year() + 1, 1, 1), "the first day of next year"},
                          Case{today.addDays(-3), "a day of the same month"}}) {
      QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(picker, c.day.toString(picker->displayFormat()));
      QTest::keyClick(picker, Qt::Key_Return);
      QVERIFY2(picker->date() == c.day,
               qPrintable(QString(c.what) + ": " + picker->date().toString(Qt::ISODate)));
      QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
      QCOMPARE(QString::fromStdString(mf_->Context().DateText), c.day.toString("yyyyMMdd"));
      QTRY_VERIFY(picker->isEnabled());
      QTRY_VERIFY(picker->hasFocus());
    }
  }

  // A day chosen in the calendar counts at once, without the typing pause.
  void aDayChosenInTheCalendarCountsAtOnce() {
    StartAndBuild();
    QCalendarWidget* calendar = mf_->dtOrders->calendarWidget();
    QVERIFY(calendar);
    const QDate chosen = day_.addDays(-3);
    calendar->setSelectedDate(chosen);
    auto* days = calendar->findChild<QTableView*>();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Return);
    QCOMPARE(mf_->dtOrders->date(), chosen);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QCOMPARE(QString::fromStdString(mf_->Context().DateText), chosen.toString("yyyyMMdd"));
  }

  // Left open overnight: at the first tick of the new day the window shows
  // it; a day the operator picked stays.
  void aWindowLeftOpenOvernightMovesToTheNewDay() {
    const QDate tomorrow = day_.addDays(1);
    world_->WriteOrder(tomorrow, 1, {"10x15"}, {{"dawn.jpg", 1, 1}});
    StartAndBuild();
    QCOMPARE(mf_->dtOrders->date(), day_);
    QDate now = day_;
    mf_->Services().SetClock([&now] { return now; });
    Tick();
    QCOMPARE(mf_->dtOrders->date(), day_);  // same day: nothing moves
    now = tomorrow;
    Tick();
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QCOMPARE(mf_->dtOrders->date(), tomorrow);
    QCOMPARE(QString::fromStdString(mf_->Context().DateText), tomorrow.toString("yyyyMMdd"));
    QCOMPARE(mf_->OrdersGrid()->Cell(2, 1), QString("10x15"));
    QTRY_VERIFY(mf_->dtOrders->isEnabled());
    // The operator looks at an older day; the next midnight leaves it there.
    mf_->dtOrders->setFocus();
    mf_->dtOrders->setDate(day_);
    QTest::keyClick(mf_->dtOrders, Qt::Key_Return);
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
    QCOMPARE(QString::fromStdString(mf_->Context().DateText), day_.toString("yyyyMMdd"));
    now = tomorrow.addDays(1);
    Tick();
    QCOMPARE(mf_->dtOrders->date(), day_);
    QCOMPARE(QString::fromStdString(mf_->Context().DateText), day_.toString("yyyyMMdd"));
    mf_->Services().SetClock([] { return QDate::currentDate(); });
  }
};

int main(int argc, char** argv) {
  MonitorApplication app(argc, argv);
  SelectionEventsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "selection_events_test.moc"
