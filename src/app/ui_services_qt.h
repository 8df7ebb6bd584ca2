#pragma once
// The controller's UI-thread services on Qt: QTimers, queued calls into an
// object that lives on the UI thread, the watchers' blocking dispatcher and
// the local date.
//
// Lifetime: the owner (the main window) keeps this object alive longer than
// the controller that uses it. Tasks posted after the receiver is gone are
// dropped by Qt, which the services' contract allows.
#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/ui_dispatcher_qt.h"
#include "controller/ui_services.h"

namespace tovane::app {

class UiServicesQt final : public IUiServices {
 public:
  UiServicesQt();
  ~UiServicesQt() override;

  std::unique_ptr<IUiTimer> CreateTimer(int interval_ms, bool single_shot,
                                        std::function<void()> on_timeout) override;
  void Post(std::function<void()> task) override;
  std::shared_ptr<IUiDispatcher> WatcherDispatcher() override { return dispatcher_; }
  void CloseWatcherDispatcher() override { dispatcher_->Close(); }
  CalendarDate Today() const override;
  // Where today comes from; the local date unless a test sets its own clock.
  void SetClock(std::function<QDate()> clock) { clock_ = std::move(clock); }

 private:
  QObject* receiver_;  // on the UI thread; owned by the application object
  std::shared_ptr<UiDispatcherQt> dispatcher_;
  std::function<QDate()> clock_ = [] { return QDate::currentDate(); };
};

}  // namespace tovane::app
