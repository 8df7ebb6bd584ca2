// The storage info window on its own, on the offscreen platform, over order
// folders written by the test: where it opens, what its texts say, and that a
// listing runs beside the UI thread.
#include "app/storage_info_window.h"

#include <sys/stat.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include "app/flow_panel_widget.h"
#include "app/monitor_application.h"
#include "app/thumbnail_tile_widget.h"
#include "printer_world.h"
#include "storage_viewer/date_time.h"

using namespace tovane::app;
using tovane::app::test::OrderImage;
using tovane::app::test::PrinterWorld;

class StorageInfoWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<PrinterWorld> world_;
  QDate day_{2024, 12, 15};

  tovane::OrdersContext Context() const {
    tovane::OrdersContext ctx;
    ctx.StoragePath = world_->StorageDir().toStdString();
    ctx.StorageDirPrefix = "01";
    ctx.DateText = day_.toString("yyyyMMdd").toStdString();
    return ctx;
  }
  // Opens the window of `sort` and waits for its listing to end.
  std::unique_ptr<TStorageInfoForm> Open(int sort) {
    auto form = std::make_unique<TStorageInfoForm>(Context(), sort);
    form->setAttribute(Qt::WA_DeleteOnClose, false);  // the test owns it
    form->show();
    if (!QTest::qWaitFor([&] { return !form->Listing(); }, 20000)) return nullptr;
    return form;
  }

 private slots:
  void init() { world_ = std::make_unique<PrinterWorld>(); }
  void cleanup() { world_.reset(); }

  // Long names no longer run into each other: each is cut in the middle to
  // its tile's width, the full name is the tooltip; a short name stays whole.
  void longNamesAreElidedToTheTile() {
    world_->WriteOrder(day_, 4, {"10x15 Hochglanz Premium"},
                       {{"IMG_20241215_183012_439.jpg", 12, 1}, {"Hochzeit Mueller Gruppenbild.jpg", 1, 1},
                        {"a.jpg", 2, 1}});
    auto form = Open(4);
    QVERIFY(form);
    QCOMPARE(form->FP->ChildCount(), 3);
    const QList<TTMB*> tiles = form->FP->findChildren<TTMB*>(QString(), Qt::FindDirectChildrenOnly);
    const QStringList names{"IMG_20241215_183012_439.jpg", "Hochzeit Mueller Gruppenbild.jpg", "a.jpg"};
    for (int i = 0; i < 3; ++i) {
      QLabel* bottom = tiles[i]->LabelBottom;
      QCOMPARE(bottom->toolTip(), names[i]);
      QVERIFY2(bottom->fontMetrics().horizontalAdvance(bottom->text()) <= bottom->contentsRect().width(),
               qPrintable(bottom->text()));
      QLabel* top = tiles[i]->LabelTop;
      QVERIFY2(top->fontMetrics().horizontalAdvance(top->text()) <= top->contentsRect().width(),
               qPrintable(top->text()));
    }
    QVERIFY(tiles[0]->LabelBottom->text().endsWith(".jpg"));
    QVERIFY(tiles[0]->LabelBottom->text().contains(QChar(0x2026)));
    QCOMPARE(tiles[2]->LabelBottom->text(), QString("a.jpg"));
    QCOMPARE(tiles[0]->LabelTop->toolTip(), QString("[12] 10x15 Hochglanz Premium"));
  }

  // Tiles of 96 x 96 in rows with no gaps, each caption wholly painted (the
  // 6 pt text's ink, which reaches above the font's ascent in Tahoma, is not
  // cut at the top) and kept apart from every neighbour's caption by the
  // tiles' edges, so a file name never runs into the copies below it.
  void tileCaptionsAreWholeAndApart() {
    world_->WriteOrder(day_, 9, {"10x15 Hochglanz Premium", "A4"},
                       {{"IMG_20241215_183012_439.jpg", 12, 1},
                        {"Hochzeit Mueller Gruppenbild.jpg", 1, 2},
                        {"jQ[]_gypÅ.jpg", 3, 1},
                        {"a.jpg", 2, 2},
                        {"WWWWWWWWWWWWWWWWWWWW.jpg", 7, 1}});
    auto form = Open(9);
    QVERIFY(form);
    form->resize(2 * TTMB::kSize + 40, form->height());  // two tiles a row
    QApplication::processEvents();
    const QList<TTMB*> tiles = form->FP->findChildren<TTMB*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(tiles.size(), 5);
    QList<QPair<QRect, QString>> captions;  // in the panel's coordinates
    for (TTMB* tile : tiles) {
      QCOMPARE(tile->size(), QSize(TTMB::kSize, TTMB::kSize));
      for (QLabel* label : {tile->LabelTop, tile->LabelBottom}) {
        const QString what = label->objectName() + " " + label->toolTip();
        QVERIFY2(tile->contentsRect().contains(label->geometry()), qPrintable(what));
        // The label as painted, against a label of the same text with 20
        // more blank pixels above and below its contents (the text then lies
        // 20 lower, on the same pixel grid): every row of ink is there.
        const QImage shown = label->grab().toImage();
        QLabel roomy(label->text());
        roomy.setFont(label->font());
        roomy.setAlignment(label->alignment());
        roomy.setContentsMargins(label->contentsMargins() + QMargins(0, 20, 0, 20));
        roomy.setPalette(label->palette());
        roomy.setAutoFillBackground(true);
        roomy.setFixedSize(label->width(), label->height() + 40);
        const QImage free = roomy.grab().toImage();
        // Rows with any pixel visibly darker than the background (the
        // corner's colour); faint edges of the glyphs count.
        const auto ink_rows = [](const QImage& image) {
          const int background = qGray(image.pixel(0, 0));
          int rows = 0;
          for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 0; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < background - 40;
            rows += ink ? 1 : 0;
          }
          return rows;
        };
        QVERIFY2(ink_rows(free) > 0, qPrintable(what));
        QVERIFY2(
            ink_rows(shown) == ink_rows(free),
            qPrintable(what +
                       QString(": %1 rows of ink shown, %2 drawn").arg(ink_rows(shown)).arg(ink_rows(free))));
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                 qPrintable(what));
        captions.append({QRect(tile->mapTo(form->FP, label->geometry().topLeft()), label->size()), what});
      }
    }
    // Neighbouring tiles touch; their captions do not.
    for (int i = 0; i < tiles.size(); ++i) {
      for (int j = i + 1; j < tiles.size(); ++j)
        QVERIFY(!tiles[i]->geometry().intersects(tiles[j]->geometry()));
    }
    QCOMPARE(tiles[1]->x(), tiles[0]->x() + TTMB::kSize);
    QCOMPARE(tiles[2]->y(), tiles[0]->y() + TTMB::kSize);
    constexpr int kApart = 4;
    for (int i = 0; i < captions.size(); ++i) {
      for (int j = i + 1; j < captions.size(); ++j) {
        const QRect grown = captions[i].first.adjusted(-kApart + 1, -kApart + 1, kApart - 1, kApart - 1);
        QVERIFY2(!grown.intersects(captions[j].first) || i / 2 == j / 2,
                 qPrintable(captions[i].second + " / " + captions[j].second));
      }
    }
  }

  // The creation time in the locale's short date and long time, no zone.
  void createdShowsNoTimeZone() {
    const double at = tovane::CalendarToDateTime({2024, 7, 15, 14, 3, 4, 0});
    const double midnight = tovane::CalendarToDateTime({2024, 7, 15, 0, 0, 0, 0});
    struct Case {
      const char* locale;
      QString at;
      QString midnight;
    } const cases[] = {
        {"de_DE", "15.07.24 14:03:04", "15.07.24"},
        {"en_US", "7/15/24 2:03:04 PM", "7/15/24"},
        {"en_GB", "15/07/2024 14:03:04", "15/07/2024"},
    };
    for (const Case& c : cases) {
      const QLocale locale(QString::fromLatin1(c.locale));
      QCOMPARE(FormatDirDateTime(at, locale), c.at);
      QCOMPARE(FormatDirDateTime(midnight, locale), c.midnight);
    }
    // The window shows it so too: nothing after the seconds.
    world_->WriteOrder(day_, 5, {"A4"}, {{"x.jpg", 1, 1}});
    auto form = Open(5);
    QVERIFY(form);
    const QString shown = form->lbTime->text();
    const QLocale system = QLocale::system();
    QVERIFY2(!shown.contains("UTC") && !shown.contains("GMT"), qPrintable(shown));
    QVERIFY2(QDateTime::fromString(shown, system.dateFormat(QLocale::ShortFormat) + " " +
                                              system.timeFormat(QLocale::LongFormat).remove('t').simplified())
                     .isValid(),
             qPrintable(shown));
  }

  // Opened beside the main window where there is room, wholly on its screen
  // (the offscreen platform's screen).
  void opensBesideTheOwnerWhollyOnItsScreen() {
    world_->WriteOrder(day_, 6, {"A4"}, {{"x.jpg", 1, 1}});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
      const char* name;
      QPoint owner_at;
      bool right_of_owner;
    } const cases[] = {
        {"main window at the top-left corner", {0, 0}, true},
        {"main window at the right edge", {area.right() - 204, 40}, false},
        {"main window in the middle", {300, 30}, true},
    };
    for (const Case& c : cases) {
      QWidget owner;
      owner.resize(204, 500);
      owner.move(c.owner_at);
      owner.show();
      QVERIFY(QTest::qWaitForWindowExposed(&owner));
      TStorageInfoForm form(Context(), 6);
      form.setAttribute(Qt::WA_DeleteOnClose, false);
      form.PlaceBeside(&owner);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      const QRect placed = form.frameGeometry();
      QVERIFY2(area.contains(placed), c.name);
      QVERIFY2(!placed.intersects(owner.frameGeometry()), c.name);
      QCOMPARE(placed.left() >= owner.frameGeometry().right(), c.right_of_owner);
      QCOMPARE(form.height() + 39, qMin(661, area.height()));  // cut to the screen's height
      QVERIFY(QTest::qWaitFor([&] { return !form.Listing(); }, 20000));
    }
  }

  // Windows opened one after another beside the main window: each new one
  // steps right and down past the open ones, and all stay wholly on the
  // screen, also when the steps reach its edge.
  void newWindowsCascadeWhollyOnTheScreen() {
    world_->WriteOrder(day_, 6, {"A4"}, {{"x.jpg", 1, 1}});
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.resize(204, 500);
    owner.move(area.topLeft());
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    std::vector<std::unique_ptr<TStorageInfoForm>> forms;
    const auto open_one = [&] {
      forms.push_back(std::make_unique<TStorageInfoForm>(Context(), 6));
      TStorageInfoForm* form = forms.back().get();
      const QString what = QString("window %1").arg(forms.size());
      form->setAttribute(Qt::WA_DeleteOnClose, false);
      form->PlaceBeside(&owner);
      form->show();
      QVERIFY(QTest::qWaitForWindowExposed(form));
      const QRect placed = form->frameGeometry();
      QVERIFY2(area.contains(placed), qPrintable(what));
      for (const auto& other : forms) {
        QVERIFY2(other.get() == form || !other->isVisible() ||
                     other->frameGeometry().topLeft() != placed.topLeft(),
                 qPrintable(what));
      }
    };
    for (int i = 0; i < 3; ++i) open_one();
    const QPoint second = forms[1]->frameGeometry().topLeft();
    QCOMPARE(second.x(), forms[0]->frameGeometry().left() + TStorageInfoForm::kCascadeStep);
    // A window closed frees its place for the next one.
    forms[1]->close();
    QVERIFY(!forms[1]->Listing());  // a closed window lists no more, done or not
    open_one();
    QCOMPARE(forms.back()->frameGeometry().topLeft(), second);
    // Past the screen's right edge.
    while (static_cast<int>(forms.size()) < area.width() / TStorageInfoForm::kCascadeStep + 2) open_one();
    for (const auto& form : forms) QVERIFY(QTest::qWaitFor([&] { return !form->Listing(); }, 20000));
  }

  // A named pipe where a thumbnail should be ends the listing like a bad
  // thumbnail; the window never waits for it.
  void aPipeForAThumbnailEndsTheListing() {
    world_->WriteOrder(day_, 7, {"A4"}, {{"ok.jpg", 1, 1}, {"pipe.jpg", 1, 1, 0, 0}, {"after.jpg", 1, 1}});
    const QString pipe = world_->OrderFolder(day_, 7) + "IMG002Thm.bmp";
    QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    auto form = std::make_unique<TStorageInfoForm>(Context(), 7);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy ended(form.get(), &TStorageInfoForm::ListingEnded);
    form->show();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    QCOMPARE(form->FP->ChildCount(), 1);
  }

  // Closing while the listing runs: the window goes at once and nothing of
  // the listing arrives afterwards.
  void closingDuringTheListingDestroysTheWindow() {
    std::vector<OrderImage> many(80, OrderImage{"m.jpg", 1, 1, 600, 400});
    world_->WriteOrder(day_, 8, {"A4"}, many);
    auto* form = new TStorageInfoForm(Context(), 8);
    QPointer<TStorageInfoForm> watch(form);
    form->show();
    QTRY_VERIFY(form->FP->ChildCount() > 0);
    form->close();
    QTRY_VERIFY(watch.isNull());
    QTest::qWait(300);  // posts still in the queue are dropped with the window
  }
};

int main(int argc, char** argv) {
  MonitorApplication app(argc, argv);
  StorageInfoWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "storage_info_window_test.moc"
