#pragma once
// TStorageInfoForm: one order's storage folder at a glance: its sort number,
// the folder's creation time and one tile per print image. Each double click
// on the orders table opens a new, independent window; it shows the folder as
// it was when opened and is destroyed when closed.
//
// Tiles are added one by one with pending events handled in between, so the
// window repaints and everything else stays usable while a large order lists.
// A close during the listing stops it at the next tile; the window is
// destroyed only after its listing has stopped.
#include <QWidget>
#include <memory>
#include <string>

#include "orders/order_folder.h"
#include "orders/orders_context.h"

class QLabel;
class QScrollArea;

namespace tovane::app {

class FlowPanelWidget;

class TStorageInfoForm : public QWidget {
  Q_OBJECT

 public:
  explicit TStorageInfoForm(QWidget* parent = nullptr);
  ~TStorageInfoForm() override;

  // Stores the sort, builds the folder path from the day's context and shows
  // the folder's creation time.
  void SetSort(int sort, const OrdersContext& ctx);
  int Sort() const { return FSort; }
  const std::string& Dir() const { return FDir; }

  // Reads the order folder and lists its images.
  void AfterCreate();
  // Builds one tile from the thumbnail file `FN` (a stored path, UTF-8) and
  // its two texts, and adds it. Throws when the thumbnail is missing or not a
  // bitmap; no tile is added then.
  void CreateTHM(const std::string& FN, const QString& TitleTop, const QString& TitleBottom);

  QLabel* lbSort = nullptr;
  QLabel* lbTime = nullptr;
  QScrollArea* SB = nullptr;
  FlowPanelWidget* FP = nullptr;

  bool Listing() const { return listing_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void List();
  void FitPanel();  // the panel's width to the scroll box, its height to the last tile

  int FSort = 0;
  std::string FDir;
  std::unique_ptr<TOrder> FOrder;
  bool listing_ = false;
  bool stop_listing_ = false;
  bool destroy_after_listing_ = false;
};

// The text of a folder creation time as the window shows it: the system's
// short date and long time formats, the time left out at exactly midnight.
QString FormatDirDateTime(double date_time);

}  // namespace tovane::app
