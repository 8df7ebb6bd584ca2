/*
 * Paints the orders grid cell by cell from the current table and keeps the splitter rows' spans.
 * Painting and spanning both fetch the table through table_() at the time of use, so neither holds
 * on to an old one. Each cell goes from paint through PaintCell, which asks for the rule, to Draw,
 * which puts it on screen. Attach comes after the view has its model, whose resets it follows.
 */
#include "app/orders_delegate.h"

#include <QPainter>
#include <QTableView>

#include "app/colors.h"
#include "app/run_guarded.h"
#include "orders/cell_rules.h"

namespace tovane::app {

OrdersDelegate::OrdersDelegate(TableSource table, std::function<void()> after_cell, QObject* parent)
    : QStyledItemDelegate(parent),
      table_(std::move(table)),
      after_cell_(std::move(after_cell)) {}

void OrdersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  painter->save();
  // The guard sits inside save and restore, so a cell that throws halfway still leaves the painter
  // as it was for the next one.
  RunGuarded([&] { PaintCell(painter, option, index); });
  painter->restore();
}

void OrdersDelegate::Attach(QTableView* view) {
  view->setItemDelegate(this);
  SpanSplitterBands(view);
  connect(view->model(), &QAbstractItemModel::modelReset, this, [this, view] { SpanSplitterBands(view); });
}

void OrdersDelegate::SpanSplitterBands(QTableView* view) const {
  // Spans of the previous table would otherwise stay on rows that are no longer splitters.
  view->clearSpans();
  const OrdersTable& table = table_();
  for (int row = 1; row < table.RowCount(); ++row) {
    // Table row 5 is view row 4, because the view does not count the header.
    if (IsSplitterRow(table, row)) view->setSpan(row - 1, 0, 1, 3);
  }
}

void OrdersDelegate::PaintCell(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const OrdersTable& table = table_();
  const int col = index.column();
  const int row = index.row() + 1;  // grid rows count the header as row 0
  if (row >= table.RowCount()) return;
  const auto* view = qobject_cast<const QTableView*>(option.widget);

  // A spanned cell is painted as its last column's rule says (the band is
  // column 2's), over the whole span.
  const int span = view ? view->columnSpan(index.row(), col) : 1;
  const CellPaint cell = OrdersCellRule(table, col + span - 1, row);
  if (cell.paint) {
    QRect r = option.rect;
    // An unspanned cell may still have to cover the columns to its left.
    if (cell.widen_to_column0 && view && span == 1) r.setLeft(view->columnViewportPosition(0));
    Draw(painter, option, cell, r, r);
  }
  // Runs for cells that paint nothing too.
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
  // A cell with colours of its own keeps them even when selected.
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
  // drawText wants the baseline: top 20, offset 3 and ascent 12 give 35.
  painter->drawText(QPoint(r.left() + at.x, r.top() + at.y + metrics.ascent()), text);
}

}  // namespace tovane::app
