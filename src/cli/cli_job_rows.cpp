// Job records for the command line.
#include "cli/cli_job_rows.h"

#include "data/counters.h"
#include "data/master_detail.h"
#include "data/spreadsheet_import.h"
#include "host/host_services.h"

#include <QFileInfo>

namespace kestrel::cli {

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
    rows = all.mid(first - 1, last - first + 1);
    before = first - 1;
  } else if (!options.rows.isEmpty()) {
    return host::fail(QStringLiteral("模板没有数据，不能指定行范围"));
  }
  const auto records = data::jobRowRecords(rows, options.copies, before);
  return data::assignCounters(file.tpl, records, document::Json::object()).rows;
}

}  // namespace kestrel::cli
