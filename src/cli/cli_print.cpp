// `kestrel-cli print`: runs a real print job (driver pages or ZPL/TSPL) through the host's
// printers, or saves the ZPL/TSPL command file, and prints the job's record as JSON. Counter
// positions are read from and committed to the same settings store the application uses, and
// the job leaves its records in the application's print history.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"
#include "data/counter_store.h"
#include "data/master_detail.h"
#include "data/spreadsheet_import.h"
#include "document/element_factory.h"
#include "document/template_normalise.h"
#include "host/atomic_file.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "host/host_services.h"
#include "host/key_value_store.h"
#include "print/job_record.h"
#include "print/print_history.h"
#include "print/print_job.h"
#include "print/printer_derived_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <cmath>
#include <cstdio>

namespace kestrel::cli {
namespace {

// How long a job waits for another job in another process to commit its counter positions.
constexpr int kCounterLockWaitMs = 10 * 60 * 1000;

const char* const kUsage =
    "print TEMPLATE [--data FILE] [--rows A-B] [--copies N] --printer NAME\n"
    "      [--mode driver|zpl|tspl] [--dpi D] [--darkness N] [--speed N]\n"
    "      [--offset-x MM] [--offset-y MM] [--save FILE]   print, or save the command file";

int usage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr, QStringLiteral("用法：kestrel-cli ") + QString::fromUtf8(kUsage));
  return 2;
}

std::optional<double> number(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

struct Options {
  QString templatePath, dataPath, rows, printer, mode, savePath;
  int copies = 1;
  std::optional<int> dpi, darkness, speed;
  std::optional<double> offsetX, offsetY;
};

// Fills `options`; an empty result means the line was understood.
QString parseOptions(const QStringList& args, Options& o) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(u"--")) {
      if (!o.templatePath.isEmpty()) return QStringLiteral("多余的参数：") + a;
      o.templatePath = a;
      continue;
    }
    if (i + 1 >= args.size()) return a + QStringLiteral(" 后面缺少参数");
    const QString value = args[++i];
    const std::optional<double> v = number(value);
    auto whole = [&](double lo, double hi) -> std::optional<int> {
      if (!v || *v != std::trunc(*v) || *v < lo || *v > hi) return std::nullopt;
      return static_cast<int>(*v);
    };
    if (a == u"--data") {
      o.dataPath = value;
    } else if (a == u"--rows") {
      o.rows = value;
    } else if (a == u"--printer") {
      o.printer = value;
    } else if (a == u"--save") {
      o.savePath = value;
    } else if (a == u"--mode") {
      if (value != u"driver" && value != u"zpl" && value != u"tspl")
        return QStringLiteral("--mode 应为 driver、zpl 或 tspl");
      o.mode = value;
    } else if (a == u"--copies") {
      const auto n = whole(1, 999);
      if (!n) return QStringLiteral("--copies 应为 1–999 的整数");
      o.copies = *n;
    } else if (a == u"--dpi") {
      if (!(o.dpi = whole(100, 1200))) return QStringLiteral("--dpi 应为 100–1200 的整数");
    } else if (a == u"--darkness") {
      if (!(o.darkness = whole(0, 15))) return QStringLiteral("--darkness 应为 0–15 的整数");
    } else if (a == u"--speed") {
      if (!(o.speed = whole(0, 14))) return QStringLiteral("--speed 应为 0–14 的整数");
    } else if (a == u"--offset-x" || a == u"--offset-y") {
      if (!v || std::fabs(*v) > 50) return a + QStringLiteral(" 应在 -50 到 50 毫米之间");
      (a == u"--offset-x" ? o.offsetX : o.offsetY) = *v;
    } else {
      return QStringLiteral("未知的选项：") + a;
    }
  }
  if (o.templatePath.isEmpty()) return QStringLiteral("缺少模板文件");
  // A command file in a named language needs no printer; everything else does.
  const bool namedLanguage = o.mode == u"zpl" || o.mode == u"tspl";
  if (o.printer.isEmpty() && !(o.savePath.size() && namedLanguage))
    return QStringLiteral("缺少 --printer");
  return {};
}

// "A-B" or "A", 1-based; the job's own range rules handle reversed or too-long ranges.
bool parseRows(const QString& text, int& from, int& to) {
  const QStringList parts = text.split(u'-');
  if (parts.size() > 2) return false;
  bool okA = false, okB = true;
  from = parts[0].trimmed().toInt(&okA);
  to = parts.size() > 1 ? parts[1].trimmed().toInt(&okB) : from;
  return okA && okB && from >= 1 && to >= 1;
}

void printJson(const host::Json& json) {
  writeLine(stdout,
            QString::fromStdString(json.dump(2, ' ', false, host::Json::error_handler_t::replace)));
}

// The template, its data and the row range of a job; 0 when loaded, else the exit code.
int loadJob(const QString& templatePath, const QString& dataPath, const QString& rows,
            print::PrintJobRequest& request) {
  auto file = readTemplateFile(templatePath);
  if (!file) return failWith(file.error());
  request.tpl = document::normaliseTemplate(file.value().tpl);
  request.templatePath = QFileInfo(templatePath).absoluteFilePath();
  auto dataset = loadData(file.value(), dataPath);
  if (!dataset) return failWith(dataset.error());
  request.dataset = dataset.value();
  const bool hasData = request.dataset && !request.dataset->rows.isEmpty();
  print::PrintSettings& s = request.settings;
  if (!rows.isEmpty()) {
    if (!hasData) return failWith(QStringLiteral("模板没有数据，不能指定行范围"));
    if (!parseRows(rows, s.rangeFrom, s.rangeTo))
      return failWith(QStringLiteral("--rows 应写成 A-B 或 A（从 1 起）：") + rows, 2);
    // A range that starts past the data would quietly print the last row instead. Rows count
    // as the job counts them (master-detail rows merged).
    const int dataRows = static_cast<int>(data::mergedRows(*request.dataset).size());
    if (s.rangeFrom > dataRows)
      return failWith(
          QStringLiteral("--rows 从第 %1 行开始，但数据只有 %2 行").arg(s.rangeFrom).arg(dataRows));
    request.allRows = false;
  }
  return 0;
}

// Runs the job, committing counter positions to the settings store when it ended well, and
// prints its record; the exit code says whether everything, the commit included, succeeded.
int runJob(const print::PrintJobRequest& request, print::PrintHost& host, print::JobHooks hooks,
           host::KeyValueStore& settingsStore) {
  // The same history file the application keeps; a record that cannot be stored never fails
  // the job.
  const host::StoreRegistry stores;
  const print::PrintHistory history = print::PrintHistory::inFolder(stores.folder());
  hooks.recordHistory = [&history](const print::HistoryRecord& record) {
    if (auto added = history.add(record); !added)
      writeLine(stderr, QStringLiteral("打印记录未能保存：") + added.error());
  };
  QString commitProblem;
  hooks.commitCounters = [&](const document::Json& updates) {
    data::mergeCounterStates(settingsStore, updates);
    if (auto flushed = settingsStore.flush(); !flushed) commitProblem = flushed.error();
  };
  print::JobResult result = print::runPrintJob(request, host, hooks);
  // The labels went out, but the next job would number them again: the record must not claim
  // the positions were kept, and the run is not a success.
  if (!commitProblem.isEmpty()) result.countersCommitted = false;
  printJson(print::jobResultToJson(result));
  if (!result.ok()) {
    if (!result.message.isEmpty()) writeLine(stderr, result.message);
    return 1;
  }
  if (!commitProblem.isEmpty()) {
    writeLine(stderr, QStringLiteral("作业已完成，但流水号位置未能保存（") + commitProblem +
                          QStringLiteral("）；下次打印前请到流水号里手动调整「下一个号」"));
    return 1;
  }
  return 0;
}

}  // namespace

int runPrintCli(const QStringList& args) {
  Options o;
  if (const QString problem = parseOptions(args, o); !problem.isEmpty()) return usage(problem);

  print::PrintJobRequest request;
  // A malformed range is a malformed command line: the usage follows the message.
  if (const int failed = loadJob(o.templatePath, o.dataPath, o.rows, request))
    return failed == 2 ? usage(QString()) : failed;
  print::PrintSettings& s = request.settings;

  host::CommandTable table;
  host::registerHostCommands(table);
  print::CommandTablePrintHost host(table);
  host::StoreRegistry stores;
  // Jobs in other processes number from the same positions: from reading them to committing
  // this job's, no other job may take them. The store is read only once the lock is held.
  // A folder that cannot be made fails the commit later, with its own message.
  (void)host::createFolders(stores.folder());
  QLockFile counterLock(QDir(stores.folder()).filePath(QStringLiteral("counters.lock")));
  counterLock.setStaleLockTime(0);  // only a lock whose process is gone is stale
  if (!counterLock.tryLock(kCounterLockWaitMs) && counterLock.error() == QLockFile::LockFailedError)
    return failWith(QStringLiteral("流水号正被另一个打印任务使用，请稍后再试"));
  const std::shared_ptr<host::KeyValueStore> settingsStore =
      stores.open(QStringLiteral("settings.json"));
  for (const QString& message : data::setAsideUnreadableCounterStates(*settingsStore, request.tpl))
    writeLine(stderr, message);
  request.counterStates = data::readCounterStates(*settingsStore);

  s.printer = o.printer;
  if (!o.printer.isEmpty()) {
    const auto listed = table.callSync("list_printers", host::Json::object());
    // A listing that failed says nothing about whether the printer exists.
    if (!listed) return failWith(QStringLiteral("无法读取打印机列表：") + listed.error());
    const QList<print::PrinterInfo> printers = print::printerListFromJson(listed.value());
    for (const print::PrinterInfo& p : printers)
      if (p.name == o.printer) request.printer = p;
    if (!request.printer)
      return failWith(QStringLiteral("找不到打印机「") + o.printer + QStringLiteral("」"));
    if (const auto profiles = settingsStore->get("printerProfiles");
        profiles && profiles->is_object() && profiles->contains(o.printer.toStdString())) {
      request.profile =
          print::printerProfileFromJson(o.printer, profiles->at(o.printer.toStdString()));
    }
    const auto probed =
        table.callSync("probe_printer", host::Json{{"printer", o.printer.toStdString()}});
    if (probed) request.capabilities = print::capabilitiesFromJson(probed.value());
  }

  // The dialog's choices, made the way it makes them when it opens.
  s.mode = o.mode.isEmpty() ? print::recommendMode(request.tpl, request.printer, request.profile)
                            : o.mode;
  s.copies = o.copies;
  print::applyPrinterAndMedia(s, request.tpl, request.profile, request.capabilities,
                              request.printer);
  if (o.speed) s.speed = *o.speed;
  if (o.darkness) s.darkness = *o.darkness;
  s.offsetXMm = o.offsetX.value_or(s.offsetXMm);
  s.offsetYMm = o.offsetY.value_or(s.offsetYMm);
  if (o.dpi) {
    if (s.mode == u"driver" && o.savePath.isEmpty())
      s.dpi = *o.dpi;
    else
      s.printerDpi = *o.dpi;
  }
  if (!o.savePath.isEmpty()) {
    request.action = print::JobAction::CommandFile;
    if (o.mode == u"zpl" || o.mode == u"tspl") request.commandLanguage = o.mode;
  }

  print::JobHooks hooks;
  hooks.status = [](const print::JobStatusLine& line) { writeLine(stderr, line.text); };
  hooks.saveCommandFile = print::saveCommandFileTo(o.savePath);
  return runJob(request, host, hooks, *settingsStore);
}

namespace {

// `kestrel-cli pdf`: the same job as `print` (rows, copies, counters, sheet layout and start
// cell), written to a PDF file instead of a printer.
const char* const kPdfUsage =
    "pdf TEMPLATE [--data FILE] [--rows A-B] [--copies N] [--dpi 203|300|600] [--start S]\n"
    "      [--vector] -o OUT.pdf   export the labels as a PDF (bitmaps, or text and shapes)";

int pdfUsage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr, QStringLiteral("用法：kestrel-cli ") + QString::fromUtf8(kPdfUsage));
  return 2;
}

int runPdfCli(const QStringList& args) {
  QString templatePath, dataPath, rows, output;
  int copies = 1, dpi = 300, start = 1;
  bool vector = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--vector") {
      vector = true;
      continue;
    }
    if (!a.startsWith(u'-')) {
      if (!templatePath.isEmpty()) return pdfUsage(QStringLiteral("多余的参数：") + a);
      templatePath = a;
      continue;
    }
    if (i + 1 >= args.size()) return pdfUsage(a + QStringLiteral(" 后面缺少参数"));
    const QString value = args[++i];
    bool whole = false;
    const int n = value.toInt(&whole);
    if (a == u"--data") {
      dataPath = value;
    } else if (a == u"--rows") {
      rows = value;
    } else if (a == u"-o" || a == u"--output") {
      output = value;
    } else if (a == u"--copies") {
      if (!whole || n < 1 || n > 999) return pdfUsage(QStringLiteral("--copies 应为 1–999 的整数"));
      copies = n;
    } else if (a == u"--dpi") {
      if (!whole || (n != 203 && n != 300 && n != 600))
        return pdfUsage(QStringLiteral("--dpi 应为 203、300 或 600"));
      dpi = n;
    } else if (a == u"--start") {
      if (!whole || n < 1) return pdfUsage(QStringLiteral("--start 应为从 1 起的格子序号"));
      start = n;
    } else {
      return pdfUsage(QStringLiteral("未知的选项：") + a);
    }
  }
  if (templatePath.isEmpty()) return pdfUsage(QStringLiteral("缺少模板文件"));
  if (output.isEmpty()) return pdfUsage(QStringLiteral("缺少 -o 输出文件"));

  print::PrintJobRequest request;
  if (const int failed = loadJob(templatePath, dataPath, rows, request)) return failed;
  request.action = print::JobAction::Pdf;
  request.pdfVector = vector;
  print::PrintSettings& s = request.settings;
  s.copies = copies;
  s.dpi = dpi;
  s.startSlot = start;

  host::CommandTable table;
  print::CommandTablePrintHost host(table);  // a PDF export never calls the host
  host::StoreRegistry stores;
  const std::shared_ptr<host::KeyValueStore> settingsStore =
      stores.open(QStringLiteral("settings.json"));
  request.counterStates = data::readCounterStates(*settingsStore);
  print::JobHooks hooks;
  hooks.choosePdfPath = [output](const print::PdfOffer&) { return std::optional<QString>(output); };
  return runJob(request, host, hooks, *settingsStore);
}

const CliRegistration registration("print", kUsage, runPrintCli);
const CliRegistration pdfRegistration("pdf", kPdfUsage, runPdfCli);
}  // namespace

}  // namespace kestrel::cli
