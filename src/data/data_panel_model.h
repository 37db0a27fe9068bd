// What the data panel shows, derived from the open label, its data rows, the preview row and the
// counter positions: one block per text or code element with the variable it uses and how that
// variable is filled, the calculated fields with their results, the counters with their next
// numbers, the variables no column serves and the marks of the table's column headers.
// Recomputed whenever one of those inputs changes; equal models mean an unchanged panel.
#pragma once

#include "data/data_source.h"
#include "data/label_row.h"
#include "document/label_template.h"

#include <QStringList>

#include <optional>

namespace kestrel::data {

// How the first variable of an element's content is filled.
enum class VariableBinding {
  Fixed,    // the content has no variable: the text itself is printed
  Formula,  // a calculated field
  Counter,
  Column,   // a data variable, with data rows attached
  Default,  // a data variable without data rows: its preview default
};

struct ElementDataBlock {
  QString elementId;
  QString elementName;
  document::ElementType type = document::ElementType::Text;
  bool twoDimensional = false;  // a 2D code among the barcodes
  bool selected = false;
  VariableBinding binding = VariableBinding::Fixed;
  QString content;             // the content as written (what a fixed block edits)
  QString variable;            // the first variable; empty for fixed content
  QStringList otherVariables;  // the content's further variables, in order
  QStringList sharedWith;      // names of the other elements whose contents use `variable`
  // Formula: the result for the preview row, or its error; the expression.
  QString resultText;
  QString error;
  QString expression;
  // Counter: its next number, formatted.
  QString nextNumber;
  // Column: the column the drop-down shows (empty for "unmatched"), and whether no column
  // serves the variable. Default: the variable's default.
  QString column;
  bool unmatched = false;
  QString defaultText;
  friend bool operator==(const ElementDataBlock&, const ElementDataBlock&) = default;
};

struct CalculatedFieldRow {
  QString name;
  QString expr;
  QString text;
  QString error;      // without the leading "计算字段「name」："
  QStringList usage;  // element names, then "ƒ " + names of fields referencing it
  friend bool operator==(const CalculatedFieldRow&, const CalculatedFieldRow&) = default;
};

struct CounterRow {
  document::Counter counter;
  qint64 next = 1;    // the current position
  QString nextText;   // formatted
  QStringList usage;  // as for calculated fields
  friend bool operator==(const CounterRow&, const CounterRow&) = default;
};

struct ColumnHeader {
  QString name;
  bool mapped = false;  // a data variable maps to it or carries its name
  bool linked = false;  // a master column other than the key
  friend bool operator==(const ColumnHeader&, const ColumnHeader&) = default;
};

struct DataPanelModel {
  QStringList dataVariables;
  QList<ElementDataBlock> elements;  // text and barcode elements, in element order
  QList<CalculatedFieldRow> fields;
  QList<CounterRow> counters;
  QStringList unmatched;  // only with data rows attached
  QList<ColumnHeader> columns;
  bool hasData = false;
  // The summary line: file name, rows, columns, models of the master (-1 without one).
  QString sourceName;
  qsizetype rowCount = 0;
  qsizetype masterRowCount = -1;
  bool previewingRow = false;  // results are for a data row rather than the defaults

  QStringList columnNames() const;
  friend bool operator==(const DataPanelModel&, const DataPanelModel&) = default;
};

struct DataPanelInputs {
  const document::LabelTemplate& tpl;
  const std::optional<DataSource>& dataset;
  int previewRow = 0;
  const document::Json& counterStates;
  QStringList selection;
};

DataPanelModel dataPanelModel(const DataPanelInputs& inputs);

// The elements whose contents use `name` (by name), in element order.
QStringList elementsUsing(const document::LabelTemplate& tpl, const QString& name);

// Where a calculated field or counter is used: the names of the elements whose contents use it,
// then "ƒ " + the names of the other calculated fields that reference it.
QStringList variableUsage(const document::LabelTemplate& tpl, const QString& name);

// Data variables whose column (the mapped one, or the variable's own name) is not among the
// columns.
QStringList unmatchedVariables(const document::LabelTemplate& tpl, const QStringList& columns);

// The column the mapping drop-down of `variable` selects: the mapped column, else the column of
// the variable's own name, else nothing (empty) when that column is missing.
QString selectedColumn(const document::LabelTemplate& tpl, const QStringList& columns,
                       const QString& variable);

}  // namespace kestrel::data
