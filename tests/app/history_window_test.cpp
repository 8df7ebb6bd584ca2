// The history window on the offscreen platform, worked with real events: a
// double click on the total counter opens it on the day's month, its bar of
// the day shows the counter's number, a new order printed today reaches the
// chart without reopening it, the month before and the switch change the
// chart, "Save as CSV…" writes the file through the real file dialog, and
// History... in the context menu raises the open window.
#include <QApplication>
#include <memory>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/chart_widget.h"
#include "app/colors.h"
#include "app/design_widgets.h"
#include "app/history_window.h"
#include "app/main_window_menu.h"
#include "app/text_label.h"
#include "design/window_design.h"
#include "design/window_placement.h"
#include "design_with_extra_label.h"
#include "window_test_base.h"

using namespace tovane;
using namespace tovane::app;
using namespace tovane::app::test;

namespace {

// The chart's bar for a period label, or null.
const ChartBar* BarOf(const HistoryChart& chart, const std::string& label) {
  for (const ChartBar& bar : chart.bars) {
    if (bar.label == label) return &bar;
  }
  return nullptr;
}

std::string Iso(const QDate& day) { return day.toString("yyyy-MM-dd").toStdString(); }

// The QFileDialog about to open modal is answered with `path`, as an
// operator gives a name and presses Enter: every 100 ms while it is open,
// for ten seconds; then it is cancelled, so that a dialog that will not take
// the answer fails the test instead of holding it for ever. The name is set
// whole rather than typed: the dialog's completer pops up on typing and may
// take the Enter.
void AnswerNextFileDialog(const QString& path) {
  auto* timer = new QTimer(qApp);
  auto ticks = std::make_shared<int>(0);
  auto seen = std::make_shared<bool>(false);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, seen, path] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      // Gone after it was seen: answered. Never seen: not opened at all.
      if (*seen || ++*ticks > 100) timer->deleteLater();
      return;
    }
    *seen = true;
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (++*ticks > 100) {
      dialog->reject();
    } else if (name && name->isVisible()) {
      name->setFocus();
      name->setText(path);
      QTest::keyClick(name, Qt::Key_Return);
    }
  });
  timer->start(100);
}

}  // namespace

class HistoryWindowTest : public WindowTestBase {
  Q_OBJECT

 private:
  HistoryWindow* History() const { return mf_->findChild<HistoryWindow*>(); }
  int Counter() const { return mf_->lbTotalCount->text().trimmed().toInt(); }
  QString Text(const char* label) const {
    return qobject_cast<TextLabel*>(History()->Control(label))->text();
  }

 private slots:
  void init() { NewWorld(); }
  void cleanup() { Finish(); }

  void doubleClickOpensTheMonthFollowsTheDayAndSavesCsv() {
    const QDate today = QDate::currentDate();
    const QDate earlier = today.addMonths(-1);
    world_->WriteOrder(today, 1, {"10x15", "13x18"}, {{"a.jpg", 2, 1}, {"b.jpg", 3, 2}});
    world_->WritePrintLog(today, {{1, 'F', "10x15", 2}});
    world_->WriteOrder(earlier, 1, {"A4"}, {{"c.jpg", 5, 1}});
    world_->WritePrintLog(earlier, {{1, 'F', "A4", 5}});
    StartAndBuild();
    QCOMPARE(Counter(), 2);
    mf_->move(300, 40);

    QTest::mouseDClick(mf_->lbTotalCount, Qt::LeftButton);
    QTRY_VERIFY(History() && History()->isVisible());
    HistoryWindow* h = History();
    // Beside its own main window, as a storage window opens.
    {
      const QRect o = mf_->frameGeometry();
      const QRect area = mf_->screen()->availableGeometry();
      const PlacementRect want = PlaceBesideOwner(
          {o.x(), o.y(), o.width(), o.height()}, h->width() + kFrameWidth, h->height() + kFrameHeight,
          h->minimumWidth() + kFrameWidth, h->minimumHeight() + kFrameHeight,
          {area.x(), area.y(), area.width(), area.height()});
      QCOMPARE(h->pos(), QPoint(want.left, want.top));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!h->Controller().Reading() && !h->Chart()->Chart().bars.empty(), 20000);
    QCOMPARE(Text("lbMonth"), QLocale::c().toString(today, "MMMM yyyy"));
    QVERIFY(!h->Control("btNextMonth")->isEnabled());
    QVERIFY(qobject_cast<QRadioButton*>(h->Control("rbByDay"))->isChecked());
    const ChartBar* bar = BarOf(h->Chart()->Chart(), Iso(today));
    QVERIFY(bar);
    QCOMPARE(bar->total, int64_t{Counter()});
    // The chart was laid out for the area it is painted in.
    QCOMPARE(h->Chart()->Chart().width, h->Chart()->width());
    QCOMPARE(h->Formats()->item(0, 0)->text(), QString("10x15"));
    QCOMPARE(h->Formats()->item(h->Formats()->rowCount() - 1, 1)->text(), QString("2"));

    // Today goes on: a second order printed; the main window's rebuild
    // reaches the open chart with its own table's figures, nothing read.
    const int reads_before = h->Controller().ReadsStarted();
    world_->WriteOrder(today, 2, {"10x15"}, {{"d.jpg", 4, 1}});
    // Order 1's 10x15 printed again: a reprint, which the counter never
    // counts and the per-format table shows as reprinted.
    world_->WritePrintLog(today, {{1, 'F', "10x15", 2}, {2, 'F', "10x15", 4}, {1, 'F', "10x15", 3}});
    QTRY_VERIFY_WITH_TIMEOUT((Tick(), Counter() == 6), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(BarOf(h->Chart()->Chart(), Iso(today))->total == 6, 20000);
    QCOMPARE(h->Controller().ReadsStarted(), reads_before);
    QCOMPARE(h->Formats()->horizontalHeaderItem(3)->text(), QString("Reprinted"));
    QTRY_COMPARE(h->Formats()->item(h->Formats()->rowCount() - 1, 3)->text(), QString("3"));
    QCOMPARE(h->Formats()->item(0, 3)->text(), QString("3"));
    QCOMPARE(h->Formats()->item(0, 4)->text(), QString("table"));
    QCOMPARE(History(), h);

    // The month before: its own label, its own bar.
    QTest::mouseClick(qobject_cast<QPushButton*>(h->Control("btPrevMonth")), Qt::LeftButton);
    QCOMPARE(Text("lbMonth"), QLocale::c().toString(earlier, "MMMM yyyy"));
    QTRY_VERIFY_WITH_TIMEOUT(!h->Controller().Reading() && BarOf(h->Chart()->Chart(), Iso(earlier)), 20000);
    QCOMPARE(BarOf(h->Chart()->Chart(), Iso(earlier))->total, int64_t{5});
    QVERIFY(h->Control("btNextMonth")->isEnabled());

    // By week: one bar per ISO week the month touches.
    const int reads = h->Controller().ReadsStarted();
    QTest::mouseClick(h->Control("rbByWeek"), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(qobject_cast<QRadioButton*>(h->Control("rbByWeek"))->isChecked());
    const size_t weeks = h->Chart()->Chart().bars.size();
    QVERIFY2(weeks >= 4 && weeks <= 6, qPrintable(QString::number(weeks)));
    QCOMPARE(h->Controller().ReadsStarted(), reads);  // regrouping read nothing

    // Save as CSV through the dialog.
    QTemporaryDir out;
    const QString file = out.path() + "/month.csv";
    AnswerNextFileDialog(file);
    QTest::mouseClick(qobject_cast<QPushButton*>(h->Control("btSaveCsv")), Qt::LeftButton);
    QTRY_VERIFY(QFile::exists(file));
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QByteArray bytes = csv.readAll();
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBFperiod,format,printed,ordered,reprinted,source\r\n"),
             bytes.constData());
    QVERIFY2(bytes.contains(",A4,5,5,0,table\r\n"), bytes.constData());
    QCOMPARE(Text("lbHistoryStatus"), "Saved to " + file);
    // Not in the colour of a failure.
    const QColor ink = h->Control("lbHistoryStatus")->palette().color(QPalette::WindowText);
    QVERIFY2(ink != FromBgr(DesignOf(HistoryWindowDesign(), "lbHistoryStatus").text_colour),
             qPrintable(ink.name()));
    QVERIFY(h->Control("lbHistoryStatus")->toolTip().contains("Saved to " + file.toHtmlEscaped()));

    // History... in the context menu raises the window that is open.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), mf_->Panel3->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(mf_->Panel3, &event);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = mf_->findChild<QMenu*>("MainMenu")) != nullptr && menu->isVisible());
    QAction* history = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->text() == "History...") history = a;
    }
    QVERIFY(history && history->isEnabled());
    history->trigger();
    QCOMPARE(mf_->findChildren<HistoryWindow*>().size(), qsizetype{1});
    menu->close();

    // At its least size "Save as CSV…" keeps clear of the switch.
    h->resize(h->minimumSize());
    QTRY_COMPARE(h->size(), h->minimumSize());
    for (const char* radio : {"rbByDay", "rbByWeek", "rbByMonth"}) {
      QVERIFY2(!h->Control("btSaveCsv")->geometry().intersects(h->Control(radio)->geometry()), radio);
    }

    // Escape closes it; the tables it followed go on being built.
    h->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h));
    QTest::keyClick(h, Qt::Key_Escape);
    QTRY_VERIFY(History() == nullptr);
    Tick();
  }

  // A label added to the history window's design is in the window, as
  // designed and following the edges it is anchored to, with no view file
  // touched; the window works as before around it.
  void aLabelAddedToTheDesignAppearsInTheWindow() {
    const QDate today = QDate::currentDate();
    world_->WriteOrder(today, 1, {"10x15"}, {{"a.jpg", 2, 1}});
    world_->WritePrintLog(today, {{1, 'F', "10x15", 2}});
    StartAndBuild();
    test::DesignWithExtraLabel extended(HistoryWindowDesign());
    auto* h = new HistoryWindow(mf_.get(), mf_->Services(), mf_->Controller(),
                                CalendarDate{today.year(), today.month(), today.day()}, extended.window);
    h->show();
    QVERIFY(QTest::qWaitForWindowExposed(h));
    auto* label = qobject_cast<TextLabel*>(h->Control(test::kExtraLabel.name));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QString::fromUtf8(test::kExtraLabel.caption));
    QCOMPARE(label->toolTip(), QString::fromUtf8(test::kExtraLabel.hint));
    QCOMPARE(label->Background(), FromBgr(test::kExtraLabel.background));
    const QRect at = label->geometry();
    h->resize(h->width() + 40, h->height() + 25);
    QTRY_COMPARE(label->geometry(), at.translated(40, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!h->Controller().Reading() && !h->Chart()->Chart().bars.empty(), 20000);
    QCOMPARE(Text("lbMonth"), QLocale::c().toString(today, "MMMM yyyy"));
    delete h;  // before the design it was built from
  }
};

QTEST_MAIN(HistoryWindowTest)
#include "history_window_test.moc"
