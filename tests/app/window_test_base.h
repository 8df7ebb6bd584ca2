#pragma once
// What the window's test classes share: a printer world per test, the window
// started in its app folder (the working directory, as a shop starts it), and
// scheduler ticks whose file work is waited for (it runs on the controller's
// worker thread).
#include <QDir>
#include <QObject>
#include <QtTest>
#include <memory>

#include "app/main_window.h"
#include "printer_world.h"

namespace tovane::app::test {

class WindowTestBase : public QObject {
 protected:
  static constexpr int kWatcherTimeoutMs = 8000;

  // A new world with Config.ini and the status files; the test adds its day.
  void NewWorld() {
    world_ = std::make_unique<PrinterWorld>();
    world_->WriteConfig();
    world_->WriteStatus();
  }
  void Start() {
    old_cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(world_->AppDir()));
    mf_ = std::make_unique<TMF>();
    mf_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mf_.get()));
  }
  // One tick, and the file work it started applied.
  void Tick() {
    mf_->Controller().tmUpdateTimer();
    QVERIFY(mf_->Controller().WaitForWorkerIdle(10000));
  }
  // The first tick creates the watchers; all three lamps then turn green.
  void TickUntilGreen() {
    Tick();
    QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), kWatcherTimeoutMs);
  }
  // Watchers up, lamps green, the table built.
  void StartAndBuild() {
    Start();
    TickUntilGreen();
    Tick();
  }
  // The window closed (its shut-down runs), the working directory restored,
  // the world removed.
  void Finish() {
    mf_.reset();
    if (!old_cwd_.isEmpty()) QDir::setCurrent(old_cwd_);
    world_.reset();
  }

  std::unique_ptr<PrinterWorld> world_;
  std::unique_ptr<TMF> mf_;
  QString old_cwd_;
};

}  // namespace tovane::app::test
