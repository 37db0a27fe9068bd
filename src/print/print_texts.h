// The print texts the engine words itself, in Chinese and English: preflight checks and the
// output mode names. The window's message table takes its rows from here (no second copy), so
// the print dialog and kestrel-cli show the same words.
#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <span>

namespace kestrel::print {

enum class TextLanguage { Zh, En };

// One row; `en` is null where only Chinese exists.
struct TextEntry {
  const char16_t* key;
  const char16_t* zh;
  const char16_t* en;
};

std::span<const TextEntry> printTexts();

// The text for `key` in `language` (Chinese where English has none, the key itself when the
// table lacks it) with its "{name}" placeholders filled.
QString printText(TextLanguage language, QStringView key,
                  const QHash<QString, QString>& values = {});

// "打印机驱动", "ZPL 直发", "TSPL 直发" (and their English names).
QString modeDisplayName(TextLanguage language, const QString& mode);

}  // namespace kestrel::print
