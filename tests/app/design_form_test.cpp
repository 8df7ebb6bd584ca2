// The Qt loader against every window's design: each control of each design
// is built, under its name, in its parent, with its hint and enabled state,
// at the place the core's LayOutWindow gives it, also after a resize; a name
// the design lacks and a kind the loader cannot build are errors, never a
// stand-in; a label added to a design comes out lettered, coloured, hinted
// and anchored as designed; a bound callback's error goes to the one guard.
#include "app/design_form.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>
#include <vector>

#include "app/colors.h"
#include "app/monitor_application.h"
#include "app/run_guarded.h"
#include "app/text_label.h"
#include "design/window_design.h"
#include "design_with_extra_label.h"

using namespace tovane;
using namespace tovane::app;

namespace {

// Every control of `form` built as `design` says, and placed where
// LayOutWindow puts it at the window's size (a label sized to its text: at
// its laid-out top edge).
void CheckBuiltAndPlaced(const DesignForm& form, const WindowDesign& design, const QString& what) {
  QCOMPARE(form.Controls().size(), design.controls.size());
  const QWidget* window = form.Window();
  const std::vector<LayoutRect> rects =
      LayOutWindow(design, {window->width(), window->height()}, DesignForm::kDpi);
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& d = design.controls[i];
    const QString name = what + " " + QString::fromLatin1(d.name);
    QWidget* w = form.Control(d.name);
    QVERIFY2(w == form.Controls()[i], qPrintable(name));
    QCOMPARE(w->objectName(), QString::fromLatin1(d.name));
    const QWidget* parent = *d.parent ? form.Control(d.parent) : window;
    QVERIFY2(w->parentWidget() == parent, qPrintable(name));
    QCOMPARE(w->toolTip(), QString::fromUtf8(d.hint));
    QVERIFY2(w->isEnabledTo(const_cast<QWidget*>(window)) == d.enabled, qPrintable(name));
    // Where it lies in the window's client area, whatever its parent.
    const QRect got(w->mapTo(window, QPoint(0, 0)), w->size());
    const QRect want(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    if (d.auto_size) {
      QVERIFY2(got.y() == want.y(), qPrintable(name));
    } else {
      QVERIFY2(got == want,
               qPrintable(name + QString(" at %1x%2").arg(window->width()).arg(window->height())));
    }
  }
}

}  // namespace

class DesignFormTest : public QObject {
  Q_OBJECT

 private slots:
  // Each window's design, as designed and resized larger: a design that
  // names a control the loader cannot build fails here.
  void everyDesignIsBuiltWholeAndLaidOutByTheCore() {
    for (const WindowDesign* each : AllWindowDesigns()) {
      const WindowDesign& design = *each;
      QWidget window;
      DesignForm form(&window, design);
      QCOMPARE(window.objectName(), QString::fromLatin1(design.name));
      QCOMPARE(window.size(), QSize(design.client.width, design.client.height));
      CheckBuiltAndPlaced(form, design, QString::fromLatin1(design.name));
      if (QTest::currentTestFailed()) return;
      window.resize(design.client.width + 90, design.client.height + 70);
      form.Relayout();
      CheckBuiltAndPlaced(form, design, QString::fromLatin1(design.name) + " resized");
      if (QTest::currentTestFailed()) return;
    }
  }

  void aNameTheDesignLacksIsAnError() {
    QWidget window;
    DesignForm form(&window, StorageInfoWindowDesign());
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, form.Control("lbNoSuchLabel"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, form.OnClick("btNoSuchButton", [] {}));
    // A control asked for as another kind than it is built as.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, form.Get<QPushButton>("lbSort"));
  }

  void aKindTheLoaderCannotBuildIsAnError() {
    std::vector<ControlDesign> controls(StorageInfoWindowDesign().controls.begin(),
                                        StorageInfoWindowDesign().controls.end());
    controls[1].kind = static_cast<ControlKind>(99);
    WindowDesign design = StorageInfoWindowDesign();
    design.controls = controls;
    QWidget window;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, DesignForm(&window, design));
  }

  // The label comes out of the design alone: its caption, hint, font,
  // colours and alignment, at its place, following the edges it is
  // anchored to.
  void aLabelAddedToTheHistoryOrSettingsDesignIsBuiltAsDesigned() {
    for (const WindowDesign* design : {&SettingsWindowDesign(), &HistoryWindowDesign()}) {
      test::DesignWithExtraLabel extended(*design);
      QWidget window;
      DesignForm form(&window, extended.window);
      auto* label = form.Get<TextLabel>(test::kExtraLabel.name);
      QCOMPARE(label->text(), QString("Added"));
      QCOMPARE(label->toolTip(), QString::fromUtf8(test::kExtraLabel.hint));
      QCOMPARE(label->font().pixelSize(), 13);
      QVERIFY(label->font().bold());
      QCOMPARE(label->palette().color(QPalette::WindowText), FromBgr(kDesignMaroon));
      QCOMPARE(label->Background(), FromBgr(kDesignYellow));
      QCOMPARE(label->alignment(), Qt::AlignCenter);
      QCOMPARE(label->geometry(), QRect(8, 4, 120, 18));
      window.resize(window.width() + 50, window.height() + 30);
      form.Relayout();
      QCOMPARE(label->geometry(), QRect(58, 4, 120, 18));
    }
  }

  // A bound callback that throws reaches the error sink, once, and the
  // next click still runs.
  void aBoundCallbacksErrorGoesToTheGuard() {
    int dropped = 0;
    ErrorSink sink([&dropped] { ++dropped; });
    QWidget window;
    DesignForm form(&window, HistoryWindowDesign());
    int clicks = 0;
    form.OnClick("btPrevMonth", [&clicks] {
      ++clicks;
      throw std::runtime_error("the month cannot be read");
    });
    auto* button = form.Get<QPushButton>("btPrevMonth");
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    QCOMPARE(dropped, 2);
  }
};

int main(int argc, char** argv) {
  MonitorApplication app(argc, argv);
  DesignFormTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "design_form_test.moc"
