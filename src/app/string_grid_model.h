#pragma once
// A read-only Qt model over a string grid as the core keeps it: rows of N
// texts, row 0 the header. The view shows row 0 as its horizontal header and
// rows 1.. as its rows, so view row i is grid row i + 1. The model never
// changes the texts; the window replaces the whole grid after each rebuild.
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <string>
#include <vector>

namespace tovane::app {

// `Table` is a plain struct whose `rows` is a std::vector of
// std::array<std::string, N>.
template <class Table, size_t N>
class StringGridModel : public QAbstractTableModel {
 public:
  using Row = std::array<std::string, N>;

  explicit StringGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  const Table& GetTable() const { return table_; }

  // Replaces the grid. Rows below the header are reset as one change, which
  // is what a string grid does when its row count and texts are rewritten.
  void SetTable(Table table) {
    beginResetModel();
    table_ = std::move(table);
    endResetModel();
  }
  void SetRows(std::vector<Row> rows) {
    Table t;
    t.rows = std::move(rows);
    SetTable(std::move(t));
  }

  // The text of grid cell (col, row), row 0 the header; empty outside.
  QString Cell(int col, int row) const {
    if (row < 0 || row >= static_cast<int>(table_.rows.size()) || col < 0 || col >= static_cast<int>(N)) return {};
    return QString::fromStdString(table_.rows[static_cast<size_t>(row)][static_cast<size_t>(col)]);
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    if (parent.isValid() || table_.rows.empty()) return 0;
    return static_cast<int>(table_.rows.size()) - 1;
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(N); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || role != Qt::DisplayRole) return {};
    return Cell(index.column(), index.row() + 1);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return Cell(section, 0);
    return QAbstractTableModel::headerData(section, orientation, role);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }

 private:
  Table table_;
};

}  // namespace tovane::app
