#pragma once
// DesktopNotifier: an alert as a desktop notification, through the desktop's
// notification service on the session bus (org.freedesktop.Notifications,
// method Notify), which every Linux desktop provides and which needs no tray:
// Qt's own tray message shows only where a tray is, and says nothing on a
// desktop without one.
//
// The call is sent without waiting for its answer: a desktop without the
// service (or without a session bus) costs the notification, never the
// window's time.
#include <QString>

#include "attention/alert.h"

namespace tovane::app {

class DesktopNotifier {
 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";

  // False when there is no session bus to send it on.
  bool Notify(const Alert& alert);
  int Sent() const { return sent_; }

 private:
  int sent_ = 0;
};

}  // namespace tovane::app
