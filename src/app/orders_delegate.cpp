#include "app/orders_delegate.h"

#include <QPainter>
#include <QTableView>

#include "app/colors.h"
#include "orders/cell_rules.h"

namespace tovane::app {

OrdersDelegate::OrdersDelegate(TableSource table, std::function<void()> after_cell, std::function<void()> on_error,
                               QObject* parent)
    : QStyledItemDelegate(parent),
      table_(std::move(table)),
      after_cell_(std::move(after_cell)),
      on_error_(std::move(on_error)) {}

void OrdersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  try {
    PaintCell(painter, option, index);
  } catch (...) {
    on_error_();
  }
  painter->restore();
}

void OrdersDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const OrdersTable& table = table_();
  const int col = index.column();
  const int row = index.row() + 1;  // grid rows count the header as row 0
  if (row >= table.RowCount()) return;
  const auto* view = qobject_cast<const QTableView*>(option.widget);

  const CellPaint cell = OrdersCellRule(table, col, row);
  if (cell.paint) {
    QRect r = option.rect;
    if (cell.widen_to_column0 && view) r.setLeft(view->columnViewportPosition(0));
    Draw(painter, option, cell, r, r);
  } else if (view && col <= 1 && IsSplitterRow(table, row)) {
    // Columns 0 and 1 of a splitter row are covered by column 2's band. The
    // band is drawn here too, clipped to this cell, so that a repaint of these
    // cells alone looks the same as a repaint of the whole row.
    const CellPaint band = OrdersCellRule(table, 2, row);
    if (band.paint) {
      QRect r = option.rect;
      r.setLeft(view->columnViewportPosition(0));
      r.setRight(option.rect.right() - view->columnViewportPosition(col) - view->columnWidth(col) +
                 view->columnViewportPosition(2) + view->columnWidth(2));
      Draw(painter, option, band, r, option.rect);
    }
  }
  if (cell.run_selection_check) after_cell_();
}

void OrdersDelegate::Draw(QPainter* painter, const QStyleOptionViewItem& option, const CellPaint& cell,
                          const QRect& r, const QRect& clip) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  QColor background = selected ? option.palette.color(group, QPalette::Highlight)
                               : option.palette.color(group, QPalette::Base);
  QColor text_colour = selected ? option.palette.color(group, QPalette::HighlightedText)
                                : option.palette.color(group, QPalette::Text);
  if (cell.colours != CellColours::kGrid) {
    background = FromBgr(BackgroundOf(cell.colours));
    text_colour = FromBgr(TextColourOf(cell.colours));
  }
  QFont font = option.font;
  font.setBold(cell.bold);
  const QFontMetrics metrics(font);
  const QString text = QString::fromStdString(cell.text);
  const TextOffset at = CellTextOffset(r.width(), r.height(), metrics.horizontalAdvance(text), metrics.height(),
                                       cell.align);
  painter->setClipRect(clip);
  painter->fillRect(r, background);
  painter->setFont(font);
  painter->setPen(text_colour);
  painter->drawText(QPoint(r.left() + at.x, r.top() + at.y + metrics.ascent()), text);
}

}  // namespace tovane::app
