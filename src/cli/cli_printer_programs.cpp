// `kestrel-cli zpl|tspl|calibration`: printer command files, one program per label.
#include "cli/cli_job_rows.h"
#include "cli/cli_registry.h"
#include "document/element_factory.h"
#include "document/template_normalise.h"
#include "host/atomic_file.h"
#include "print/calibration_page.h"
#include "print/print_job.h"
#include "print/printer_commands.h"
#include "print/program_limits.h"
#include "render/label_renderer.h"

#include <QFileInfo>

#include <cmath>

namespace kestrel::cli {

namespace {

// Parses the text as a double and gives nullopt when it is not a number or is infinite or NaN, so
// every numeric option below rejects such values the same way.
std::optional<double> number(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Any mode other than "zpl" builds TSPL; the ZPL bytes get a trailing newline appended, the TSPL
// bytes are returned as built.
QByteArray programFor(const QString& mode, const QImage& label, const print::CommandSettings& s) {
  if (mode == u"zpl") return print::buildZplBytes(label, s) + '\n';
  return print::buildTspl(label, s);
}

// Returns 0 when the bytes were written, otherwise the exit code of failWith with the write error
// behind the prefix.
int writeOutput(const QString& path, const QByteArray& bytes) {
  if (auto written = host::writeFileAtomically(path, bytes); !written)
    return failWith(QStringLiteral("保存失败: ") + written.error());
  return 0;
}

int runPrograms(const QString& mode, const QStringList& args) {
  const QString usage = QStringLiteral("用法：kestrel-cli ") + mode +
                        QStringLiteral(
                            " 模板 [--data 文件 --rows A-B] [--copies N] [--dpi D] "
                            "[--darkness N] [--speed N] [--offset-x MM --offset-y MM]") +
                        (mode == u"zpl" ? QStringLiteral(" [--z64]") : QString()) +
                        QStringLiteral(" -o 输出");
  QString templatePath, output;
  JobRowOptions rows;
  print::CommandSettings s;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    // Set only by the numeric branch below, which is tried only after the value options and --z64
    // did not match.
    std::optional<double> v;
    if (a == u"--data" && hasValue) {
      rows.dataPath = args[++i];
    } else if (a == u"--rows" && hasValue) {
      rows.rows = args[++i];
    } else if (a == u"-o" && hasValue) {
      output = args[++i];
    } else if (a == u"--z64" && mode == u"zpl") {
      s.compress = true;
    } else if (hasValue && (v = number(args[i + 1]))) {
      // Any argument followed by a number lands here, so a template path directly followed by a
      // numeric argument is taken as an option pair, matches no name and ends in the usage.
      ++i;
      // Copies are truncated (2.7 gives 2) while dpi is rounded (203.4 gives 203); darkness has
      // only an upper bound and offsets may reach ±100 mm.
      if (a == u"--copies" && *v >= 1 && *v <= 99999)
        s.copies = static_cast<int>(*v);
      else if (a == u"--dpi" && *v >= 100 && *v <= 1200)
        s.dpi = static_cast<int>(std::lround(*v));
      else if (a == u"--darkness" && *v <= 15)
        s.darkness = *v;
      else if (a == u"--speed" && *v >= 0 && *v <= 14)
        s.speed = *v;
      else if (a == u"--offset-x" && std::fabs(*v) <= 100)
        s.offsetXMm = *v;
      else if (a == u"--offset-y" && std::fabs(*v) <= 100)
        s.offsetYMm = *v;
      else
        return failWith(usage, 2);
    } else if (templatePath.isEmpty() && !a.startsWith(u"-")) {
      templatePath = a;
    } else {
      return failWith(usage, 2);
    }
  }
  // Both the template and -o are required; missing either prints the usage with exit code 2.
  if (templatePath.isEmpty() || output.isEmpty()) return failWith(usage, 2);
  auto file = readTemplateFile(templatePath);
  if (!file) return failWith(file.error());
  // Normalised in place, so the reference below and the job request both see the normalised
  // template.
  file.value().tpl = document::normaliseTemplate(file.value().tpl);
  const document::LabelTemplate& tpl = file.value().tpl;
  auto data = jobData(file.value(), rows);
  if (!data) return failWith(data.error());

  s.widthMm = tpl.label.widthMm;
  s.heightMm = tpl.label.heightMm;
  // The label size is checked against the chosen dpi before any data is rendered; its error is
  // reported as is.
  if (auto fits = print::checkProgramLabel(s.widthMm, s.heightMm, s.dpi); !fits)
    return failWith(fits.error());
  s.media = document::completeMedia(tpl);
  s.gapMm = s.media.gapMm;
  // A darkness below zero or a speed of zero or less counts as unset and takes the template's
  // media value; values given on the command line otherwise win.
  if (s.darkness < 0 && s.media.darkness >= 0) s.darkness = s.media.darkness;
  if (s.speed <= 0 && s.media.speed > 0) s.speed = s.media.speed;

  // The job pipeline renders on every core, keeps only a window of labels in memory and grows
  // the file beside the target, renamed over it at the end.
  print::PrintJobRequest request;
  request.tpl = tpl;
  request.dataset = std::move(data.value().source);
  request.allRows = data.value().allRows;
  request.settings.rangeFrom = data.value().from;
  request.settings.rangeTo = data.value().to;
  request.settings.copies = s.copies;
  // The job and the command settings carry the same copies and dpi, so the two cannot disagree.
  request.settings.printerDpi = s.dpi;
  request.action = print::JobAction::CommandFile;
  request.commandLanguage = mode;
  request.commandSettings = s;
  // The absolute folder of the output, so a relative -o still resolves against the current
  // directory.
  request.spoolFolder = QFileInfo(output).absolutePath();
  const host::CommandTable noCommands;  // a command file calls nothing on the host
  print::CommandTablePrintHost host(noCommands);
  print::JobHooks hooks;
  hooks.saveCommandFile = print::saveCommandFileTo(output);
  const print::JobResult result = print::runPrintJob(request, host, hooks);
  if (!result.ok()) return failWith(result.message);
  return 0;
}

int runCalibration(const QStringList& args) {
  const QString usage = QStringLiteral(
      "用法：kestrel-cli calibration --width MM --height MM --dpi D --mode zpl|tspl -o 输出");
  double width = 0, height = 0, dpi = 203;
  QString mode, output, printer;
  // Arguments are read strictly as name-value pairs, so a value starting with "-" is still taken
  // as a value; an odd count leaves the last one unread and is rejected below.
  for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
    const QString& a = args[i];
    const QString& value = args[i + 1];
    if (a == u"--width")
      width = number(value).value_or(0);
    else if (a == u"--height")
      height = number(value).value_or(0);
    else if (a == u"--dpi")
      dpi = number(value).value_or(0);
    else if (a == u"--mode")
      mode = value;
    else if (a == u"--printer")
      printer = value;
    else if (a == u"-o")
      output = value;
    else
      return failWith(usage, 2);
  }
  // Unreadable numbers became 0 above and fail these ranges; dpi keeps 203 when --dpi is not
  // given.
  if (args.size() % 2 != 0 || width < 5 || width > 1000 || height < 5 || height > 1000 ||
      dpi < 100 || dpi > 1200 || (mode != u"zpl" && mode != u"tspl") || output.isEmpty())
    return failWith(usage, 2);
  print::CommandSettings s;
  s.widthMm = width;
  s.heightMm = height;
  // Rounded only for the command settings, e.g. 203.6 gives 204; the check and the page rendering
  // get the unrounded value.
  s.dpi = static_cast<int>(std::lround(dpi));
  if (auto fits = print::checkProgramLabel(width, height, dpi); !fits)
    return failWith(fits.error());
  // The page is written as one program straight to the file, without the job pipeline that
  // runPrograms uses.
  return writeOutput(
      output, programFor(mode, print::renderCalibrationPage(width, height, dpi, printer), s));
}

// zpl and tspl share runPrograms and differ only in the mode string, which also decides whether
// --z64 is accepted.
const CliRegistration zpl(
    "zpl", "zpl TEMPLATE [--data FILE --rows A-B] [--copies N] [--dpi D] [--z64] ... -o OUT.zpl",
    [](const QStringList& args) { return runPrograms(QStringLiteral("zpl"), args); });
const CliRegistration tspl(
    "tspl", "tspl TEMPLATE [--data FILE --rows A-B] [--copies N] [--dpi D] ... -o OUT.tspl",
    [](const QStringList& args) { return runPrograms(QStringLiteral("tspl"), args); });
const CliRegistration calibration(
    "calibration", "calibration --width MM --height MM --dpi D --mode zpl|tspl -o OUT",
    runCalibration);

}  // namespace

}  // namespace kestrel::cli
