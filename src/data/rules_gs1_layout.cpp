// The gs1 rule: GS1 element strings (bracketed or raw, with group separators) laid out for human
// reading as "(AI) data", one element per line ("line"), on one line ("space"), bracketed without
// spaces ("paren"), or one per line with SSCC and GTIN split into their parts ("split").
#include "data/gs1.h"
#include "data/rules_operations.h"

#include <initializer_list>

namespace kestrel::data::rules {

using namespace Qt::StringLiterals;

namespace {

enum class Style { Line, Space, Paren, Split };

// The data cut into pieces of the given sizes, joined by spaces.
QString spaced(const QString& data, std::initializer_list<int> sizes) {
  QStringList pieces;
  qsizetype at = 0;
  for (int size : sizes) {
    pieces.append(data.mid(at, size));
    at += size;
  }
  return pieces.join(u' ');
}

bool isDigitsOfLength(const QString& data, qsizetype length) {
  return data.size() == length && isDigits(data);
}

QString layoutData(const Gs1Element& element, Style style) {
  if (element.ai == u"00" && isDigitsOfLength(element.data, 18)) {
    if (style == Style::Space) return spaced(element.data, {1, 7, 9, 1});
    if (style == Style::Split) return spaced(element.data, {1, 2, 5, 9, 1});
  }
  if (element.ai == u"01" && style == Style::Split && isDigitsOfLength(element.data, 14)) {
    return spaced(element.data, {1, 12, 1});
  }
  return element.data;
}

}  // namespace

Outcome gs1LayoutRule(const QString& value, const QStringList& args) {
  const QString name = args.value(0);
  Style style;
  if (name.isEmpty() || name == u"line" || name == u"lines") {
    style = Style::Line;
  } else if (name == u"space") {
    style = Style::Space;
  } else if (name == u"paren") {
    style = Style::Paren;
  } else if (name == u"split") {
    style = Style::Split;
  } else {
    return host::fail(u"GS1 排法应为 line、space、paren 或 split"_s);
  }
  const std::optional<QList<Gs1Element>> elements = parseGs1ElementString(value);
  if (!elements) return value;
  QStringList parts;
  for (const Gs1Element& element : *elements) {
    const QString data = layoutData(element, style);
    parts.append(style == Style::Paren ? u"("_s + element.ai + u")"_s + data
                                       : u"("_s + element.ai + u") "_s + data);
  }
  switch (style) {
    case Style::Paren:
      return parts.join(QString());
    case Style::Space:
      return parts.join(u' ');
    case Style::Line:
    case Style::Split:
      break;
  }
  return parts.join(u'\n');
}

}  // namespace kestrel::data::rules
