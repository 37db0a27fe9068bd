// What the calculated-field editor computes: the live result of the formula being typed, the
// ready-made examples, the function search of its side panel, and where to put the cursor after
// inserting a function.
#pragma once

#include "data/formula_functions.h"
#include "data/formula_scope.h"
#include "data/label_row.h"
#include "document/label_template.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kestrel::data {

struct FormulaExample {
  QString title;
  QString expression;
  QString note;  // may be empty
};

// The "常用范例" list, in display order.
const QList<FormulaExample>& formulaExamples();

// The field name an example suggests: its title up to the first " =", "（" or "(", trimmed.
QString exampleFieldName(const QString& title);

// Functions whose name, description, signature or an alias contains `query`, ignoring letter
// case, in table order; every function for a blank query.
std::vector<std::shared_ptr<const FormulaFunction>> searchFormulaFunctions(const QString& query);

// The functions of one group, in table order.
std::vector<std::shared_ptr<const FormulaFunction>> formulaFunctionsInGroup(const QString& group);

// The first argument of a signature such as "IF(条件, 成立时, [不成立时])": the text between the
// opening parenthesis and the first comma or the closing parenthesis, as offset and length
// within the signature. For "TODAY()" the length is 0 and the offset is just inside the
// parentheses; without a parenthesis the offset is the end of the signature.
struct TextSpan {
  qsizetype start = 0;
  qsizetype length = 0;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};
TextSpan signatureFirstArgument(const QString& signature);

// The expression as a calculated field stores it: trimmed, without one leading "=".
QString storedFormulaExpression(const QString& text);

// The value the formula being edited gives for `row` (the preview row record, or none for the
// defaults). The stored version of the field being edited (`editedName`, empty for a new field)
// is left out, so the preview never reads the old formula of the same field. Nothing while the
// expression is blank.
std::optional<FormulaResult> previewCalculatedField(const document::LabelTemplate& tpl,
                                                    const QString& editedName,
                                                    const QString& expression,
                                                    const std::optional<LabelRowRecord>& row,
                                                    const document::Json& counterStates);

}  // namespace kestrel::data
