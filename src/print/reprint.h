// Printing the labels of an earlier job again from its history record: the job's template file
// with its data, the job's settings, a row range inside the rows the job printed (the printer
// jammed at row 37: print 37 onwards again), and counters that give every label the number it
// had the first time. The file may have changed or gone since; the caller says so and lets the
// user decide.
#pragma once

#include "document/template_file.h"
#include "host/host_services.h"
#include "print/print_history.h"
#include "print/print_job.h"

#include <optional>

namespace kestrel::print {

// A digest of what a job printed: the template as it is saved, and its data rows. A file that
// still holds the same template and data gives the same digest.
QString jobContentDigest(const document::LabelTemplate& tpl,
                         const std::optional<data::DataSource>& dataset);

// A record can be printed again when it names its template file.
bool canReprint(const HistoryRecord& record);

enum class ReprintFileState {
  Same,     // the file holds what the job printed
  Changed,  // the file was changed since (or the record is too old to tell)
  Gone,     // the file cannot be read any more
};

struct ReprintSource {
  ReprintFileState state = ReprintFileState::Gone;
  std::optional<document::TemplateFile> file;  // the file as it is now (normalised template)
  QString problem;                             // why the file could not be read
};

// Reads the record's template file (not on the window's thread: it may be large).
ReprintSource readReprintSource(const HistoryRecord& record, host::FileAccess& files);

// What to tell the user about a file that is not the one the job printed, or "" when it is:
// "模板文件已不在：…" or "模板文件在这次打印之后改过了：…".
QString reprintFileText(const HistoryRecord& record, const ReprintSource& source);

// The rows a reprint may choose from: the job's rows (0, 0 without data).
struct ReprintRows {
  int from = 0;
  int to = 0;
};
ReprintRows reprintRows(const HistoryRecord& record);

// The job that prints rows [from, to] of the record's job again (clamped to the job's rows),
// with the record's settings and copies, from `file` (its template path kept for the record).
PrintJobRequest reprintRequest(const HistoryRecord& record, const document::TemplateFile& file,
                               int from, int to);

// The numbering of a reprint: where the job's rows began and each counter's first number.
EarlierNumbering earlierNumbering(const HistoryRecord& record);

}  // namespace kestrel::print
