// Setting up from the window: the settings window, the first start, the red
// lamps' tooltips and the context menu, with real events on the offscreen
// platform, real folders (a tovane-sim world among them) and real watchers.
#include "app/settings_window.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/colors.h"
#include "app/lamp_widget.h"
#include "app/main_window.h"
#include "app/main_window_menu.h"
#include "app/text_label.h"
#include "app/tray_icon.h"
#include "common/config.h"
#include "design_with_extra_label.h"
#include "printer_world.h"
#include "support/child_process.h"
#include "support/setup_faults.h"
#include "window_test_base.h"

using namespace tovane;
using namespace tovane::app;
using tovane::app::test::PrinterWorld;

namespace {

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The section `name` of an INI text, header to the next header.
QByteArray Section(const QByteArray& ini, const QByteArray& name) {
  const qsizetype at = ini.indexOf("[" + name + "]");
  if (at < 0) return {};
  const qsizetype next = ini.indexOf("\r\n[", at);
  return ini.mid(at, next < 0 ? -1 : next + 2 - at);
}

// Replaces what a field holds, key by key as typed.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  for (const QChar c : text) {
    // A letter beyond ASCII arrives as an input method gives it: a key
    // event carrying its text.
    if (c.unicode() < 0x80) {
      QTest::keyClick(edit, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// A right click as the toolkit delivers it.
void RightClick(QWidget* widget, QPoint pos = QPoint(2, 2)) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
  QApplication::sendEvent(widget, &event);
}

}  // namespace

class SettingsWindowTest : public tovane::app::test::WindowTestBase {
  Q_OBJECT

 private:
  SettingsWindow* Settings() const { return mf_->findChild<SettingsWindow*>(); }
  QMenu* OpenMenu() const {
    for (QMenu* menu : mf_->findChildren<QMenu*>("MainMenu")) {
      if (menu->isVisible()) return menu;
    }
    return nullptr;
  }
  QString Config() const { return world_->AppDir() + "Config.ini"; }
  void CloseMenus() {
    for (QMenu* menu : mf_->findChildren<QMenu*>("MainMenu")) menu->close();
    QTRY_VERIFY(OpenMenu() == nullptr);
  }

 private slots:
  void init() { NewWorld(); }
  void cleanup() { Finish(); }

  // A shop's first start: no Config.ini. The settings open by themselves
  // over the window with the defaults; pointed at a simulated printer's
  // day, OK turns the lamps green and fills the table without a restart.
  void firstStartAsksAndOkWithASimWorldStartsWatching() {
    QFile::remove(Config());
    QTemporaryDir shop;
    const tovane::testing::RunResult sim = tovane::testing::RunToEnd(
        {.argv = {TOVANE_SIM_EXE, "init", shop.path().toStdString() + "/day", "--orders", "4"}, .env = {}});
    QVERIFY2(sim.end.exit_status == 0, sim.err.c_str());
    const QString day = shop.path() + "/day/";
    Start();
    QTRY_VERIFY(Settings() && Settings()->isVisible());
    SettingsWindow* s = Settings();
    QCOMPARE(s->parentWidget(), mf_.get());
    QCOMPARE(s->Edit(SettingsField::kStorage)->text(), QString(kDefaultStoragePath));
    QCOMPARE(s->Edit(SettingsField::kMachineNetworkName)->text(), QString(kDefaultMachineNetworkName));
    QTRY_VERIFY(s->Check(SettingsField::kStorage)->text().contains("does not exist"));
    Type(s->Edit(SettingsField::kOrder), day + "order");
    Type(s->Edit(SettingsField::kStorage), day + "storage/");
    Type(s->Edit(SettingsField::kNetworkRoot), day + "net/");
    QTRY_VERIFY2(s->Check(SettingsField::kMachineNetworkName)->text().contains("is there"),
                 qPrintable(s->Check(SettingsField::kMachineNetworkName)->text()));
    QTRY_VERIFY(s->Check(SettingsField::kStorage)->text().contains("is there"));
    // Leaving the field added its closing separator.
    QCOMPARE(s->Edit(SettingsField::kOrder)->text(), day + "order/");
    QTest::mouseClick(s->OkButton(), Qt::LeftButton);
    QTRY_VERIFY(Settings() == nullptr);
    tovane::Settings written;
    LoadSettings(Config().toStdString(), written);
    QCOMPARE(QString::fromStdString(written.storage_path), day + "storage/");
    QCOMPARE(QString::fromStdString(written.order_path), day + "order/");
    QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), kWatcherTimeoutMs);
    Tick();
    QVERIFY2(mf_->Table().RowCount() >= 2 + 4, qPrintable(QString::number(mf_->Table().RowCount())));
    QVERIFY(mf_->shpStorageMonitor->toolTip() == "Storage: " + day + "storage/");
  }

  // The faults the diagnosis knows, from the table `tovane check`'s tests
  // share: each one's sentence under its field and, where it turns the
  // folder's lamp red, the same sentence in the lamp's tooltip.
  void eachSetupFaultIsExplainedUnderItsFieldAndOnItsLamp() {
    const struct {
      CheckSubject subject;
      SettingsField field;
      LampWidget* TMF::*lamp;
    } fields[] = {{CheckSubject::kOrder, SettingsField::kOrder, &TMF::shpOrderMonitor},
                  {CheckSubject::kStorage, SettingsField::kStorage, &TMF::shpStorageMonitor},
                  {CheckSubject::kMachineNetworkName, SettingsField::kMachineNetworkName, &TMF::shpStateMonitor}};
    int run = 0;
    for (const tovane::testing::SetupFault& fault : tovane::testing::SetupFaults()) {
      const auto* f = std::find_if(std::begin(fields), std::end(fields),
                                   [&](const auto& x) { return x.subject == fault.subject; });
      std::string why = tovane::testing::WhyCaseCannotRunHere(fault);
      const bool general = fault.subject == CheckSubject::kConfig;
      if (why.empty() && f == std::end(fields) && !general) why = "not about a field of the window";
      if (!why.empty()) {
        qInfo("skipped %s: %s", fault.name, why.c_str());
        continue;
      }
      ++run;
      Finish();
      NewWorld();
      const std::string root = world_->Root().toStdString();
      fault.spoil(tovane::testing::SetupWorld{root + "/app", root + "/orders", root + "/storage", root + "/net", "PRN"});
      Start();
      Tick();
      mf_->Menu()->OpenSettings();
      // Config.ini's own state has the line below the fields.
      QLabel* check = general ? Settings()->GeneralCheck() : Settings()->Check(f->field);
      QTRY_VERIFY2(check->text().contains(fault.advice_says), qPrintable(fault.name + (": " + check->text())));
      if (!general && (fault.state == CheckState::kMissing || fault.state == CheckState::kUnreadable)) {
        LampWidget* lamp = (*mf_).*(f->lamp);
        QTRY_VERIFY2_WITH_TIMEOUT(lamp->toolTip().endsWith("\n" + check->text()), qPrintable(lamp->toolTip()),
                                  kWatcherTimeoutMs);
      }
      QTest::mouseClick(Settings()->CancelButton(), Qt::LeftButton);
      QTRY_VERIFY(Settings() == nullptr);
    }
    QVERIFY2(run > 0, "no case of the table ran");
  }

  // With a Config.ini the settings never open by themselves.
  void aStartWithConfigIniAsksNothing() {
    Start();
    QTest::qWait(200);
    QVERIFY(Settings() == nullptr);
  }

  // A wrong folder: its reason under the field, the same sentence on its
  // red lamp, and a click on that lamp opens the settings again.
  void aWrongPathExplainsItselfUnderTheFieldAndOnTheLamp() {
    Start();
    TickUntilGreen();
    RightClick(mf_->Panel3);
    QTRY_VERIFY(OpenMenu());
    QAction* settings_item = OpenMenu()->actions().at(0);
    QCOMPARE(settings_item->text(), QString("Settings..."));
    settings_item->trigger();
    CloseMenus();
    QVERIFY(Settings());
    SettingsWindow* s = Settings();
    const QString wrong = world_->Root() + "/no-storage/";
    Type(s->Edit(SettingsField::kStorage), wrong);
    QTRY_VERIFY(s->Check(SettingsField::kStorage)->text().contains("does not exist"));
    const QString reason = s->Check(SettingsField::kStorage)->text();
    QCOMPARE(reason, wrong + " does not exist: choose the folder where the printer keeps the order folders.");
    QTest::mouseClick(s->OkButton(), Qt::LeftButton);
    QTRY_VERIFY(Settings() == nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(mf_->shpStorageMonitor->Tag() == 3 || mf_->shpStorageMonitor->Tag() == 2,
                             kWatcherTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(mf_->shpStorageMonitor->toolTip(), "Storage: " + wrong + "\n" + reason,
                              kWatcherTimeoutMs);
    QVERIFY(!mf_->TestOnline());
    QTest::mouseClick(mf_->shpStorageMonitor, Qt::LeftButton);
    QTRY_VERIFY(Settings() && Settings()->isVisible());
    QCOMPARE(Settings()->Edit(SettingsField::kStorage)->text(), wrong);
  }

  // A check's sentence gets the lines it needs: a long wrong path wraps to
  // several, the check grows to show them whole and what is under it moves
  // down; while a text is checked the old verdict does not stand under it;
  // an emptied field says it is empty.
  void aLongCheckGetsItsLinesAndAnEmptyFieldSaysSo() {
    Start();
    mf_->Menu()->OpenSettings();
    SettingsWindow* s = Settings();
    QVERIFY(s);
    QTRY_VERIFY(s->Check(SettingsField::kStorage)->text().contains("is there and is watched"));
    const QString wrong = world_->Root() + "/a-folder-whose-name-runs-on-and-on/past-the-width-of-the-field/"
                                           "and-further-still-so-that-its-check-wraps/";
    QLineEdit* storage = s->Edit(SettingsField::kStorage);
    storage->setFocus();
    storage->selectAll();
    QTest::keyClick(storage, Qt::Key_Delete);
    QTest::keyClicks(storage, wrong.left(wrong.size() - 1));
    QVERIFY2(!s->Check(SettingsField::kStorage)->text().contains("is there and is watched"),
             qPrintable(s->Check(SettingsField::kStorage)->text()));
    QTest::keyClick(storage, '/');
    QLabel* check = s->Check(SettingsField::kStorage);
    QTRY_VERIFY(check->text().contains("does not exist"));
    QCOMPARE(check->text(), wrong + " does not exist: choose the folder where the printer keeps the order folders.");
    QVERIFY2(check->heightForWidth(check->width()) > 2 * 18, "the sentence wraps to three lines or more");
    QVERIFY2(check->height() >= check->heightForWidth(check->width()),
             qPrintable(QString("%1 of %2 pixels").arg(check->height()).arg(check->heightForWidth(check->width()))));
    QWidget* below = s->findChild<QWidget*>("lbMachineNetworkName");
    QVERIFY(below->geometry().top() >= check->geometry().bottom());
    QVERIFY(s->OkButton()->geometry().bottom() < s->height());

    QLineEdit* order = s->Edit(SettingsField::kOrder);
    order->setFocus();
    order->selectAll();
    QTest::keyClick(order, Qt::Key_Backspace);
    QCOMPARE(order->text(), QString());
    QTRY_VERIFY(s->Check(SettingsField::kOrder)->text().startsWith("No folder given"));
    QTest::keyClick(s, Qt::Key_Escape);
    QTRY_VERIFY(Settings() == nullptr);
  }

  // Cancel, the Escape key and the close button change nothing, byte for
  // byte, and leave the window watching what it watched.
  void cancelLeavesConfigIniByteForByte() {
    Start();
    const QByteArray before = FileBytes(Config());
    for (int way = 0; way < 3; ++way) {
      mf_->Menu()->OpenSettings();
      SettingsWindow* s = Settings();
      QVERIFY(s);
      Type(s->Edit(SettingsField::kOrder), world_->Root() + "/elsewhere");
      Type(s->Edit(SettingsField::kMachineNetworkName), "OTHER");
      if (way == 0) QTest::mouseClick(s->CancelButton(), Qt::LeftButton);
      if (way == 1) QTest::keyClick(s, Qt::Key_Escape);
      if (way == 2) s->close();
      QTRY_VERIFY(Settings() == nullptr);
      QCOMPARE(FileBytes(Config()), before);
      QCOMPARE(QString::fromStdString(mf_->Controller().Paths().machine_network_name), QString("PRN"));
    }
  }

  // OK rewrites the [Path] section and nothing else: the window's placement,
  // both grids' widths and a section the program does not know stay as
  // they were; a name Windows-1252 cannot hold is refused.
  void okKeepsEverySectionButPath() {
    const std::string root = world_->Root().toStdString();
    PrinterWorld::WriteBytes(Config(), "[Window]\r\nLeft=5\r\nTop=6\r\nWidth=320\r\nHeight=700\r\nSplitter=180\r\n"
                                       "[Path]\r\nOrder=" + root + "/orders/\r\nStorage=" + root +
                                           "/storage/\r\nMachineNetworkName=PRN\r\nNetworkRoot=" + root +
                                           "/net/\r\n[ColWidth]\r\nCol0=41\r\nCol1=70\r\nCol2=99\r\nCol3=30\r\n"
                                           "Col4=61\r\n[TotalColWidth]\r\nCol0=90\r\nCol1=31\r\nCol2=32\r\n"
                                           "[Counter]\r\nSerial=17\r\n; kept\r\n");
    const QByteArray before = FileBytes(Config());
    Start();
    mf_->Menu()->OpenSettings();
    SettingsWindow* s = Settings();
    Type(s->Edit(SettingsField::kMachineNetworkName), QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA"));
    QTest::mouseClick(s->OkButton(), Qt::LeftButton);
    QVERIFY(s->Refusal()->text().contains("cannot store"));
    QCOMPARE(FileBytes(Config()), before);
    Type(s->Edit(SettingsField::kMachineNetworkName), "LAB2");
    QTest::mouseClick(s->OkButton(), Qt::LeftButton);
    QTRY_VERIFY(Settings() == nullptr);
    const QByteArray after = FileBytes(Config());
    for (const char* name : {"Window", "ColWidth", "TotalColWidth", "Counter"}) {
      QCOMPARE(Section(after, name), Section(before, name));
    }
    QVERIFY(Section(after, "Path").contains("\r\nMachineNetworkName=LAB2\r\n"));
    QCOMPARE(after.size(), before.size() + 1);
  }

  // The warnings' switch and thresholds in the real window: shown as in
  // use, a threshold that is no whole number refused on OK, and once OK
  // takes them Config.ini's [Attention] holds them and the running monitor
  // follows them at once (the tray says the warnings are off).
  void theWarningsAreSetInTheWindowAndTakenAtOnce() {
    Start();
    mf_->Menu()->OpenSettings();
    SettingsWindow* s = Settings();
    QVERIFY(s);
    QVERIFY(s->AttentionSwitch()->isChecked());
    QCOMPARE(s->AttentionSwitch()->text(), QString("Warn in the tray and on the desktop (Enabled)"));
    QCOMPARE(s->MinutesEdit(MinutesField::kIdle)->text(), QString("10"));
    QCOMPARE(s->MinutesEdit(MinutesField::kPaper)->text(), QString("15"));
    // Under the fields, above the line for a refusal.
    QVERIFY(s->AttentionSwitch()->geometry().top() >= s->Check(SettingsFields().back())->geometry().bottom());
    QVERIFY(s->MinutesEdit(MinutesField::kPaper)->geometry().bottom() <= s->GeneralCheck()->geometry().top());
    QVERIFY(s->OkButton()->geometry().bottom() < s->height());

    const QByteArray before = FileBytes(Config());
    Type(s->MinutesEdit(MinutesField::kIdle), "ten");
    QTest::mouseClick(s->OkButton(), Qt::LeftButton);
    QVERIFY2(s->Refusal()->text().startsWith("IdleMinutes takes a whole number of minutes from 1 to 1440"),
             qPrintable(s->Refusal()->text()));
    QVERIFY(Settings() == s);
    QCOMPARE(FileBytes(Config()), before);

    Type(s->MinutesEdit(MinutesField::kIdle), "25");
    QCOMPARE(s->Refusal()->text(), QString());
    Type(s->MinutesEdit(MinutesField::kPaper), "40");
    QCheckBox* box = s->AttentionSwitch();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    QVERIFY(!box->isChecked());
    QTest::mouseClick(s->OkButton(), Qt::LeftButton);
    QTRY_VERIFY(Settings() == nullptr);
    tovane::Settings written;
    LoadSettings(Config().toStdString(), written);
    QCOMPARE(written.attention.enabled, false);
    QCOMPARE(written.attention.idle_minutes, 25.0);
    QCOMPARE(written.attention.paper_minutes, 40.0);
    QVERIFY(Section(FileBytes(Config()), "Attention")
                .startsWith("[Attention]\r\nEnabled=0\r\nIdleMinutes=25\r\n"
                            "PaperMinutes=40\r\n"));
    QVERIFY(mf_->Controller().SettingsInUse().attention == written.attention);
    QVERIFY(mf_->Tray() != nullptr);
    QTRY_VERIFY2(mf_->Tray()->Icon().toolTip().contains("Warnings are off"),
                 qPrintable(mf_->Tray()->Icon().toolTip()));
  }

  // The context menu on the printer panel, the status line and the grids'
  // empty area; a grid's row keeps its right click to itself.
  void theContextMenuAndAbout() {
    Start();
    TickUntilGreen();
    for (QWidget* w : {static_cast<QWidget*>(mf_->Panel3), static_cast<QWidget*>(mf_->lbCurrentWidthRoll),
                       static_cast<QWidget*>(mf_->lbTotalCount), mf_->sgOrders->viewport(),
                       mf_->sgTotals->viewport()}) {
      const QPoint empty(w->width() - 3, w->height() - 3);
      RightClick(w, empty);
      QTRY_VERIFY2(OpenMenu(), qPrintable(w->objectName()));
      QStringList items;
      for (QAction* a : OpenMenu()->actions()) items << a->text() + (a->isEnabled() ? "" : " (disabled)");
      QStringList designed;
      for (const MenuItemDesign& item : MainMenuDesign())
        designed << QString::fromUtf8(item.caption) + (item.enabled ? "" : " (disabled)");
      QCOMPARE(items, designed);
      CloseMenus();
    }
    RightClick(mf_->sgOrders->viewport(), mf_->sgOrders->visualRect(mf_->sgOrders->model()->index(0, 0)).center());
    QTest::qWait(100);
    QVERIFY(OpenMenu() == nullptr);
    const QString about = mf_->Menu()->AboutText();
    QVERIFY2(about.contains(TOVANE_VERSION), qPrintable(about));
    QVERIFY(about.contains("Working folder: " + world_->AppDir()));
    QVERIFY(about.contains("Orders: " + world_->OrderDir()));
    QVERIFY(about.contains("Storage: " + world_->StorageDir()));
    QVERIFY(about.contains("State: " + world_->QdWatchDir()));
  }

  // A label added to the settings window's design is in the window, as
  // designed and following the edges it is anchored to, with no view file
  // touched; the fields and their checks work as before around it.
  void aLabelAddedToTheDesignAppearsInTheWindow() {
    Start();
    test::DesignWithExtraLabel extended(SettingsWindowDesign());
    auto* s = new SettingsWindow(mf_.get(), mf_->Services(), mf_->Controller().AppDir(), mf_->Controller().Paths(),
                                 [](const tovane::Settings&) {}, extended.window);
    s->show();
    QVERIFY(QTest::qWaitForWindowExposed(s));
    auto* label = qobject_cast<TextLabel*>(s->findChild<QWidget*>(test::kExtraLabel.name));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QString::fromUtf8(test::kExtraLabel.caption));
    QCOMPARE(label->toolTip(), QString::fromUtf8(test::kExtraLabel.hint));
    QCOMPARE(label->palette().color(QPalette::WindowText), FromBgr(test::kExtraLabel.text_colour));
    const QRect at = label->geometry();
    s->resize(s->width() + 40, s->height() + 25);
    QTRY_COMPARE(label->geometry(), at.translated(40, 0));
    QTRY_VERIFY(s->Check(SettingsField::kStorage)->text().contains("is there"));
    delete s;  // before the design it was built from
  }
};

QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
