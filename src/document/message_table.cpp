// Message tables and the placeholder filling shared by every lookup.
#include "document/message_table.h"

namespace kestrel::document {

// Only Language::En gives "en"; every other value gives "zh".
QString languageCode(Language language) {
  return language == Language::En ? QStringLiteral("en") : QStringLiteral("zh");
}

// Matching is exact and case-sensitive, so "EN" or "zh-CN" give nothing and the caller picks its
// own default.
std::optional<Language> languageFromCode(QStringView code) {
  if (code == u"zh") return Language::Zh;
  if (code == u"en") return Language::En;
  return std::nullopt;
}

QString fillPlaceholders(const QString& text, const Values& values) {
  // With no values, no brace group could be filled, so the text is returned as it came.
  if (values.isEmpty()) return text;
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype open = text.indexOf(u'{', pos);
    // When no "{" follows, or no "}" follows the "{", the loop stops and the rest is copied
    // verbatim, so "a {b" stays "a {b".
    if (open < 0) break;
    const qsizetype close = text.indexOf(u'}', open + 1);
    if (close < 0) break;
    // The nearest "{" before the "}" starts the candidate, so "{{n}" still fills "{n}".
    const qsizetype start = text.lastIndexOf(u'{', close);
    // Trace "Hi {n}!" with n = "Ann": open 3, close 5, start 3, name "n"; "Hi " is copied, then
    // "Ann", pos becomes 6 and the tail "!" gives "Hi Ann!".
    const QString name = text.mid(start + 1, close - start - 1);
    out += QStringView(text).mid(pos, start - pos);
    if (auto it = values.constFind(name); it != values.cend()) {
      out += *it;
    } else {
      // An unknown name keeps its braces, so "{x}" with no value x stays "{x}".
      out += QStringView(text).mid(start, close - start + 1);
    }
    pos = close + 1;
  }
  out += QStringView(text).mid(pos);
  return out;
}

MessageTable::MessageTable(std::span<const MessageEntry> entries) {
  add(entries);
}

MessageTable::MessageTable(std::initializer_list<std::span<const MessageEntry>> parts) {
  // Parts are added in list order, so on a repeated key the earlier part's texts win.
  for (const auto& part : parts) add(part);
}

void MessageTable::add(std::span<const MessageEntry> entries) {
  for (const auto& entry : entries) {
    const QString key = QString::fromUtf16(entry.key);
    // The first entry for a key wins; a later one is only recorded in duplicates_.
    if (entries_.contains(key)) {
      duplicates_.append(key);
      continue;
    }
    // The Chinese text is always stored; the English one only when the entry has it.
    Texts texts{QString::fromUtf16(entry.zh), std::nullopt};
    if (entry.en) texts.en = QString::fromUtf16(entry.en);
    entries_.insert(key, std::move(texts));
  }
}

QString MessageTable::lookup(Language language, QStringView key, const Values& values) const {
  const auto it = entries_.constFind(key.toString());
  // A missing key comes back as the key itself, not as an empty string.
  if (it == entries_.cend()) return key.toString();
  // English is used only when asked for and present; otherwise the Chinese text is filled.
  const QString& text = language == Language::En && it->en ? *it->en : it->zh;
  return fillPlaceholders(text, values);
}

bool MessageTable::hasOwnEntry(Language language, QStringView key) const {
  const auto it = entries_.constFind(key.toString());
  if (it == entries_.cend()) return false;
  // Zh counts any entry, but En only one with its own English text, unlike lookup, which falls
  // back to Chinese.
  return language == Language::Zh || it->en.has_value();
}

}  // namespace kestrel::document
