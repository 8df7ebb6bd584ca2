// The main window's list of secondary windows with real widgets on the
// offscreen platform: one window of a kind, brought forward when asked for
// again; a window that closed is forgotten and the next request makes a new
// one; the main window's end deletes those still open, the newest first.
#include "app/child_windows.h"

#include <QPointer>
#include <QStringList>
#include <QtTest>

namespace tovane::app::test {
namespace {

// Two kinds of window, as the settings and the alerts windows are.
class FirstKind : public QWidget {};
class SecondKind : public QWidget {};

template <class W>
W* MakeWindow(QWidget* main, QStringList& deleted, const QString& name) {
  auto* w = new W;
  w->setParent(main, Qt::Window);
  w->setObjectName(name);
  w->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(w, &QObject::destroyed, [&deleted, name] { deleted << name; });
  return w;
}

}  // namespace

class ChildWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void oneOfAKindBroughtForwardAndClosedNewestFirst() {
    QWidget main;
    main.show();
    QStringList deleted;
    int made = 0;
    ChildWindows windows;
    const auto first = [&] {
      ++made;
      return MakeWindow<FirstKind>(&main, deleted, QString("first %1").arg(made));
    };
    const auto second = [&] {
      ++made;
      return MakeWindow<SecondKind>(&main, deleted, QString("second %1").arg(made));
    };

    FirstKind* a = windows.Open<FirstKind>(first);
    QVERIFY(a->isVisible());
    a->showMinimized();
    // Asked for again: the same window, restored, and nothing made.
    QCOMPARE(windows.Open<FirstKind>(first), a);
    QCOMPARE(made, 1);
    QTRY_VERIFY(!a->isMinimized());
    QCOMPARE(windows.Find<SecondKind>(), nullptr);

    // Closed by the operator: forgotten, and the next request makes one.
    QPointer<FirstKind> closed = a;
    a->close();
    QTRY_VERIFY(closed.isNull());
    QCOMPARE(windows.Find<FirstKind>(), nullptr);
    SecondKind* b = windows.Open<SecondKind>(second);
    FirstKind* c = windows.Open<FirstKind>(first);
    QVERIFY(c != nullptr);
    QCOMPARE(made, 3);
    QCOMPARE(windows.Find<SecondKind>(), b);

    windows.CloseAll();
    QCOMPARE(deleted, QStringList({"first 1", "first 3", "second 2"}));
    QCOMPARE(windows.Find<FirstKind>(), nullptr);
    QCOMPARE(windows.Find<SecondKind>(), nullptr);
    QVERIFY(main.findChildren<QWidget*>().isEmpty());
  }
};

}  // namespace tovane::app::test

QTEST_MAIN(tovane::app::test::ChildWindowsTest)
#include "child_windows_test.moc"
