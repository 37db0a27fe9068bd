// A print job from start to verdict, independent of any window: the label list with counter
// numbers, rendering on worker threads (emitted in order), encoding, streaming to the host in
// batches, following the spooler job, committing the counters once when the job ended well,
// and the record of what happened. The print dialog drives it through PrintJobRunner
// (print_job_runner.h); `kestrel-cli print` and the tests call runPrintJob directly.
#pragma once

#include "data/counters.h"
#include "data/data_source.h"
#include "document/label_template.h"
#include "host/host_services.h"
#include "host/json.h"
#include "host/result.h"
#include "print/command_settings.h"
#include "print/job_control.h"
#include "print/label_list.h"
#include "print/print_host.h"
#include "print/print_settings.h"
#include "print/printer_rules.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <functional>
#include <optional>

namespace kestrel::print {

enum class JobAction {
  Print,        // "开始打印": driver pages or ZPL/TSPL by `settings.mode`
  CommandFile,  // a ZPL or TSPL command file, saved through JobHooks::saveCommandFile
  Pdf,          // PDF export to the path JobHooks::choosePdfPath gives
};

struct HistoryRecord;

// The language of the row text a print history record keeps: the print dialog's.
enum class RecordLanguage { Zh, En };

struct PrintJobRequest {
  document::LabelTemplate tpl;              // normalised
  std::optional<data::DataSource> dataset;  // nothing or no rows: one label of defaults
  PrintSettings settings;                   // printer, mode, copies, range, dpi, offsets...
  bool allRows = true;                      // false: settings.rangeFrom..rangeTo
  JobAction action = JobAction::Print;
  std::optional<PrinterInfo> printer;  // the `list_printers` record of settings.printer
  std::optional<PrinterCapabilities> capabilities;  // its `probe_printer` answer, if any
  std::optional<PrinterProfile> profile;            // its profile, if one is stored
  // Command files: "zpl" or "tspl" chooses the language; empty: the printer's classification.
  QString commandLanguage;
  // Command files: the folder the file grows in while the job runs; empty: the temporary
  // folder. The command line spools into the target's folder so saving is a rename.
  QString spoolFolder;
  // Command files from the command line: the programs' settings exactly as given there (one
  // program per row, `copies` set per program), instead of those derived from the printer.
  std::optional<CommandSettings> commandSettings;
  document::Json counterStates = document::Json::object();  // settings `counters`
  int renderThreads = 0;  // labels rendered at once; 0 = one per core
  RecordLanguage recordLanguage = RecordLanguage::Zh;
  // The template's file when it was opened from one (kept in the history record), or "".
  QString templatePath;
  // PDF export: false, each label a lossless bitmap at `settings.dpi`; true, the elements
  // drawn as PDF text and shapes (searchable, sharp at any zoom).
  bool pdfVector = false;
  // Printing labels of an earlier job again: counters give each label its number from then,
  // and no counter moves.
  std::optional<EarlierNumbering> earlier;
};

enum class JobPhase { Prepare, Render, Send };
QString jobPhaseText(JobPhase phase);  // "准备", "渲染", "发送"

struct JobProgress {
  JobPhase phase = JobPhase::Prepare;
  int done = 0;
  int total = 0;
};

// The job status line shown while the spooler job is followed.
struct JobStatusLine {
  QString text;
  bool busy = false;
  bool error = false;
};

enum class JobOutcome {
  Succeeded,
  Failed,
  Cancelled,  // by the user, or a save dialog closed: silent, nothing committed, no history
};

// What happened, as the dialog shows it and print history stores it.
struct JobResult {
  JobOutcome outcome = JobOutcome::Failed;
  bool ok() const { return outcome == JobOutcome::Succeeded; }

  QString message;         // the result line: the report, or the error text
  QString historyMessage;  // the text a history record keeps (report plus host log)
  QString counterText;     // "（序列号 SN-00001～SN-00006）" or ""
  document::Json counterUpdates = document::Json::object();  // pending position records
  QList<data::CounterRange> counterRanges;
  bool countersCommitted = false;

  JobAction action = JobAction::Print;
  QString mode;            // "driver", "zpl" or "tspl" (a command file's language)
  QString printer;         // "" when none was involved
  QString jobName;         // template name + " (" + rows + "张)"
  quint32 jobId = 0;       // the spooler's job id; 0 when none
  int rows = 0;            // selected rows
  int labels = 0;          // labels printed (rows × copies)
  int programs = 0;        // ZPL/TSPL programs sent or saved
  int pages = 0;           // driver pages sent
  double dpi = 0;          // the resolution the labels were rendered at
  QString savedPath;       // command files and PDFs: where it was saved ("" when unknown)
  bool pdfVector = false;  // PDF export drew text and shapes rather than bitmaps
  PrintSettings settings;
  bool allRows = true;
  QDateTime startedAt;
  QDateTime finishedAt;
  QString statusText;  // the last job status line when the job was followed

  // What the print history keeps about the job besides the above.
  QString templateId;
  QString templateName;  // jobBaseName
  double widthMm = 0;
  double heightMm = 0;
  QString dataSourceName;  // "" without data
  int dataRows = 0;        // rows of the data source; 0 without data
  int firstRow = 1;        // first selected row (1-based)
  int layoutPages = 0;     // pages the labels fill: sheets in sheet layout, else labels
  RecordLanguage recordLanguage = RecordLanguage::Zh;
  QString templatePath;
  // What the job printed (template and data), to tell later whether the file still holds it;
  // only for jobs that have a template file and a history to record into.
  QString contentDigest;
  bool reprint = false;  // labels of an earlier job printed again with their numbers
};

// A finished command file, waiting to be saved by whoever started the job.
struct CommandFileOffer {
  QString defaultName;      // template name (or "标签") + ".zpl" / ".tspl"
  host::FileFilter filter;  // "ZPL" {zpl, prn} or "TSPL" {tspl, prn}
  QString language;         // "zpl" or "tspl"
  QString spoolPath;        // the whole file, written by the job; removed after the offer
  qint64 size = 0;
};

// Where a PDF export should go, asked before the first label is rendered: the file grows in
// the target folder page by page and is renamed into place when complete.
struct PdfOffer {
  QString defaultName;      // the template name made safe for a file name + ".pdf"
  host::FileFilter filter;  // "PDF" {pdf}
};
using PdfPathChooser = std::function<std::optional<QString>(const PdfOffer&)>;

// The saved path ("" when saved without a known path), nothing when the user cancelled, or
// a failure with its message.
using CommandFileSaver =
    std::function<host::Result<std::optional<QString>>(const CommandFileOffer&)>;

// Saves to `path` (replacing it atomically); for the command line and tests. A spool file in
// the same folder is renamed onto `path` instead of copied.
CommandFileSaver saveCommandFileTo(const QString& path);

// Every hook is called on the job's thread; any may be empty.
struct JobHooks {
  std::function<void(const JobProgress&)> progress;
  // The flow's own result, before the spooler job is followed (and for flows that are not
  // followed, just before the final record).
  std::function<void(const JobResult&)> reported;
  std::function<void(const JobStatusLine&)> status;
  CommandFileSaver saveCommandFile;  // empty: command files end as cancelled
  PdfPathChooser choosePdfPath;      // nothing or empty: the PDF export ends as cancelled
  // Called exactly once for a job that ended well and numbered labels; never otherwise.
  std::function<void(const document::Json& updates)> commitCounters;
  // The job's print history records: one for every job that was not cancelled, when its flow
  // reported, and a second one when the spooler job then failed. May be called after whoever
  // started the job is gone; storage failures are the hook's own business.
  std::function<void(const HistoryRecord&)> recordHistory;
};

// Runs the whole job on the calling thread (not the window's: it blocks until the spooler
// job's verdict, up to 90 seconds after sending) and returns the final record.
JobResult runPrintJob(const PrintJobRequest& request, PrintHost& host, const JobHooks& hooks,
                      JobControl& control, JobClock& clock);
JobResult runPrintJob(const PrintJobRequest& request, PrintHost& host, const JobHooks& hooks = {});

// Template name, or "标签" when it has none.
QString jobBaseName(const document::LabelTemplate& tpl);
// jobBaseName + " (" + selected rows + "张)".
QString jobName(const document::LabelTemplate& tpl, int selectedRows);

}  // namespace kestrel::print

Q_DECLARE_METATYPE(kestrel::print::JobProgress)
Q_DECLARE_METATYPE(kestrel::print::JobStatusLine)
Q_DECLARE_METATYPE(kestrel::print::JobResult)
