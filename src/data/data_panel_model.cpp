// The data panel's view of a label.
#include "data/data_panel_model.h"

#include "data/counters.h"
#include "data/data_variables.h"
#include "data/formula_language.h"
#include "data/master_detail.h"
#include "data/placeholder.h"
#include "data/resolution_context.h"
#include "data/substitution.h"

namespace kestrel::data {

using document::LabelElement;
using document::LabelTemplate;

namespace {

// Only text and barcode elements have content that is scanned for variable names.
bool carriesContent(const LabelElement& e) {
  return e.type() == document::ElementType::Text || e.type() == document::ElementType::Barcode;
}

const document::Formula* findFormula(const LabelTemplate& tpl, const QString& name) {
  for (const auto& f : tpl.formulas)
    if (f.name == name) return &f;
  return nullptr;
}

const document::Counter* findCounter(const LabelTemplate& tpl, const QString& name) {
  for (const auto& c : tpl.counters)
    if (c.name == name) return &c;
  return nullptr;
}

// Returns element names in element order, each element at most once no matter how often it uses
// the name. `elementsUsing` passes an empty `exceptId`, which skips only elements with an empty
// id.
QStringList otherElementsUsing(const LabelTemplate& tpl, const QString& name,
                               const QString& exceptId) {
  QStringList out;
  for (const auto& e : tpl.elements) {
    if (e.id == exceptId || !carriesContent(e)) continue;
    if (const auto content = e.content(); content && namesUsed(*content).contains(name))
      out.append(e.name);
  }
  return out;
}

// The first name in the content is the block's variable and the rest are only listed. The binding
// is chosen in a fixed order: counter, formula, column (only when a dataset is loaded), then
// default. So a name that is both a counter and a formula shows as a counter.
ElementDataBlock elementBlock(const LabelElement& e, const DataPanelInputs& in,
                              const DataPanelModel& model,
                              const QList<CalculatedFieldView>& fieldViews) {
  ElementDataBlock block;
  block.elementId = e.id;
  block.elementName = e.name;
  block.type = e.type();
  block.twoDimensional = document::isTwoDimensionalCode(e);
  block.selected = in.selection.contains(e.id);
  block.content = e.content().value_or(QString());
  const QStringList names = namesUsed(block.content);
  // An element whose content uses no variable keeps its content and default values only.
  if (names.isEmpty()) return block;

  block.variable = names.first();
  block.otherVariables = names.mid(1);
  block.sharedWith = otherElementsUsing(in.tpl, block.variable, e.id);
  // Resolution reads counters before calculated fields, so the panel does too.
  if (const auto* counter = findCounter(in.tpl, block.variable)) {
    block.binding = VariableBinding::Counter;
    block.nextNumber = formatCounterNumber(
        *counter, currentCounterPosition(*counter, in.tpl.id, in.counterStates));
  } else if (findFormula(in.tpl, block.variable)) {
    block.binding = VariableBinding::Formula;
    // Takes the result, error and expression of the first view with the variable's name; a formula
    // with no view leaves them empty.
    for (const auto& view : fieldViews) {
      if (view.name != block.variable) continue;
      block.resultText = view.text;
      block.error = view.error;
      block.expression = view.expr;
      break;
    }
  } else if (model.hasData) {
    block.binding = VariableBinding::Column;
    // `in.dataset` is dereferenced only here, where `hasData` guarantees it. The column is empty
    // when the mapped column is missing from the dataset.
    block.column = selectedColumn(in.tpl, in.dataset->columns, block.variable);
    block.unmatched = model.unmatched.contains(block.variable);
  } else {
    block.binding = VariableBinding::Default;
    block.defaultText = in.tpl.variableDefaults.value(block.variable);
  }
  return block;
}

}  // namespace

QStringList DataPanelModel::columnNames() const {
  QStringList out;
  for (const auto& c : columns) out.append(c.name);
  return out;
}

QStringList elementsUsing(const LabelTemplate& tpl, const QString& name) {
  return otherElementsUsing(tpl, name, QString());
}

// Formulas that reference the name are added with the prefix "ƒ ", and a formula is never listed
// as using itself.
QStringList variableUsage(const LabelTemplate& tpl, const QString& name) {
  QStringList out = elementsUsing(tpl, name);
  for (const auto& f : tpl.formulas)
    if (f.name != name && formulaReferences(f.expr).contains(name))
      out.append(QStringLiteral("ƒ ") + f.name);
  return out;
}

QString selectedColumn(const LabelTemplate& tpl, const QStringList& columns,
                       const QString& variable) {
  // With no mapping, the variable's own name is looked up as the column. The result is empty when
  // that column is not in the dataset.
  const QString column = tpl.mapping.value(variable, variable);
  return columns.contains(column) ? column : QString();
}

// Uses the same name-or-mapping rule as `selectedColumn`, so a variable is unmatched exactly when
// `selectedColumn` would return empty.
QStringList unmatchedVariables(const LabelTemplate& tpl, const QStringList& columns) {
  QStringList out;
  for (const QString& v : dataVariables(tpl))
    if (!columns.contains(tpl.mapping.value(v, v))) out.append(v);
  return out;
}

DataPanelModel dataPanelModel(const DataPanelInputs& in) {
  DataPanelModel model;
  model.dataVariables = dataVariables(in.tpl);
  model.hasData = in.dataset.has_value();
  const auto row = previewRowRecord(in.dataset, in.previewRow);
  model.previewingRow = row.has_value();

  // Calculated fields are resolved once against the preview row and the stored counter states, and
  // the result is shared by the element blocks and the field list.
  ResolutionContext context(in.tpl, row, {in.counterStates, true, QDateTime()});
  const QList<CalculatedFieldView> fieldViews = calculatedFieldList(context);

  // `hasData` and `unmatched` are filled in before the element blocks are built, because
  // `elementBlock` reads both from the model.
  if (model.hasData) {
    model.sourceName = in.dataset->sourceName;
    model.rowCount = in.dataset->rows.size();
    if (in.dataset->master) model.masterRowCount = in.dataset->master->rows.size();
    model.unmatched = unmatchedVariables(in.tpl, in.dataset->columns);
    const QStringList linked = linkedColumns(*in.dataset);
    for (const QString& column : in.dataset->columns) {
      ColumnHeader header{column, false, linked.contains(column)};
      for (const QString& v : model.dataVariables)
        if (v == column || in.tpl.mapping.value(v) == column) header.mapped = true;
      model.columns.append(header);
    }
  }

  for (const auto& e : in.tpl.elements)
    if (carriesContent(e)) model.elements.append(elementBlock(e, in, model, fieldViews));

  for (const auto& view : fieldViews)
    model.fields.append(
        {view.name, view.expr, view.text, view.error, variableUsage(in.tpl, view.name)});

  // Lists every counter, unnamed ones included, showing the position the next job would start
  // from.
  for (const auto& counter : in.tpl.counters) {
    const qint64 next = currentCounterPosition(counter, in.tpl.id, in.counterStates);
    model.counters.append(
        {counter, next, formatCounterNumber(counter, next), variableUsage(in.tpl, counter.name)});
  }
  return model;
}

}  // namespace kestrel::data
