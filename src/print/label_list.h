// The labels of a print job in print order: the selected data rows (or one row of variable
// defaults), each repeated for its copies, with the system values and counter numbers every
// label carries. Labels are made on demand in slices, so a job of a million labels never holds
// them all; the counter ranges and pending position updates are known up front.
#pragma once

#include "data/counters.h"
#include "data/data_source.h"
#include "document/label_template.h"

#include <QPair>

#include <memory>
#include <optional>

namespace kestrel::print {

// Printing labels of an earlier job again (the printer jammed at label 37): where that job's
// rows began and the number each counter gave its first label, so every label gets the number
// it had then. Those numbers were used up by that job: nothing is left to commit.
struct EarlierNumbering {
  int firstRow = 1;                      // the earlier job's first data row, 1-based
  QList<QPair<QString, qint64>> firsts;  // counter name, the number of the job's first label
};

struct LabelSelection {
  int copies = 1;       // 1..999
  bool allRows = true;  // false: rangeFrom..rangeTo
  int rangeFrom = 1;    // 1-based
  int rangeTo = 1;
  std::optional<EarlierNumbering> earlier;
};

// One program a ZPL/TSPL job sends: the label's values and the printer's copy count.
struct SendUnit {
  data::LabelRowRecord record;
  int copies = 1;
};

// Immutable and cheap to copy; safe to read from several threads.
class LabelList {
 public:
  // `dataset` without rows counts as no data. `counterStates` is the settings' `counters` map.
  LabelList(const document::LabelTemplate& tpl, const std::optional<data::DataSource>& dataset,
            const LabelSelection& selection,
            const document::Json& counterStates = document::Json::object());

  bool hasData() const;
  int dataRowCount() const;  // rows of the data source after master lookup; 0 without data
  int firstRow() const;      // 1-based first selected data row (1 without data)
  int rowOffset() const;     // added to a label's row position: firstRow() - 1 for a range
  int selectedRows() const;  // 1 without data
  int copies() const;
  int labelCount() const;  // selectedRows() × copies()

  // Labels [first, first + count), clipped to the list.
  QList<data::LabelRowRecord> labels(int first, int count) const;

  bool usesCounters() const;
  // Numbers given as an earlier job gave them (nothing to commit).
  bool renumbersEarlierJob() const;
  // The pending position updates (settings `counters` records by key) and each counter's range.
  const document::Json& counterUpdates() const;
  const QList<data::CounterRange>& counterRanges() const;
  // "（序列号 SN-00001～SN-00006）" when counters number this job, else "".
  QString counterText() const;

  // ZPL and TSPL: with counters and more than one copy every label is its own program with
  // a copy count of 1 (each copy carries its own number); otherwise one program per row with
  // a copy count of copies().
  int sendUnitCount() const;
  QList<SendUnit> sendUnits(int first, int count) const;

 private:
  struct Data;
  std::shared_ptr<const Data> d_;
};

}  // namespace kestrel::print
