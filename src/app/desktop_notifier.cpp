#include "app/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace tovane::app {

bool DesktopNotifier::Notify(const Alert& alert) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
  // Urgency: 1 normal for a warning, 2 critical for an alarm (a critical
  // notification stays until the operator sees it).
  QVariantMap hints;
  hints.insert("urgency", QVariant::fromValue<uchar>(alert.level == AttentionLevel::kAlarm ? 2 : 1));
  hints.insert("desktop-entry", QString("tovane-monitor"));
  hints.insert("category", QString("device"));
  call << QString("Tovane Monitor")                          // app_name
       << 0u                                                 // replaces_id: a new one each time
       << QString()                                          // app_icon
       << QString::fromStdString(alert.title)                // summary
       << QString::fromStdString(alert.text)                 // body
       << QStringList()                                      // actions
       << hints                                              //
       << (alert.level == AttentionLevel::kAlarm ? 0 : -1);  // expire: never for an alarm, else the desktop's
  if (!bus.send(call)) return false;
  ++sent_;
  return true;
}

}  // namespace tovane::app
