// Counter formatting, positions and assignment.
#include "data/counters.h"

#include "data/formula_language.h"
#include "data/resolution_context.h"
#include "document/identifiers.h"
#include "document/template_codec.h"

#include <cmath>

namespace kestrel::data {

using document::Counter;
using document::Json;

QString formatCounterNumber(const Counter& counter, qint64 number) {
  // The negative value is negated as an unsigned number, so even the smallest qint64 has a
  // magnitude. Padding counts digits only, never the sign. For example, -42 with digits 5 gives
  // prefix + "-00042" + suffix.
  QString digits = QString::number(number < 0 ? -static_cast<quint64>(number) : number);
  if (digits.size() < counter.digits)
    digits = QString(counter.digits - digits.size(), u'0') + digits;
  return counter.prefix + (number < 0 ? QStringLiteral("-") : QString()) + digits + counter.suffix;
}

qint64 currentCounterPosition(const Counter& counter, const QString& templateId,
                              const Json& states) {
  const std::string key = document::toStd(document::counterStateKey(counter, templateId));
  if (states.is_object()) {
    auto it = states.find(key);
    if (it != states.end() && it->is_object()) {
      auto next = it->find("next");
      if (next != it->end() && next->is_number()) {
        const double n = next->get<double>();
        // Fractions are truncated toward zero: 12.7 gives 12 and -3.5 gives -3. A missing,
        // non-numeric, infinite or too large `next` falls through to `start`.
        if (std::isfinite(n) && std::fabs(n) < 9.0e15) return static_cast<qint64>(std::trunc(n));
      }
    }
  }
  return counter.start;
}

CounterAssignment assignCounters(const document::LabelTemplate& tpl,
                                 const QList<LabelRowRecord>& records, const Json& states) {
  CounterAssignment out;
  out.rows = records;
  // With no counters, the records come back unchanged and there are no updates or ranges.
  if (tpl.counters.isEmpty()) return out;
  // One timestamp is shared by every counter's update in this job.
  const QString now = document::nowTimestamp();
  for (const Counter& counter : tpl.counters) {
    // An unnamed counter gets no field, no update and no range.
    if (counter.name.isEmpty()) continue;
    const std::string key = document::toStd(document::counterStateKey(counter, tpl.id));
    qint64 n = currentCounterPosition(counter, tpl.id, states);
    std::optional<QString> last;
    // `lastKey` is the reset text of the last label numbered in an earlier job. Because it is read
    // here, the first row of this job can already trigger a reset.
    if (states.is_object() && states.contains(key) && states[key].is_object() &&
        states[key].contains("lastKey") && states[key]["lastKey"].is_string())
      last = document::toQString(states[key]["lastKey"]);
    CounterRange range;
    range.name = counter.name;
    for (LabelRowRecord& record : out.rows) {
      if (!counter.resetBy.isEmpty()) {
        // The reset expression is resolved against this row with an empty state map, not with the
        // stored states.
        ResolutionContext context(tpl, record, {Json::object(), false, QDateTime()});
        const auto value = context.resolve(counter.resetBy);
        const QString text = value && value->ok() ? value->value().toText() : QString();
        // A change in the reset text restarts the count at `start`. With no earlier text, the
        // first row keeps the stored position. For example, with start 1, step 1 and reset values
        // A, A, B, the labels get 1, 2, 1.
        if (last && *last != text) n = counter.start;
        last = text;
      }
      // The field holds the raw number; prefix, padding and suffix are applied only in the range
      // texts.
      record.set(kCounterFieldPrefix + counter.name, QString::number(n));
      if (range.count == 0) range.first = range.from = range.to = n;
      range.from = std::min(range.from, n);
      range.to = std::max(range.to, n);
      ++range.count;
      n += counter.step;
    }
    Json update = Json::object();
    // `next` is the position after the last label. With no rows, the current position is stored
    // unchanged with a fresh `updatedAt`. Without `resetBy`, a stored `lastKey` is written back as
    // read.
    update["next"] = n;
    if (last) update["lastKey"] = document::toStd(*last);
    update["updatedAt"] = document::toStd(now);
    out.updates[key] = update;
    // A job with no rows still writes an update but adds no range.
    if (range.count > 0) {
      range.fromText = formatCounterNumber(counter, range.from);
      range.toText = formatCounterNumber(counter, range.to);
      out.ranges.append(range);
    }
  }
  return out;
}

QString counterRangeSummary(const QList<CounterRange>& ranges) {
  QStringList parts;
  for (const CounterRange& r : ranges)
    parts.append(r.count == 1 ? r.name + u' ' + r.fromText
                              : r.name + u' ' + r.fromText + QStringLiteral("～") + r.toText);
  return parts.join(QStringLiteral("，"));
}

}  // namespace kestrel::data
