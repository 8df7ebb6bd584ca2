#pragma once
// The application object with the program-wide error hook: an exception that
// escapes any event handler is dropped here, with no dialog, and the main
// window paints what is waiting. The operator at the minilab is never stopped
// by an error.
#include <QApplication>

namespace tovane::app {

class MonitorApplication : public QApplication {
  Q_OBJECT

 public:
  MonitorApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace tovane::app
