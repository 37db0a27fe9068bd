// "{name}" placeholders in user-facing texts, filled from a map. Shared by the engine's own
// message tables and the window's, so every text fills the same way.
#pragma once

#include <QHash>
#include <QString>

namespace kestrel::document {

// Replaces every "{name}" whose name has a value; a placeholder without a value stays as
// written. Values are inserted verbatim (braces inside a value are not expanded again).
QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values);

}  // namespace kestrel::document
