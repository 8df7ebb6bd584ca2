// The main window as the operator sees and handles it, on the offscreen
// platform over a printer world written by the test: the grid's drawing, its
// reach, the status line, the date picker's text, the link.
#include <QDesktopServices>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "app/colors.h"
#include "app/main_window.h"
#include "app/monitor_application.h"
#include "app/text_label.h"
#include "orders/cell_rules.h"
#include "printer_world.h"

using namespace tovane::app;
using tovane::app::test::PrinterWorld;

namespace {

constexpr int kWatcherTimeoutMs = 8000;

}  // namespace

// Counts what the window asks the desktop to open.
class UrlSink : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.append(url); }
};

class WindowLookTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<PrinterWorld> world_;
  std::unique_ptr<TMF> mf_;
  QString old_cwd_;

  void Start() {
    old_cwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(world_->AppDir()));
    mf_ = std::make_unique<TMF>();
    mf_->show();
    QVERIFY(QTest::qWaitForWindowExposed(mf_.get()));
  }
  // Watchers up, lamps green, the table built.
  void StartAndBuild() {
    Start();
    mf_->tmUpdateTimer();
    QTRY_VERIFY_WITH_TIMEOUT(mf_->TestOnline(), kWatcherTimeoutMs);
    mf_->tmUpdateTimer();
  }

 private slots:
  void init() {
    world_ = std::make_unique<PrinterWorld>();
    world_->WriteConfig();
    world_->WriteStatus();
    const QDate today = QDate::currentDate();
    world_->WriteOrder(today, 1, {"10x15"}, {{"beach.jpg", 3, 1}});
    world_->WriteOrder(today, 2, {"10x15", "13x18"}, {{"a.jpg", 2, 1}, {"b.jpg", 4, 2}});
    world_->WritePrintLog(today, {{1, 'F', "10x15", 3}, {2, 'M', "10x15", 2}});
  }
  void cleanup() {
    mf_.reset();
    QDir::setCurrent(old_cwd_);
    world_.reset();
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
