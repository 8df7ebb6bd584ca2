#pragma once
// TStorageInfoForm: one order's storage folder at a glance: its sort number,
// the folder's creation time and one tile per print image. Each double click
// on the orders table opens a new, independent window; it shows the folder as
// it was when opened and is destroyed when closed.
//
// The folder is read by a StorageInfoLoader on a thread of its own, and the
// window adds what the loader posts: the UI thread never waits for a listing
// or a thumbnail, however slow the share. Closing the window (or the program
// quitting) cancels the listing; nothing of it arrives afterwards.
#include <QScrollArea>
#include <QWidget>
#include <memory>
#include <string>

#include "app/design_form.h"
#include "app/flow_panel_widget.h"
#include "app/text_label.h"
#include "controller/storage_info_loader.h"
#include "design/window_placement.h"
#include "orders/orders_context.h"

class QLocale;

namespace tovane::app {

class QtPoster;

class TStorageInfoForm : public QWidget {
  Q_OBJECT

  DesignForm form_{this, StorageInfoWindowDesign()};

 public:
  // Opens on order `sort` of the day `ctx` names (both taken now) and starts
  // listing it. The window deletes itself when closed.
  TStorageInfoForm(const OrdersContext& ctx, int sort, QWidget* parent = nullptr);
  ~TStorageInfoForm() override;

  int Sort() const { return FSort; }
  const std::string& Dir() const { return FDir; }
  // The listing has not ended yet.
  bool Listing() const;

  // Places the window beside `owner` on the screen that holds it, wholly on
  // that screen's available area, stepped past the storage windows open at
  // that place (see PlaceStorageWindow).
  void PlaceBeside(const QWidget* owner);

  // How far each new window steps right and down past an open one.
  static constexpr int kCascadeStep = tovane::kCascadeStep;

  TextLabel* const lbSort = form_.Get<TextLabel>("lbSort");
  TextLabel* const lbTime = form_.Get<TextLabel>("lbTime");
  QScrollArea* const SB = form_.Get<QScrollArea>("SB");
  // The box's panel of tiles.
  FlowPanelWidget* const FP = qobject_cast<FlowPanelWidget*>(SB->widget());

 signals:
  // The listing ended: `ended_early` when a thumbnail could not be shown (the
  // main window drops that error as it drops every handler's error).
  void ListingEnded(bool ended_early);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowHeader(const StorageInfoHeader& header);
  void AddTile(StorageInfoTile&& tile);
  void FitPanel();  // the panel's width to the scroll box, its height to the last tile

  int FSort = 0;
  std::string FDir;
  // Declared before the loader, so that the loader (whose posts it receives)
  // is destroyed first.
  std::unique_ptr<QtPoster> poster_;
  std::unique_ptr<StorageInfoLoader> loader_;
};

// The text of a folder creation time as the window shows it: the locale's
// short date and long time formats without any time-zone name, the time left
// out at exactly midnight.
QString FormatDirDateTime(double date_time, const QLocale& locale);
QString FormatDirDateTime(double date_time);

}  // namespace tovane::app
