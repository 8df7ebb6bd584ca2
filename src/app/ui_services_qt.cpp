#include "app/ui_services_qt.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimer>

namespace tovane::app {

namespace {

class TimerQt final : public IUiTimer {
 public:
  TimerQt(int interval_ms, bool single_shot, std::function<void()> on_timeout) {
    timer_.setInterval(interval_ms);
    timer_.setSingleShot(single_shot);
    QObject::connect(&timer_, &QTimer::timeout, [f = std::move(on_timeout)] { f(); });
  }
  void Start() override { timer_.start(); }
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

UiServicesQt::UiServicesQt()
    : receiver_(new QObject(QCoreApplication::instance())), dispatcher_(std::make_shared<UiDispatcherQt>()) {}

// The receiver stays with the application object: a task already queued for
// it then runs into a controller that has closed its worker, which drops it.
UiServicesQt::~UiServicesQt() = default;

std::unique_ptr<IUiTimer> UiServicesQt::CreateTimer(int interval_ms, bool single_shot,
                                                    std::function<void()> on_timeout) {
  return std::make_unique<TimerQt>(interval_ms, single_shot, std::move(on_timeout));
}

void UiServicesQt::Post(std::function<void()> task) {
  // Thread-safe in Qt: the call is queued to the receiver's (the UI) thread.
  QMetaObject::invokeMethod(receiver_, std::move(task), Qt::QueuedConnection);
}

CalendarDate UiServicesQt::Today() const {
  const QDate d = clock_();
  return CalendarDate{d.year(), d.month(), d.day()};
}

}  // namespace tovane::app
