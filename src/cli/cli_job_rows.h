// The label records a command-line job prints: the rows of a data file (or of the data saved in
// the template), limited to a range, numbered by the template's counters.
#pragma once

#include "cli/cli_common.h"

namespace kestrel::cli {

struct JobRowOptions {
  QString dataPath;  // a spreadsheet; empty: the template's own data, if any
  QString rows;      // "A-B", "A" or empty for every row (1-based, inclusive)
  int copies = 1;    // records per row
};

// The data a command-line job prints and the chosen range, checked.
struct JobData {
  std::optional<data::DataSource> source;  // nothing or no rows: one label of defaults
  bool allRows = true;
  int from = 1;  // 1-based, inclusive; used when not allRows
  int to = 1;
};
host::Result<JobData> jobData(const document::TemplateFile& file, const JobRowOptions& options);

// One record per label in print order, counters assigned from a fresh position.
host::Result<QList<data::LabelRowRecord>> jobRecords(const document::TemplateFile& file,
                                                     const JobRowOptions& options);

}  // namespace kestrel::cli
