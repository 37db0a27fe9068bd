// Job records for the command line.
#include "cli/cli_job_rows.h"

#include "data/counters.h"
#include "data/master_detail.h"
#include "data/spreadsheet_import.h"
#include "host/host_services.h"

#include <QFileInfo>

namespace kestrel::cli {

// Chooses the data source: the template's own, or a spreadsheet that replaces it when a data path
// is set. It then checks the range text against that source's row count and stores the range
// without picking any rows. Spreadsheet warnings go to standard error and do not stop the job.
host::Result<JobData> jobData(const document::TemplateFile& file, const JobRowOptions& options) {
  JobData out;
  out.source = file.dataset;
  if (!options.dataPath.isEmpty()) {
    host::FileAccess files;
    auto bytes = files.readFile(options.dataPath);
    if (!bytes) return host::fail(bytes.error());
    auto imported = data::importSpreadsheet(QFileInfo(options.dataPath).fileName(), bytes.value());
    if (!imported) return host::fail(imported.error());
    for (const QString& warning : imported.value().warnings) writeLine(stderr, warning);
    out.source = std::move(imported.value().source);
  }
  if (out.source && !out.source->rows.isEmpty()) {
    // Merging a master keeps one row per detail row, so the count is the rows'.
    const int count = static_cast<int>(out.source->rows.size());
    if (!options.rows.isEmpty()) {
      // For example, "3-7" gives 3 to 7, and "4" gives 4 to 4 because okB stays true. "3-" fails
      // on the empty second part, and "1-2-3" is refused for having three parts. With 10 rows,
      // "0-5" and "5-11" fail.
      const QStringList parts = options.rows.split(u'-');
      bool okA = false, okB = true;
      out.from = parts.value(0).toInt(&okA);
      out.to = parts.size() > 1 ? parts.value(1).toInt(&okB) : out.from;
      if (!okA || !okB || parts.size() > 2 || out.from < 1 || out.to < out.from || out.to > count)
        return host::fail(QStringLiteral("行范围应在 1–%1 之间：").arg(count) + options.rows);
      out.allRows = false;
    }
  } else if (!options.rows.isEmpty()) {
    // A range given for a template without data rows is an error, not something silently ignored.
    return host::fail(QStringLiteral("模板没有数据，不能指定行范围"));
  }
  return out;
}

// Uses the same choice of source as jobData, but this one merges the rows and slices them before
// building records with copies per row and counters.
host::Result<QList<data::LabelRowRecord>> jobRecords(const document::TemplateFile& file,
                                                     const JobRowOptions& options) {
  std::optional<data::DataSource> source = file.dataset;
  if (!options.dataPath.isEmpty()) {
    host::FileAccess files;
    auto bytes = files.readFile(options.dataPath);
    if (!bytes) return host::fail(bytes.error());
    auto imported = data::importSpreadsheet(QFileInfo(options.dataPath).fileName(), bytes.value());
    if (!imported) return host::fail(imported.error());
    for (const QString& warning : imported.value().warnings) writeLine(stderr, warning);
    source = imported.value().source;
  }
  std::optional<QList<data::DataRow>> rows;
  int before = 0;
  if (source && !source->rows.isEmpty()) {
    const QList<data::DataRow> all = data::mergedRows(*source);
    int first = 1, last = static_cast<int>(all.size());
    if (!options.rows.isEmpty()) {
      const QStringList parts = options.rows.split(u'-');
      bool okA = false, okB = true;
      first = parts.value(0).toInt(&okA);
      last = parts.size() > 1 ? parts.value(1).toInt(&okB) : first;
      if (!okA || !okB || parts.size() > 2 || first < 1 || last < first || last > all.size())
        return host::fail(QStringLiteral("行范围应在 1–%1 之间：").arg(all.size()) + options.rows);
    }
    // The slice takes the 1-based, inclusive range. For example, "3-5" becomes mid(2, 3), which is
    // rows 3, 4 and 5. The value before = 2 tells jobRowRecords how many rows come ahead of the
    // slice.
    rows = all.mid(first - 1, last - first + 1);
    before = first - 1;
  } else if (!options.rows.isEmpty()) {
    return host::fail(QStringLiteral("模板没有数据，不能指定行范围"));
  }
  // Without data rows, rows stays empty (nullopt). Counters start from an empty JSON state, so
  // every run numbers from the beginning.
  const auto records = data::jobRowRecords(rows, options.copies, before);
  return data::assignCounters(file.tpl, records, document::Json::object()).rows;
}

}  // namespace kestrel::cli
