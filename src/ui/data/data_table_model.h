// The data panel's table: the first 200 data rows, each shown as its merged row (model master
// values filled in), a row-number column "#", header marks for mapped and linked columns, the
// preview row highlighted. Editing a cell applies the cell edit to the attached data source.
#pragma once

#include "data/data_panel_model.h"
#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QAbstractTableModel>

namespace kestrel::ui {

class DataTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // Only this many rows become cells; the navigator and printing still reach every row.
  static constexpr int kShownRows = 200;
  enum Role { MappedRole = Qt::UserRole + 1, LinkedRole };

  DataTableModel(document::DocumentStore& store, const text::Messages& messages,
                 QObject* parent = nullptr);

  // Re-reads the store's data source; keeps open editors when the table keeps its shape.
  void reload();
  void setHeaders(const QList<data::ColumnHeader>& headers);
  void setPreviewRow(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const data::ColumnHeader* header(int section) const;

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QStringList columns_;
  QList<data::DataRow> rows_;  // merged, at most kShownRows
  QList<data::ColumnHeader> headers_;
  int previewRow_ = -1;
};

}  // namespace kestrel::ui
