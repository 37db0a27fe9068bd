// Identifiers and timestamps of documents, elements and library entries.
#pragma once

#include <QDateTime>
#include <QString>

namespace kestrel::document {

struct Counter;

// 10 characters of the URL-safe alphabet, one cryptographically random byte each.
QString newId();
// Milliseconds since the epoch in base 36, then five random base-36 characters.
QString newLibraryId();
// ISO 8601 UTC with milliseconds and "Z": 2026-10-24T08:15:30.123Z.
QString isoTimestamp(const QDateTime& time);
QString nowTimestamp();

// The key under which a counter's position is stored: "g:" + name for shared counters,
// "t:" + template id + ":" + name otherwise.
QString counterStateKey(const Counter& counter, const QString& templateId);

}  // namespace kestrel::document
