#pragma once
// The orders grid's cell painter. What each cell shows (text, colours, bold,
// alignment, the splitter band over columns 0 to 2 and the group sums) is the
// core's OrdersCellRule; this class only measures and draws it, and after
// each cell runs the window's selection check, which is how selection moves
// reach the labels and totals.
//
// A splitter row's band is one cell of the view spanning columns 0 to 2, so
// the view draws no grid line through the band or its name; Attach keeps the
// spans in step with the table.
#include <QStyledItemDelegate>
#include <functional>

class QTableView;

#include "orders/cell_rules.h"
#include "orders/orders_table.h"

namespace tovane::app {

class OrdersDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using TableSource = std::function<const OrdersTable&()>;
  // A cell's error is dropped the view's way (RunGuarded).
  OrdersDelegate(TableSource table, std::function<void()> after_cell, QObject* parent = nullptr);

  // Becomes `view`'s delegate and spans every splitter row's columns 0 to 2,
  // again after each reset of the view's model.
  void Attach(QTableView* view);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  void SpanSplitterBands(QTableView* view) const;
  void PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  void Draw(QPainter* painter, const QStyleOptionViewItem& option, const CellPaint& cell, const QRect& r,
            const QRect& clip) const;

  TableSource table_;
  std::function<void()> after_cell_;
};

}  // namespace tovane::app
