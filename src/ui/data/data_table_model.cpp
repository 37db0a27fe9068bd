// The data panel's table model.
#include "ui/data/data_table_model.h"

#include "data/cell_edit.h"
#include "data/master_detail.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace kestrel::ui {

namespace {

// Colours for linked text, for the preview row background and for the header background of mapped
// columns.
const QColor kLinkedColor(0x1d, 0x4e, 0xd8);
const QColor kPreviewBackground(0xdb, 0xea, 0xfe);
const QColor kMappedHeaderBackground(0xdc, 0xfc, 0xe7);

}  // namespace

DataTableModel::DataTableModel(document::DocumentStore& store, const text::Messages& messages,
                               QObject* parent)
    : QAbstractTableModel(parent), store_(store), messages_(messages) {
  // The table is filled at construction, so a source that is already attached shows at once.
  reload();
}

void DataTableModel::reload() {
  QStringList columns;
  QList<data::DataRow> rows;
  if (const auto& source = store_.dataset()) {
    columns = source->columns;
    // At most kShownRows merged rows are built: 500 source rows give 200 table rows.
    const qsizetype shown = std::min<qsizetype>(source->rows.size(), kShownRows);
    rows.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i) rows.append(data::mergedRow(*source, i));
  }
  // Same columns and same row count keep the table's shape. In that case cells are updated in
  // place instead of resetting the model, which would close an open editor.
  if (columns == columns_ && rows.size() == rows_.size()) {
    QList<QModelIndex> changed;
    // Changed cells are collected before rows_ is replaced. Column c maps to model column c+1
    // because column 0 is "#".
    for (int r = 0; r < rows.size(); ++r)
      for (int c = 0; c < columns_.size(); ++c)
        if (rows[r].value(columns_[c]) != rows_[r].value(columns_[c]))
          changed.append(index(r, c + 1));
    rows_ = std::move(rows);
    // One broad dataChanged repaints every data cell. The single-cell signals below then reach any
    // open editor.
    if (!rows_.isEmpty()) emit dataChanged(index(0, 1), index(rowCount() - 1, columnCount() - 1));
    // Views refresh an open cell editor only for a single-cell change. A cell changed elsewhere
    // (undo, a linked cell of the same model) must replace what is being typed into it, or
    // leaving the editor would write the stale text back.
    for (const QModelIndex& cell : changed) emit dataChanged(cell, cell);
    return;
  }
  // A different shape needs a full reset; the view's selection and open editor are lost.
  beginResetModel();
  columns_ = std::move(columns);
  rows_ = std::move(rows);
  endResetModel();
}

void DataTableModel::setHeaders(const QList<data::ColumnHeader>& headers) {
  // An equal header list changes nothing and sends no signal.
  if (headers == headers_) return;
  headers_ = headers;
  // With only the "#" column there are no data headers to repaint.
  if (columnCount() > 1) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DataTableModel::setPreviewRow(int row) {
  if (row == previewRow_) return;
  const int old = previewRow_;
  previewRow_ = row;
  // Only the old and the new preview row are repainted. Rows outside the table are skipped, such
  // as the initial -1 or row 250 when 200 are shown.
  for (int r : {old, row})
    if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
  // One more column than the source, for the "#" row number.
  return parent.isValid() ? 0 : static_cast<int>(columns_.size()) + 1;
}

const data::ColumnHeader* DataTableModel::header(int section) const {
  // Section 0 is "#" and has no header, and so does any section past the last column. Headers are
  // matched by column name, and the first match wins.
  if (section < 1 || section > columns_.size()) return nullptr;
  for (const auto& h : headers_)
    if (h.name == columns_[section - 1]) return &h;
  return nullptr;
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const int column = index.column();
  const auto* head = header(column);
  const bool linked = head && head->linked;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // Row numbers count from 1: table row 0 shows 1.
      if (column == 0) return index.row() + 1;
      return rows_[index.row()].value(columns_[column - 1]);
    case Qt::ToolTipRole:
      if (column == 0) return {};
      return linked ? messages_(u"dp.tipLinkedColumn")
                    : rows_[index.row()].value(columns_[column - 1]);
    case Qt::BackgroundRole:
      // The highlight covers the whole preview row, "#" cell included.
      if (index.row() == previewRow_) return QBrush(kPreviewBackground);
      return {};
    case Qt::ForegroundRole:
      if (linked) return QBrush(kLinkedColor);
      if (column == 0) return QBrush(QColor(0x6b, 0x72, 0x80));
      return {};
    case Qt::TextAlignmentRole:
      if (column == 0) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case LinkedRole:
      return linked;
    default:
      return {};
  }
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // The "#" column is read-only, and only edit-role writes are taken.
  if (role != Qt::EditRole || !index.isValid() || index.column() == 0) return false;
  const auto& source = store_.dataset();
  // A row beyond the source is refused. Table row indexes equal source row indexes.
  if (!source || index.row() >= source->rows.size()) return false;
  const data::DataSource edited =
      data::editCell(*source, index.row(), columns_[index.column() - 1], value.toString());
  // Unchanged text leaves the source as it was, and the store ignores an equal source.
  store_.patchDataset(edited);
  return true;
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Every cell except "#" is editable, linked columns included.
  if (index.column() > 0) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal)
    return QAbstractTableModel::headerData(section, orientation, role);
  // Only the display role of "#" has a value: the label itself.
  if (section == 0) return role == Qt::DisplayRole ? QVariant(QStringLiteral("#")) : QVariant();
  if (section > columns_.size()) return {};
  const QString& name = columns_[section - 1];
  const auto* head = header(section);
  const bool mapped = head && head->mapped;
  const bool linked = head && head->linked;
  switch (role) {
    case Qt::DisplayRole:
      return name;
    case Qt::ToolTipRole:
      return linked ? messages_(u"dp.tipLinkedColumn") : name;
    case Qt::FontRole: {
      QFont font;
      font.setBold(mapped);
      return font;
    }
    case Qt::ForegroundRole:
      if (linked) return QBrush(kLinkedColor);
      return {};
    case Qt::BackgroundRole:
      if (mapped) return QBrush(kMappedHeaderBackground);
      return {};
    case MappedRole:
      return mapped;
    case LinkedRole:
      return linked;
    default:
      return {};
  }
}

}  // namespace kestrel::ui
