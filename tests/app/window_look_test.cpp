// The main window as the operator sees and handles it, on the offscreen
// platform over a printer world written by the test: the grid's drawing, its
// reach, the status line, the date picker's text, the link.
#include <QDateEdit>
#include <QDesktopServices>
#include <QLineEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/colors.h"
#include "app/date_picker_format.h"
#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/text_label.h"
#include "design/window_design.h"
#include "orders/cell_rules.h"
#include "printer_world.h"
#include "window_test_base.h"

using namespace tovane::app;
using tovane::app::test::PrinterWorld;

// Counts what the window asks the desktop to open.
class UrlSink : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

class WindowLookTest : public tovane::app::test::WindowTestBase {
  Q_OBJECT

 private:

  static const tovane::WindowDesign& Design() { return tovane::MainWindowDesign(); }
  // The selected count's designed distance from the right edge: at its
  // designed place with its designed text.
  int DesignedCountRightMargin() const {
    const tovane::ControlDesign& count = tovane::DesignOf(Design(), "lbSelectedCount");
    return Design().client.width -
           (count.rect.x + mf_->lbSelectedCount->FittedSize(QString::fromLatin1(count.caption)).width());
  }
  // The status line as designed: each label's distance from the bottom
  // edge, inside the window, below the orders area, none over another, the
  // selected count at its designed distance from the right edge.
  void CheckStatusLine(const QString& what) {
    const QList<TextLabel*> line{mf_->lbTotalCount, mf_->URL, mf_->lbSelectedSort, mf_->lbSelectedCount};
    const int line_top = mf_->Panel1->geometry().bottom() + 1;
    for (TextLabel* w : line) {
      const QRect g = w->geometry();
      const QString label = what + " " + w->objectName();
      QVERIFY2(mf_->rect().contains(g), qPrintable(label));
      QVERIFY2(g.top() >= line_top, qPrintable(label));
      // The same distance from the bottom edge as designed.
      const int designed_y = tovane::DesignOf(Design(), w->objectName().toStdString()).rect.y;
      QVERIFY2(mf_->height() - (g.y() + g.height()) == Design().client.height - (designed_y + g.height()),
               qPrintable(label));
    }
    for (int i = 0; i < line.size(); ++i) {
      for (int j = i + 1; j < line.size(); ++j) {
        QVERIFY2(!line[i]->geometry().intersects(line[j]->geometry()),
                 qPrintable(what + " " + line[i]->objectName() + " / " + line[j]->objectName()));
      }
    }
    QCOMPARE(mf_->width() - 1 - mf_->lbSelectedCount->geometry().right(), DesignedCountRightMargin());
  }

 private slots:
  void init() {
    NewWorld();
    const QDate today = QDate::currentDate();
    world_->WriteOrder(today, 1, {"10x15"}, {{"beach.jpg", 3, 1}});
    world_->WriteOrder(today, 2, {"10x15", "13x18"}, {{"a.jpg", 2, 1}, {"b.jpg", 4, 2}});
    world_->WritePrintLog(today, {{1, 'F', "10x15", 3}, {2, 'M', "10x15", 2}});
  }
  void cleanup() { Finish(); }

  // The window is built from its design: every control of it exists under
  // its name, in its parent, with its hint, enabled as designed, in its
  // font's pixel size and weight; a fixed-size control that is not docked
  // and anchored left and top stands at its designed rectangle.
  void everyControlOfTheDesignIsThere() {
    StartAndBuild();
    for (const tovane::ControlDesign& d : tovane::MainWindowDesign().controls) {
      const QString name = QString::fromLatin1(d.name);
      auto* w = mf_->findChild<QWidget*>(name);
      QVERIFY2(w, qPrintable(name));
      const QString parent = QString::fromLatin1(d.parent);
      QCOMPARE(w->parentWidget()->objectName(), parent.isEmpty() ? QStringLiteral("MF") : parent);
      // A lamp's hint goes on with the folder it watches.
      if (d.kind == tovane::ControlKind::kLamp) {
        QVERIFY2(w->toolTip().startsWith(QString::fromLatin1(d.hint) + ": /"), qPrintable(w->toolTip()));
      } else if (name == "lbCurrentRemainLenght") {
        // The remaining length's tooltip is the roll's time at the present rate.
        QCOMPARE(w->toolTip(), QString("25 m, no rate measured yet"));
      } else {
        QCOMPARE(w->toolTip(), QString::fromLatin1(d.hint));
      }
      if (d.kind != tovane::ControlKind::kButton) QCOMPARE(w->isEnabled(), d.enabled);
      if (d.kind == tovane::ControlKind::kLabel || d.kind == tovane::ControlKind::kButton) {
        QVERIFY2(w->font().pixelSize() == d.font.pixels, qPrintable(name));
        QVERIFY2(w->font().bold() == d.font.bold, qPrintable(name));
      }
      const unsigned left_top = tovane::kAnchorLeft | tovane::kAnchorTop;
      if (d.dock == tovane::Dock::kNone && !d.auto_size && d.anchors == left_top) {
        QCOMPARE(w->geometry(), QRect(d.rect.x, d.rect.y, d.rect.width, d.rect.height));
      }
    }
  }

  // The splitter band is one green rectangle over columns 0 to 2: no grid
  // line crosses it.
  void splitterBandHasNoGridLines() {
    PrinterWorld::WriteBytes(world_->OrderFolder(QDate::currentDate(), 2) + "Break.txt",
                             "[Main]\r\nName=Evening\r\n");
    StartAndBuild();
    QCOMPARE(mf_->OrdersGrid()->Cell(0, 2), QString("*Evening"));
    QTableView* grid = mf_->sgOrders;
    grid->horizontalScrollBar()->setValue(0);
    const QImage shot = grid->viewport()->grab().toImage();
    const int y = grid->rowViewportPosition(1) + grid->rowHeight(1) / 2;  // the splitter row
    const QColor green = tovane::app::FromBgr(tovane::BackgroundOf(tovane::CellColours::kGreenWhite));
    QCOMPARE(shot.pixelColor(2, y), green);
    // A grid line would be a full column of line colour over the row; inside
    // the band the column is green but where the name's letters cross it.
    const auto green_in_column = [&](int x) {
      int n = 0;
      for (int yy = grid->rowViewportPosition(1); yy < grid->rowViewportPosition(1) + grid->rowHeight(1) - 1; ++yy) {
        n += shot.pixelColor(x, yy) == green;
      }
      return n;
    };
    for (int col = 0; col < 2; ++col) {
      const int line = grid->columnViewportPosition(col) + grid->columnWidth(col) - 1;
      QVERIFY2(green_in_column(line) >= grid->rowHeight(1) / 3, qPrintable(QString("column %1").arg(col)));
    }
    // An order row keeps its grid lines.
    const int order_y = grid->rowViewportPosition(2) + grid->rowHeight(2) / 2;
    const int line0 = grid->columnViewportPosition(0) + grid->columnWidth(0) - 1;
    QVERIFY(shot.pixelColor(line0, order_y) != shot.pixelColor(line0 - 3, order_y));
  }

  // The designed columns are wider than the grid: a scroll bar reaches the
  // last one.
  void overflowingColumnsGetAHorizontalScrollBar() {
    StartAndBuild();
    QTableView* grid = mf_->sgOrders;
    QScrollBar* bar = grid->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(grid->columnViewportPosition(4) >= grid->viewport()->width());  // hidden at first
    bar->setValue(bar->maximum());
    QVERIFY(grid->columnViewportPosition(4) + grid->columnWidth(4) <= grid->viewport()->width());
    // The totals grid fits and has none.
    QVERIFY(!mf_->sgTotals->horizontalScrollBar()->isVisible());
  }

  // Restarted with a stored size (every daily start): the status line's
  // labels sit on the status line inside the window, follow the right and
  // bottom edges, and none covers another; the selected count grows left from
  // its designed right edge and the sort beside it gives way.
  void statusLineAfterRestartWithStoredSizes() {
    const QSize sizes[] = {{300, 900}, {420, 600}, {Design().client.width, Design().client.height}};
    for (const QSize& size : sizes) {
      const QString name = QString("%1x%2").arg(size.width()).arg(size.height());
      world_->WriteConfig();
      QFile ini(world_->AppDir() + "Config.ini");
      QVERIFY(ini.open(QIODevice::Append));
      ini.write(QString("[Window]\r\nLeft=20\r\nTop=10\r\nWidth=%1\r\nHeight=%2\r\nSplitter=142\r\n")
                    .arg(size.width() + kFrameWidth)
                    .arg(size.height() + kFrameHeight)
                    .toLatin1());
      ini.close();
      StartAndBuild();
      // The stored size, cut to the screen where it is larger.
      const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
      QCOMPARE(mf_->size(), size.boundedTo(area.size() - QSize(kFrameWidth, kFrameHeight)));
      CheckStatusLine(name + " at start");
      if (QTest::currentTestFailed()) return;
      mf_->sgOrders->selectRow(1);  // order 2
      QCOMPARE(mf_->lbSelectedSort->text(), QString(" s2 "));
      CheckStatusLine(name + " order 2 selected");
      if (QTest::currentTestFailed()) return;
      mf_->sgOrders->selectAll();
      CheckStatusLine(name + " all selected");
      if (QTest::currentTestFailed()) return;
      // Longer numbers than the day has: the sort moves left of the count.
      mf_->lbSelectedCount->SetText(" 12345/12345 ");
      mf_->lbSelectedSort->SetText(" s9999 ");
      QVERIFY(mf_->lbSelectedSort->geometry().right() < mf_->lbSelectedCount->geometry().left());
      QCOMPARE(size.width() - 1 - mf_->lbSelectedCount->geometry().right(), DesignedCountRightMargin());
      mf_.reset();
    }
  }

  // The picker shows the locale's short date with four year digits, and the
  // widest such date fits its text area; the designed fonts are there.
  void datePickerShowsTheWholeYear() {
    struct Case {
      const char* locale;
      const char* format;
      const char* shown;
    } const cases[] = {
        {"C", "yyyy-MM-dd", "2024-12-28"},     {"en_US", "M/d/yyyy", "12/28/2024"},
        {"de_DE", "dd.MM.yyyy", "28.12.2024"}, {"en_GB", "dd/MM/yyyy", "28/12/2024"},
        {"hu_HU", "yyyy.MM.dd", "2024.12.28"}, {"ko_KR", "yyyy.M.d", "2024.12.28"},
    };
    Start();
    QDateEdit* picker = mf_->dtOrders;
    QVERIFY(picker->displayFormat().contains("yyyy"));
    auto* text = picker->findChild<QLineEdit*>();
    QVERIFY(text);
    const QMargins margins = text->textMargins();
    // QLineEdit keeps two pixels of its own on each side of the text.
    const int room = text->width() - 4 - margins.left() - margins.right();
    const QSignalBlocker quiet(picker);  // not a pick
    picker->setDate(QDate(2024, 12, 28));
    for (const Case& c : cases) {
      const QString format = PickerDateFormat(QLocale(QString::fromLatin1(c.locale)));
      QCOMPARE(format, QString::fromLatin1(c.format));
      picker->setDisplayFormat(format);
      QCOMPARE(picker->text(), QString::fromLatin1(c.shown));
      QVERIFY2(picker->fontMetrics().horizontalAdvance(picker->text()) <= room,
               qPrintable(QString("%1: %2 px in %3").arg(c.shown).arg(picker->fontMetrics().horizontalAdvance(picker->text())).arg(room)));
    }
    QCOMPARE(picker->width(), tovane::DesignOf(Design(), "dtOrders").rect.width);
    QCOMPARE(QFontInfo(picker->font()).family(), QString("Liberation Sans"));
    if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
      QCOMPARE(QFontInfo(mf_->sgOrders->font()).family(), QString("Tahoma"));
    }
  }

  // The link opens on a left click released over it, and on nothing else.
  void linkOpensOnALeftClickOnly() {
    UrlSink sink;
    QDesktopServices::setUrlHandler("https", &sink, "Open");
    Start();
    QWidget* link = mf_->URL;
    const QPoint inside = link->rect().center();
    QTest::mouseClick(link, Qt::RightButton, {}, inside);
    QTest::mouseClick(link, Qt::MiddleButton, {}, inside);
    QCOMPARE(sink.opened.size(), 0);
    // Pressed on the link, dragged off it, released elsewhere.
    QTest::mousePress(link, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 20, inside.y()));
    QCOMPARE(sink.opened.size(), 0);
    QTest::mouseClick(link, Qt::LeftButton, {}, inside);
    QCOMPARE(sink.opened.size(), 1);
    QCOMPARE(sink.opened.at(0), QUrl(QString::fromLatin1(TMF::kPublisherUrl)));
    QDesktopServices::unsetUrlHandler("https");
  }
};

int main(int argc, char** argv) {
  MonitorApplication app(argc, argv);
  WindowLookTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_look_test.moc"
