// The alerts window on the offscreen platform: opened from the main window's
// context menu and from the tray icon's menu, it lists the alert a real red
// lamp raises (a storage folder that goes away) and marks its end when the
// folder comes back, while it stays open.
#include "app/alerts_window.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QtTest>

#include "app/main_window.h"
#include "app/main_window_menu.h"
#include "app/text_label.h"
#include "app/tray_icon.h"
#include "window_test_base.h"

namespace tovane::app::test {

class AlertsWindowTest : public WindowTestBase {
  Q_OBJECT

  AlertsWindow* Alerts() const { return mf_->findChild<AlertsWindow*>(); }
  static QAction* ItemOf(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  QString Cell(int row, int column) const {
    const QTableWidgetItem* item = Alerts()->Table()->item(row, column);
    return item ? item->text() : QString();
  }
  QString Count() const { return Alerts()->Form().Get<TextLabel>("lbAlertsCount")->text(); }

 private slots:
  void init() {
    NewWorld();
    // A lamp red for a second is an alert here (thirty in a shop).
    QFile config(world_->AppDir() + "Config.ini");
    QVERIFY(config.open(QIODevice::Append));
    config.write("[Attention]\r\nTroubleSeconds=1\r\n");
  }
  void cleanup() { Finish(); }

  void listsTheAlertsOfARedLampFromBothMenus() {
    StartAndBuild();
    const QString item = QString::fromUtf8(kAlertsTitle) + "...";

    // The context menu of the printer panel.
    mf_->Menu()->ShowMenu(mf_->Panel3->mapToGlobal(QPoint(2, 2)));
    QMenu* context = nullptr;
    QTRY_VERIFY((context = mf_->findChild<QMenu*>("MainMenu")) != nullptr);
    QAction* open = ItemOf(context, item);
    QVERIFY2(open, "no Alerts... in the context menu");
    open->trigger();
    context->close();
    QVERIFY(Alerts());
    QTRY_VERIFY(Alerts()->isVisible());
    QCOMPARE(Alerts()->windowTitle(), QString::fromUtf8(kAlertsTitle));
    QCOMPARE(Alerts()->Table()->horizontalHeaderItem(0)->text(),
             QString::fromUtf8(kAlertsColumnDesigns[0].header));
    QCOMPARE(Alerts()->Table()->rowCount(), 0);
    QCOMPARE(Count(), QString::fromUtf8(kNoAlertsText));

    // The storage folder goes: its lamp turns red and, a second later, the
    // open window lists the alert with no end yet.
    QVERIFY(QDir(world_->StorageDir()).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(mf_->Controller().LampState(MonitorKind::kStorage) == kMonFailed,
                             kWatcherTimeoutMs);
    QTest::qWait(1100);
    Tick();
    QCOMPARE(Alerts()->Table()->rowCount(), 1);
    QVERIFY2(QTime::fromString(Cell(0, 0), "HH:mm:ss").isValid(), qPrintable(Cell(0, 0)));
    QCOMPARE(Cell(0, 1), QString());
    QCOMPARE(Cell(0, 2), QString("trouble"));
    QVERIFY2(Cell(0, 3).startsWith("Storage: "), qPrintable(Cell(0, 3)));
    QCOMPARE(Count(), QString("1 alert today, 1 active"));

    // The tray's menu offers the same, and brings this window forward
    // rather than a second one.
    QVERIFY(mf_->Tray());
    QMenu* tray_menu = mf_->Tray()->Icon().contextMenu();
    QVERIFY2(tray_menu, "the tray icon has no menu");
    QAction* from_tray = ItemOf(tray_menu, item);
    QVERIFY2(from_tray, "no Alerts... in the tray's menu");
    from_tray->trigger();
    QCOMPARE(mf_->findChildren<AlertsWindow*>().size(), 1);

    // The folder back: the watcher restarts green and the alert ends.
    QVERIFY(QDir().mkpath(world_->StorageDir()));
    QTRY_VERIFY_WITH_TIMEOUT((Tick(), !Cell(0, 1).isEmpty()), 20000);
    QVERIFY2(QTime::fromString(Cell(0, 1), "HH:mm:ss").isValid(), qPrintable(Cell(0, 1)));
    QCOMPARE(Count(), QString("1 alert today, 0 active"));
  }
};

}  // namespace tovane::app::test

QTEST_MAIN(tovane::app::test::AlertsWindowTest)
#include "alerts_window_test.moc"
