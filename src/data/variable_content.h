// Turning element contents into variables and back: the variable a new or converted element
// gets, "变量（来自表格）" and "固定内容" of the properties panel.
#pragma once

#include "data/label_row.h"
#include "document/label_template.h"

namespace kestrel::data {

// The variable name an element's content should use (unique against other elements' uses).
QString deriveVariableName(const document::LabelElement& element,
                           const document::LabelTemplate& tpl);

struct VariableContent {
  QString variable;
  QString content;   // the element's new content
  QString oldValue;  // becomes the variable's default when it has none
};
// "变量（来自表格）": keeps a short "标签：" lead-in before the placeholder.
VariableContent contentAsVariable(const document::LabelElement& element,
                                  const document::LabelTemplate& tpl);

// "固定内容": the content substituted for the preview row; unresolved placeholders become
// their bare variable names.
QString contentMadeFixed(const QString& content, const document::LabelTemplate& tpl,
                         const std::optional<LabelRowRecord>& row);

struct NewVariableElement {
  document::LabelElement element;
  QString variable;
  QString sampleDefault;  // added only when the variable has no default yet
};
// A text, bar-code or 2D-code element from the toolbar, born bound to its own variable.
NewVariableElement elementBornAsVariable(const document::LabelElement& factoryElement,
                                         const document::LabelTemplate& tpl);

}  // namespace kestrel::data
