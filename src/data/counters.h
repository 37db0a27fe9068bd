// Counters: formatted numbers, positions from the settings map, and numbering a job's labels.
#pragma once

#include "data/label_row.h"
#include "document/label_template.h"

namespace kestrel::data {

// Prefix, "-" for negatives, the absolute value zero-padded to `digits`, suffix.
QString formatCounterNumber(const document::Counter& counter, qint64 number);

// The stored `next` under the counter's key, or its start.
qint64 currentCounterPosition(const document::Counter& counter, const QString& templateId,
                              const document::Json& states);

struct CounterRange {
  QString name;
  qint64 first = 0;  // the first label's number (a negative step or a reset makes it differ)
  qint64 from = 0;
  qint64 to = 0;
  int count = 0;
  QString fromText;
  QString toText;
};

struct CounterAssignment {
  QList<LabelRowRecord> rows;
  document::Json updates = document::Json::object();  // pending state records by key
  QList<CounterRange> ranges;
};

// Numbers the records in order; writes nothing.
CounterAssignment assignCounters(const document::LabelTemplate& tpl,
                                 const QList<LabelRowRecord>& records,
                                 const document::Json& states);

// "序列号 SN-00001～SN-00003，箱号 7".
QString counterRangeSummary(const QList<CounterRange>& ranges);

}  // namespace kestrel::data
