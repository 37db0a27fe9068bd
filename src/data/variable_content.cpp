// Contents made variables and variables made fixed.
#include "data/variable_content.h"

#include "data/placeholder.h"
#include "data/resolution_context.h"
#include "data/substitution.h"
#include "document/element_factory.h"

#include <QRegularExpression>

namespace kestrel::data {

using document::LabelElement;
using document::LabelTemplate;

namespace {

// These lists let elementBornAsVariable catch a variable name that belongs to the other kind of
// code, such as a 2D-code element left with "条码".
const QStringList kOneDimensionalNames = {QStringLiteral("条码"), QStringLiteral("条形码"),
                                          QStringLiteral("barcode"), QStringLiteral("code128")};
const QStringList kTwoDimensionalNames = {QStringLiteral("二维码"), QStringLiteral("qr"),
                                          QStringLiteral("qrcode"), QStringLiteral("二维码内容")};

// The element itself is skipped, so its own current placeholder never blocks it from keeping its
// name. Elements without content are ignored.
bool usedByOtherElement(const LabelTemplate& tpl, const QString& elementId, const QString& name) {
  for (const auto& e : tpl.elements) {
    if (e.id == elementId) continue;
    if (const auto content = e.content(); content && namesUsed(*content).contains(name))
      return true;
  }
  return false;
}

// Appends 2, 3 and so on to base until no other element uses the result. For example, with "条码"
// and "条码2" already used elsewhere, this returns "条码3".
QString uniqueVariable(const LabelTemplate& tpl, const QString& elementId, const QString& base) {
  QString name = base;
  for (int n = 2; usedByOtherElement(tpl, elementId, name); ++n) name = base + QString::number(n);
  return name;
}

QString typeVariableName(const LabelElement& e) {
  if (!e.barcode()) return QStringLiteral("文本");
  return document::isTwoDimensionalCode(e) ? QStringLiteral("二维码") : QStringLiteral("条码");
}

}  // namespace

// Braces are stripped first, so an element named "{{批号}}" yields "批号". An empty name, a numbered
// generic name such as "文本 3", or one of the fixed factory names is replaced by the element's type
// name.
QString deriveVariableName(const LabelElement& element, const LabelTemplate& tpl) {
  QString name = element.name;
  name.remove(u'{').remove(u'}');
  name = name.trimmed();
  static const QRegularExpression generic(QStringLiteral("^(文本|条码|二维码)\\s*\\d*$"));
  static const QStringList fixed = {QStringLiteral("条码 / 二维码"), QStringLiteral("text"),
                                    QStringLiteral("barcode"), QStringLiteral("qrcode")};
  if (name.isEmpty() || generic.match(name).hasMatch() || fixed.contains(name))
    name = typeVariableName(element);
  return uniqueVariable(tpl, element.id, name);
}

VariableContent contentAsVariable(const LabelElement& element, const LabelTemplate& tpl) {
  VariableContent out;
  out.variable = deriveVariableName(element, tpl);
  const QString placeholder = QStringLiteral("{{") + out.variable + QStringLiteral("}}");
  const QString content = element.content().value_or(QString());
  // The lead-in is 1 to 12 characters without a line break, a brace or a colon, then an ASCII or
  // full-width colon and optional spaces, then non-blank text. For example, "批号：A123" becomes
  // "批号：{{批号}}" with old value "A123". Content with no such lead-in, or with nothing after the
  // colon, becomes the bare placeholder with the whole trimmed content as its old value.
  static const QRegularExpression lead(
      QStringLiteral("^([^\\r\\n{}:：]{1,12}[:：]\\s*)(\\S[\\s\\S]*)$"));
  const auto m = lead.match(content);
  if (m.hasMatch() && !m.captured(2).trimmed().isEmpty()) {
    out.content = m.captured(1) + placeholder;
    out.oldValue = m.captured(2).trimmed();
  } else {
    out.content = placeholder;
    out.oldValue = content.trimmed();
  }
  return out;
}

QString contentMadeFixed(const QString& content, const LabelTemplate& tpl,
                         const std::optional<LabelRowRecord>& row) {
  // One context serves every placeholder in the content, so they all resolve against the same
  // template and row.
  ResolutionContext context(tpl, row);
  QString out;
  qsizetype cursor = 0;
  for (const Placeholder& p : parsePlaceholders(content)) {
    out += content.mid(cursor, p.start - cursor);
    cursor = p.start + p.length;
    const QString one = content.mid(p.start, p.length);
    const QString value = substitute(one, context);
    // Each placeholder is substituted on its own. If the result equals the original text and the
    // placeholder is not an expression, the name resolved to nothing, so only its head is written:
    // an unresolved "{{批号}}" becomes "批号". An expression always keeps what substitute returned,
    // its error text included.
    out += (value == one && !p.isExpression()) ? p.head : value;
  }
  out += content.mid(cursor);
  return out;
}

NewVariableElement elementBornAsVariable(const LabelElement& factoryElement,
                                         const LabelTemplate& tpl) {
  NewVariableElement out;
  out.element = factoryElement;
  const QString factoryName = factoryElement.name;
  out.element.name = document::uniqueElementName(tpl, factoryName);

  QString variable = deriveVariableName(out.element, tpl);
  // When uniqueElementName had to change the factory name and no other element uses the new name
  // as a variable, the variable follows the element's name instead of the derived one.
  if (out.element.name != factoryName && !usedByOtherElement(tpl, out.element.id, out.element.name))
    variable = out.element.name;
  if (out.element.barcode()) {
    const bool twoD = document::isTwoDimensionalCode(out.element);
    if (twoD && kOneDimensionalNames.contains(variable))
      variable = uniqueVariable(tpl, out.element.id, QStringLiteral("二维码"));
    else if (!twoD && kTwoDimensionalNames.contains(variable))
      variable = uniqueVariable(tpl, out.element.id, QStringLiteral("条码"));
  }
  out.variable = variable;
  // The sample default is the factory content before it is replaced by the placeholder.
  out.sampleDefault = factoryElement.content().value_or(QString());
  out.element.setContent(QStringLiteral("{{") + variable + QStringLiteral("}}"));
  return out;
}

}  // namespace kestrel::data
