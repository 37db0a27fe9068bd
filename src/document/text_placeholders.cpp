// Placeholder filling for message texts.
#include "document/text_placeholders.h"

namespace kestrel::document {

QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values) {
  if (values.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(u'{', pos);
    if (open < 0) break;
    const qsizetype close = text.indexOf(u'}', open + 1);
    if (close < 0) break;
    // The nearest "{" before the "}" starts the candidate, so "{{n}" still fills "{n}".
    const qsizetype start = text.lastIndexOf(u'{', close);
    const QString name = text.mid(start + 1, close - start - 1);
    out += QStringView(text).mid(pos, start - pos);
    if (auto it = values.constFind(name); it != values.cend()) {
      out += *it;
    } else {
      out += QStringView(text).mid(start, close - start + 1);
    }
    pos = close + 1;
  }
  out += QStringView(text).mid(pos);
  return out;
}

}  // namespace kestrel::document
