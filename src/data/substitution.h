// Filling placeholders for one label, the problems the properties panel lists under a
// content, display conditions, and the calculated-field list of the data panel.
#pragma once

#include "data/resolution_context.h"

namespace kestrel::data {

// Each placeholder replaced by its value as text (after its rules); a name that resolves to
// nothing stays exactly as written; any evaluation error prints "#错误".
QString substitute(const QString& content, ResolutionContext& context);
QString substitute(const QString& content, const document::LabelTemplate& tpl,
                   const std::optional<LabelRowRecord>& row);

// Evaluation errors and rule syntax errors of every placeholder, in order.
QStringList placeholderErrors(const QString& content, ResolutionContext& context);

struct DisplayCondition {
  bool shown = true;
  QString error;  // a condition that fails to evaluate leaves the element shown
};
DisplayCondition displayCondition(const document::LabelElement& element,
                                  ResolutionContext& context);

struct CalculatedFieldView {
  QString name;
  QString expr;
  QString text;
  QString error;  // without the leading "计算字段「name」："
  QStringList refs;
};
QList<CalculatedFieldView> calculatedFieldList(ResolutionContext& context);

}  // namespace kestrel::data
