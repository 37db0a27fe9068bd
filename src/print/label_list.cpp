// Label lists: row selection, copies, system values and counter numbers, made in slices.
#include "print/label_list.h"

#include "data/label_row.h"
#include "data/master_detail.h"
#include "document/identifiers.h"
#include "document/template_codec.h"

#include <algorithm>

namespace kestrel::print {
namespace {

// Counter numbering runs over slices of this many labels; the positions at the start of each
// slice are kept so any slice can be numbered again without starting from the first label.
constexpr int kSlice = 256;

// The counter states at the first selected label of a job that prints an earlier job's labels
// again: each counter stands at the number it gave that job's first label, moved on over the
// rows that job printed before this selection (resets included).
document::Json earlierStates(const document::LabelTemplate& tpl, const QList<data::DataRow>& all,
                             int firstRow, int copies, const EarlierNumbering& earlier,
                             document::Json states) {
  for (const document::Counter& c : tpl.counters) {
    if (c.name.isEmpty()) continue;
    for (const auto& [name, first] : earlier.firsts) {
      if (name != c.name) continue;
      // No "lastKey": the earlier job's first label did not reset, whatever came before it.
      states[document::toStd(document::counterStateKey(c, tpl.id))] =
          document::Json{{"next", first}};
    }
  }
  const int from = std::max(1, earlier.firstRow);
  if (all.isEmpty() || from >= firstRow) return states;
  const int step = std::max(1, kSlice / copies);
  for (int row = from; row < firstRow; row += step) {
    const int count = std::min(step, firstRow - row);
    const data::CounterAssignment assigned = data::assignCounters(
        tpl, data::jobRowRecords(all.mid(row - 1, count), copies, row - 1), states);
    for (auto it = assigned.updates.begin(); it != assigned.updates.end(); ++it)
      states[it.key()] = it.value();
  }
  return states;
}

}  // namespace

struct LabelList::Data {
  document::LabelTemplate tpl;
  std::optional<QList<data::DataRow>> rows;  // the selected merged rows; nothing without data
  int dataRows = 0;
  int firstRow = 1;
  int copies = 1;
  bool counters = false;
  bool earlier = false;               // numbered as an earlier job numbered these labels
  QList<document::Json> sliceStates;  // counter states before each slice
  document::Json updates = document::Json::object();
  QList<data::CounterRange> ranges;

  int selected() const { return rows ? static_cast<int>(rows->size()) : 1; }
  int labelCount() const { return selected() * copies; }

  // System values only: labels [first, first + count) of the whole list.
  QList<data::LabelRowRecord> plain(int first, int count) const {
    QList<data::LabelRowRecord> out;
    if (count <= 0) return out;
    const int rowFirst = first / copies;
    const int rowLast = (first + count - 1) / copies;
    std::optional<QList<data::DataRow>> part;
    if (rows) part = rows->mid(rowFirst, rowLast - rowFirst + 1);
    QList<data::LabelRowRecord> records =
        data::jobRowRecords(part, copies, rows ? firstRow - 1 + rowFirst : 0);
    const int skip = first - rowFirst * copies;
    const QString total = QString::number(labelCount());
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
      data::LabelRowRecord record = std::move(records[skip + i]);
      record.set(data::kIndexField, QString::number(first + i + 1));
      record.set(data::kTotalField, total);
      out.append(std::move(record));
    }
    return out;
  }
};

LabelList::LabelList(const document::LabelTemplate& tpl,
                     const std::optional<data::DataSource>& dataset,
                     const LabelSelection& selection, const document::Json& counterStates) {
  auto d = std::make_shared<Data>();
  d->tpl = tpl;
  d->copies = std::clamp(selection.copies, 1, 999);
  QList<data::DataRow> all;
  if (dataset && !dataset->rows.isEmpty()) {
    all = data::mergedRows(*dataset);
    d->dataRows = static_cast<int>(all.size());
    int from = 1, to = d->dataRows;
    if (!selection.allRows) {
      // A range that starts past the end prints the last row rather than nothing.
      from = std::clamp(selection.rangeFrom, 1, d->dataRows);
      to = std::min(d->dataRows, std::max(from, selection.rangeTo));
    }
    d->firstRow = from;
    d->rows = all.mid(from - 1, to - from + 1);
  }
  for (const document::Counter& c : tpl.counters)
    if (!c.name.isEmpty()) d->counters = true;

  d->earlier = d->counters && selection.earlier.has_value();
  if (d->counters) {
    // Number the whole list once, slice by slice, carrying the positions forward.
    document::Json states = counterStates.is_object() ? counterStates : document::Json::object();
    if (d->earlier)
      states =
          earlierStates(tpl, all, d->firstRow, d->copies, *selection.earlier, std::move(states));
    const int total = d->labelCount();
    for (int first = 0; first < total; first += kSlice) {
      d->sliceStates.append(states);
      const data::CounterAssignment assigned =
          data::assignCounters(tpl, d->plain(first, std::min(kSlice, total - first)), states);
      for (auto it = assigned.updates.begin(); it != assigned.updates.end(); ++it)
        states[it.key()] = it.value();
      d->updates = assigned.updates;
      for (const data::CounterRange& range : assigned.ranges) {
        auto found = std::find_if(d->ranges.begin(), d->ranges.end(),
                                  [&](const auto& r) { return r.name == range.name; });
        if (found == d->ranges.end()) {
          d->ranges.append(range);
          continue;
        }
        if (range.from < found->from) {
          found->from = range.from;
          found->fromText = range.fromText;
        }
        if (range.to > found->to) {
          found->to = range.to;
          found->toText = range.toText;
        }
        found->count += range.count;
      }
    }
    if (d->earlier) d->updates = document::Json::object();
  }
  d_ = std::move(d);
}

bool LabelList::hasData() const {
  return d_->rows.has_value();
}
int LabelList::dataRowCount() const {
  return d_->dataRows;
}
int LabelList::firstRow() const {
  return d_->firstRow;
}
int LabelList::rowOffset() const {
  return d_->rows ? d_->firstRow - 1 : 0;
}
int LabelList::selectedRows() const {
  return d_->selected();
}
int LabelList::copies() const {
  return d_->copies;
}
int LabelList::labelCount() const {
  return d_->labelCount();
}
bool LabelList::usesCounters() const {
  return d_->counters;
}
bool LabelList::renumbersEarlierJob() const {
  return d_->earlier;
}
const document::Json& LabelList::counterUpdates() const {
  return d_->updates;
}
const QList<data::CounterRange>& LabelList::counterRanges() const {
  return d_->ranges;
}

QString LabelList::counterText() const {
  if (d_->ranges.isEmpty()) return {};
  return QStringLiteral("（") + data::counterRangeSummary(d_->ranges) + QStringLiteral("）");
}

QList<data::LabelRowRecord> LabelList::labels(int first, int count) const {
  first = std::clamp(first, 0, labelCount());
  count = std::clamp(count, 0, labelCount() - first);
  if (count == 0) return {};
  if (!d_->counters) return d_->plain(first, count);
  // Number from the start of the slice holding `first`, then cut.
  const int slice = first / kSlice;
  const int start = slice * kSlice;
  QList<data::LabelRowRecord> out;
  out.reserve(count);
  document::Json states = d_->sliceStates[slice];
  for (int at = start; at < first + count; at += kSlice) {
    const int n = std::min(kSlice, labelCount() - at);
    data::CounterAssignment assigned = data::assignCounters(d_->tpl, d_->plain(at, n), states);
    for (auto it = assigned.updates.begin(); it != assigned.updates.end(); ++it)
      states[it.key()] = it.value();
    for (int i = 0; i < n; ++i) {
      const int index = at + i;
      if (index >= first && index < first + count) out.append(std::move(assigned.rows[i]));
    }
  }
  return out;
}

int LabelList::sendUnitCount() const {
  return d_->counters && d_->copies > 1 ? labelCount() : selectedRows();
}

QList<SendUnit> LabelList::sendUnits(int first, int count) const {
  QList<SendUnit> out;
  first = std::clamp(first, 0, sendUnitCount());
  count = std::clamp(count, 0, sendUnitCount() - first);
  if (count == 0) return out;
  out.reserve(count);
  if (d_->counters && d_->copies > 1) {
    for (data::LabelRowRecord& record : labels(first, count)) out.append({std::move(record), 1});
    return out;
  }
  if (d_->counters) {  // one copy: each label is its row's counted context
    for (data::LabelRowRecord& record : labels(first, count))
      out.append({std::move(record), d_->copies});
    return out;
  }
  // One program per row, numbered among the rows, printed `copies` times by the printer.
  std::optional<QList<data::DataRow>> part;
  if (d_->rows) part = d_->rows->mid(first, count);
  QList<data::LabelRowRecord> records =
      data::jobRowRecords(part, 1, d_->rows ? d_->firstRow - 1 + first : 0);
  const QString total = QString::number(selectedRows());
  const QString copies = QString::number(d_->copies);
  for (int i = 0; i < count; ++i) {
    data::LabelRowRecord record = std::move(records[i]);
    record.set(data::kIndexField, QString::number(first + i + 1));
    record.set(data::kTotalField, total);
    record.set(data::kCopiesField, copies);
    out.append({std::move(record), d_->copies});
  }
  return out;
}

}  // namespace kestrel::print
