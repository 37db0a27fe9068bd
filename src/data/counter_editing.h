// What the counter editor computes: the numbers it previews and which position, if any, it
// stores beside the definition when the user saves.
#pragma once

#include "document/label_template.h"

#include <QStringList>

#include <optional>

namespace kestrel::data {

// The position shown as the next number while editing: for an existing counter (`before`) the
// one stored under its key as it was before this edit, for a new counter its start.
qint64 counterShownPosition(const document::Counter* before, const document::Counter& edited,
                            const QString& templateId, const document::Json& states);

// The next `count` formatted numbers from `next` on: next, next + step, …
QStringList counterPreviewNumbers(const document::Counter& counter, qint64 next, int count = 3);

// "接下来会打出" line: three numbers separated by ideographic spaces and followed by "　…".
QString counterPreviewLine(const document::Counter& counter, qint64 next);

// The position to store with the saved definition `after`, or nothing:
// - the number the user typed, when it differs from the shown position;
// - otherwise, when an existing counter's name or sharing changed (so its state key changed),
//   the position it had, whenever the new key would give another: renaming a counter must not
//   restart its numbers, nor pick up a position a deleted counter of the new name left behind.
//   A shared sequence that already exists under the new key is joined rather than overwritten.
std::optional<qint64> counterNextToStore(const document::Counter* before,
                                         const document::Counter& after, const QString& templateId,
                                         const document::Json& states,
                                         std::optional<qint64> typedNext);

}  // namespace kestrel::data
