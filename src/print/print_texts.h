// The print texts the engine words itself, in Chinese and English: preflight checks and the
// output mode names. The window's message table includes them (no second copy).
#pragma once

#include "document/message_table.h"

#include <span>

namespace kestrel::print {

std::span<const document::MessageEntry> printTexts();

// The text for `key` in `language` with its placeholders filled (Chinese when English lacks it).
QString printText(document::Language language, QStringView key,
                  const document::Values& values = {});

// "打印机驱动", "ZPL 直发", "TSPL 直发" (and their English names).
QString modeDisplayName(document::Language language, const QString& mode);

}  // namespace kestrel::print
