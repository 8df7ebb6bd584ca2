// The window's attention with real events: its own session bus (a
// dbus-daemon this test starts) with a notification service of the test's
// own that records every Notify it is sent, the real Qt window on the
// offscreen platform, and a printer simulated by tovane-sim in a temporary
// folder, printing, paused, and cut off from its share.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_notifier.h"
#include "app/lamp_widget.h"
#include "app/main_window.h"
#include "app/text_label.h"
#include "app/tray_icon.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace tovane::app::test {

// The desktop's notification service as the test plays it.
class NotificationRecorder : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Call {
    QString app_name;
    QString summary;
    QString body;
    int urgency = -1;
    qint64 at_ms = 0;
  };
  QList<Call> calls;
  QElapsedTimer clock;

  QList<Call> Matching(const QString& summary_part) const {
    QList<Call> found;
    for (const Call& c : calls)
      if (c.summary.contains(summary_part)) found.append(c);
    return found;
  }

 public slots:
  uint Notify(const QString& app_name, uint /*replaces_id*/, const QString& /*app_icon*/,
              const QString& summary, const QString& body, const QStringList& /*actions*/,
              const QVariantMap& hints, int /*expire_timeout*/) {
    calls.append(Call{app_name, summary, body, hints.value("urgency").toInt(), clock.elapsed()});
    return static_cast<uint>(calls.size());
  }
  QStringList GetCapabilities() { return {"body"}; }
  void CloseNotification(uint) {}
};

class AttentionWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit AttentionWindowTest(QString bus_address) : bus_address_(std::move(bus_address)) {}

 private:
  static constexpr const char* kSim = TOVANE_SIM_EXE;

  static std::vector<std::string> SimArgv(const QStringList& args) {
    std::vector<std::string> argv = {kSim};
    for (const QString& a : args) argv.push_back(a.toStdString());
    return argv;
  }
  QString Sim(const QStringList& args) {
    const testing::RunResult r = testing::RunToEnd({.argv = SimArgv(args), .env = {}}, std::chrono::seconds(30));
    if (r.end.signal != 0) return "timeout";
    return r.end.exit_status == 0 ? QString() : QString::fromStdString(r.err);
  }
  // The simulator's day lines so far, read as it prints them.
  void ReadSimOutput() {
    if (run_) sim_lines_ = QString::fromStdString(testing::ReadBytes(shop_->path().toStdString() + "/run.out"));
  }
  int RollChanges(const QString& channel) const {
    return static_cast<int>(sim_lines_.count("new roll on channel " + channel));
  }
  QString Day() const { return shop_->path() + "/day"; }

  QString bus_address_;
  NotificationRecorder recorder_;
  std::unique_ptr<QTemporaryDir> shop_;
  std::unique_ptr<testing::ChildProcess> run_;
  QString sim_lines_;
  std::unique_ptr<TMF> mf_;
  QString old_cwd_;

 private slots:
  void initTestCase() {
    QVERIFY2(!bus_address_.isEmpty(), "no session bus: dbus-daemon could not be started");
    QDBusConnection bus = QDBusConnection::connectToBus(bus_address_, "notification-service");
    QVERIFY(bus.isConnected());
    QVERIFY(bus.registerObject(DesktopNotifier::kPath, &recorder_, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(DesktopNotifier::kService));
    recorder_.clock.start();
  }

  void cleanupTestCase() {
    if (run_) {
      Sim({"stop", Day()});
      run_->WaitUntil(testing::Clock::now() + std::chrono::seconds(10));
    }
    mf_.reset();
    if (!old_cwd_.isEmpty()) QDir::setCurrent(old_cwd_);
  }

  // One day of the shop, in steps: the roll runs short, the printer stops
  // with work waiting, the share drops. Each alert is notified once in its
  // episode.
  void paperIdleAndTroubleReachTheDesktopOnce() {
    shop_ = std::make_unique<QTemporaryDir>();
    QCOMPARE(Sim({"init", Day(), "--orders", "16", "--seed", "7"}), QString());
    // Short rolls: 25 m on every channel, which the simulated printer, far
    // faster than a real one, uses in well under the 15 minutes warned of.
    QFile state(Day() + "/sim-state.ini");
    QVERIFY(state.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(state.readAll());
    state.close();
    text.replace(QRegularExpression("\nRemain=\\d+"), "\nRemain=25000");
    QVERIFY(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    state.write(text.toUtf8());
    state.close();
    // The idle printer after 12 s, a red lamp after 3 s: short enough for a
    // test (TroubleSeconds exists for this).
    QFile config(Day() + "/Config.ini");
    QVERIFY(config.open(QIODevice::Append));
    config.write("[Attention]\r\nIdleMinutes=0.2\r\nPaperMinutes=15\r\nTroubleSeconds=3\r\n");
    config.close();

    old_cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(Day()));
    mf_ = std::make_unique<TMF>();
    mf_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mf_.get()));
    QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(mf_->Table().RowCount() > 2, 15000);
    QVERIFY(mf_->Tray() != nullptr);
    QCOMPARE(mf_->Tray()->Colour(), TrayIcon::ColourOf(AttentionLevel::kQuiet));
    QVERIFY2(mf_->Tray()->Icon().toolTip().contains("copies waiting"),
             qPrintable(mf_->Tray()->Icon().toolTip()));
    QVERIFY(mf_->Tray()->Icon().isVisible());

    // --- The roll runs short -------------------------------------------------
    run_ = std::make_unique<testing::ChildProcess>(
        testing::ChildLaunch{.argv = SimArgv({"run", Day(), "--interval-ms", "700"}),
                             .env = {},
                             .out_file = shop_->path().toStdString() + "/run.out",
                             .err_file = shop_->path().toStdString() + "/run.err"});
    // Watch the window's forecast fall under the threshold, and the
    // notification arrive on the bus.
    qint64 under_at = -1;
    QElapsedTimer waited;
    waited.start();
    while (recorder_.Matching("Paper").isEmpty() && waited.elapsed() < 60000) {
      QTest::qWait(50);
      ReadSimOutput();
      const std::optional<PaperOutlook> outlook = mf_->Controller().AttentionNow().Forecast().Outlook();
      if (under_at < 0 && outlook && outlook->minutes_left && *outlook->minutes_left < 15)
        under_at = recorder_.clock.elapsed();
    }
    QList<NotificationRecorder::Call> paper = recorder_.Matching("Paper");
    QVERIFY2(!paper.isEmpty(), qPrintable("no paper notification; the simulator said:\n" + sim_lines_));
    QVERIFY(under_at >= 0);
    qInfo("forecast under the threshold at %lld ms, notified at %lld ms", under_at, paper[0].at_ms);
    QVERIFY(paper[0].at_ms - under_at < 10000);
    QCOMPARE(paper[0].app_name, QString("Tovane Monitor"));
    QVERIFY2(paper[0].body.contains(
                 QRegularExpression("^Channel \\d+: [0-9.,]+ m, (about \\d+ min|less than a minute) "
                                    "at the present rate")),
             qPrintable(paper[0].body));
    QVERIFY(mf_->Tray()->Colour() != TrayIcon::ColourOf(AttentionLevel::kQuiet));
    QVERIFY2(mf_->lbCurrentRemainLenght->toolTip().contains(" m, "),
             qPrintable(mf_->lbCurrentRemainLenght->toolTip()));

    // --- The printer stops with work waiting -------------------------------------
    QCOMPARE(Sim({"pause", Day()}), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!recorder_.Matching("idle").isEmpty(), 40000);
    const QList<NotificationRecorder::Call> idle = recorder_.Matching("idle");
    QVERIFY2(
        idle[0].body.contains(QRegularExpression("^Nothing printed for .*, while \\d+ cop(y|ies) of today's "
                                                 "orders wait\\.$")),
        qPrintable(idle[0].body));
    QTest::qWait(8000);  // more ticks of the same idle spell
    QCOMPARE(recorder_.Matching("idle").size(), 1);
    QCOMPARE(Sim({"resume", Day()}), QString());
    QTRY_VERIFY_WITH_TIMEOUT(
        mf_->Controller().AttentionNow().Book().ActiveOf(AlertKind::kIdle, "") == nullptr, 20000);
    QCOMPARE(Sim({"stop", Day()}), QString());
    QVERIFY(run_->WaitUntil(testing::Clock::now() + std::chrono::seconds(10)).has_value());
    ReadSimOutput();

    // No paper warning twice for one roll.
    std::map<QString, int> per_channel;
    for (const NotificationRecorder::Call& c : recorder_.Matching("Paper"))
      ++per_channel[c.summary.section(' ', -1)];
    for (const auto& [channel, n] : per_channel)
      QVERIFY2(n <= 1 + RollChanges(channel),
               qPrintable(QString("channel %1 warned %2 times with %3 roll changes")
                              .arg(channel)
                              .arg(n)
                              .arg(RollChanges(channel))));

    // --- The share drops -----------------------------------------------------------
    const QString share = Day() + "/net/MINILAB-PC";
    QVERIFY(QDir().rename(share, share + "-gone"));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder_.Matching("lamp red").isEmpty(), 30000);
    const QList<NotificationRecorder::Call> trouble = recorder_.Matching("lamp red");
    QCOMPARE(trouble[0].summary, QString("State lamp red"));
    QCOMPARE(trouble[0].urgency, 2);
    QVERIFY2(trouble[0].body.contains('\n'), qPrintable(trouble[0].body));  // the folder, then why
    // The lamp's tooltip as it reads once its check has answered (the
    // restart cycle's yellow shows the folder alone for a moment).
    QTRY_VERIFY_WITH_TIMEOUT(mf_->shpStateMonitor->toolTip().contains('\n'), 10000);
    QCOMPARE(trouble[0].body, mf_->shpStateMonitor->toolTip());
    QCOMPARE(mf_->Tray()->Colour(), TrayIcon::ColourOf(AttentionLevel::kAlarm));
    QTest::qWait(8000);  // the restart cycle goes on: red, yellow, red
    QCOMPARE(recorder_.Matching("lamp red").size(), 1);
    QVERIFY(QDir().rename(share + "-gone", share));
    QTRY_VERIFY_WITH_TIMEOUT(
        mf_->Controller().AttentionNow().Book().ActiveOf(AlertKind::kTrouble, "State") == nullptr, 20000);

    // A click on the tray icon brings the window forward.
    mf_->showMinimized();
    QTRY_VERIFY(mf_->isMinimized());
    emit mf_->Tray()->Icon().activated(QSystemTrayIcon::Trigger);
    QTRY_VERIFY(!mf_->isMinimized());
  }
};

}  // namespace tovane::app::test

// The session bus comes first: the window's connection to it is made from
// DBUS_SESSION_BUS_ADDRESS when first used, so it must point at this test's
// own bus before anything can touch D-Bus.
int main(int argc, char** argv) {
  // The daemon forks itself away; its first process ends once it has said
  // where the bus is and which process serves it.
  const tovane::testing::CommandResult daemon =
      tovane::testing::RunCommand("dbus-daemon --session --fork --print-address=1 --print-pid=1");
  std::istringstream said(daemon.status == 0 ? daemon.output : std::string());
  std::string address, pid;
  if (!std::getline(said, address) || !std::getline(said, pid)) address.clear();
  const QString bus = QString::fromStdString(address).trimmed();
  if (!bus.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", bus.toLocal8Bit());
  int rc = 1;
  {
    QApplication app(argc, argv);
    tovane::app::test::AttentionWindowTest test(bus);
    rc = QTest::qExec(&test, argc, argv);
  }
  if (const long daemon_pid = std::strtol(pid.c_str(), nullptr, 10); daemon_pid > 0)
    kill(static_cast<pid_t>(daemon_pid), SIGTERM);
  return rc;
}

#include "attention_window_test.moc"
