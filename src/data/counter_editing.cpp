// Counter editor computations.
#include "data/counter_editing.h"

#include "data/counters.h"
#include "document/identifiers.h"
#include "document/template_codec.h"

namespace kestrel::data {

namespace {

bool hasStoredState(const document::Json& states, const QString& key) {
  if (!states.is_object()) return false;
  const auto it = states.find(document::toStd(key));
  return it != states.end() && it->is_object() && it->contains("next");
}

}  // namespace

qint64 counterShownPosition(const document::Counter* before, const document::Counter& edited,
                            const QString& templateId, const document::Json& states) {
  if (!before) return edited.start;
  return currentCounterPosition(*before, templateId, states);
}

QStringList counterPreviewNumbers(const document::Counter& counter, qint64 next, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out.append(formatCounterNumber(counter, next + i * counter.step));
  return out;
}

QString counterPreviewLine(const document::Counter& counter, qint64 next) {
  return counterPreviewNumbers(counter, next).join(QStringLiteral("　")) + QStringLiteral("　…");
}

std::optional<qint64> counterNextToStore(const document::Counter* before,
                                         const document::Counter& after, const QString& templateId,
                                         const document::Json& states,
                                         std::optional<qint64> typedNext) {
  const qint64 shown = counterShownPosition(before, after, templateId, states);
  if (typedNext && *typedNext != shown) return typedNext;
  if (!before) return std::nullopt;
  const QString oldKey = document::counterStateKey(*before, templateId);
  const QString newKey = document::counterStateKey(after, templateId);
  if (oldKey == newKey) return std::nullopt;
  // An existing shared sequence under the new key is joined, not overwritten.
  if (after.shared && hasStoredState(states, newKey)) return std::nullopt;
  // Nothing stored under the old key: the counter stood at its start, and still does under the
  // new key unless a position left there by an earlier counter of that name would take over.
  const qint64 keep = hasStoredState(states, oldKey) ? shown : after.start;
  if (currentCounterPosition(after, templateId, states) == keep) return std::nullopt;
  return keep;
}

}  // namespace kestrel::data
