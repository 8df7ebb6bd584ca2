#include "app/ui_dispatcher_qt.h"

#include <QCoreApplication>
#include <QThread>

#include "app/run_guarded.h"

namespace tovane::app {

UiDispatcherQt::UiDispatcherQt() : receiver_(new QObject(QCoreApplication::instance())) {}

void UiDispatcherQt::RunAndWait(std::function<void()> task) {
  if (closed_.load()) return;
  auto run = [this, task = std::move(task)] {
    if (closed_.load()) return;
    // A handler's error never travels back into the watcher.
    RunGuarded(task);
  };
  if (QThread::currentThread() == receiver_->thread()) {
    run();  // never wait for ourselves
    return;
  }
  QMetaObject::invokeMethod(receiver_, std::move(run), Qt::BlockingQueuedConnection);
}

}  // namespace tovane::app
