// Calibration page and media sensing calls.
#include "print/one_shot_calls.h"

#include "document/element_factory.h"
#include "document/sheet_layout.h"
#include "host/base64.h"
#include "print/calibration_page.h"
#include "print/printer_commands.h"
#include "print/printer_derived_settings.h"

#include <QBuffer>

#include <cmath>

namespace kestrel::print {
namespace {

// These job names are what the spooler and printer queue show for the one-shot calls.
const QString kCalibrationJob = QStringLiteral("校准页");
const QString kMediaSenseJob = QStringLiteral("测纸");
// Black-and-white driver output cuts at this grey level.
constexpr int kMonoThreshold = 160;

// Both calls fail with this same text when the context has no printer.
host::Failure noPrinter() {
  return host::fail(QStringLiteral("请选择打印机"));
}

// Only these two mode strings build raw printer programs; every other mode takes the driver path.
bool isDirect(const QString& mode) {
  return mode == u"zpl" || mode == u"tspl";
}

// Encodes the image as PNG into an in-memory buffer, then base64, as the print_bitmaps page entry
// carries it.
QString pngBase64(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return host::encodeBase64(bytes);
}

// Raw bytes go to the printer unchanged as base64 under dataBase64, with the given job name.
OneShotCall rawCall(const QString& printer, const QString& jobName, const QByteArray& bytes) {
  return {"print_raw", host::Json{{"printer", printer.toStdString()},
                                  {"jobName", jobName.toStdString()},
                                  {"dataBase64", host::encodeBase64(bytes).toStdString()}}};
}

}  // namespace

PageSize driverPageSize(const document::LabelTemplate& tpl) {
  const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);
  // In sheet layout the driver page is the whole sheet from the computed geometry; otherwise it is
  // exactly one label.
  if (g.sheet.mode == u"sheet") return {g.sheet.sheetWidthMm, g.sheet.sheetHeightMm};
  return {tpl.label.widthMm, tpl.label.heightMm};
}

host::Result<OneShotCall> calibrationPageCall(const OneShotContext& c) {
  if (!c.printer) return noPrinter();
  const PrintSettings& s = c.settings;
  if (isDirect(s.mode)) {
    // Direct modes render one label at the printer's own resolution, never the sheet, since the
    // program describes a single label.
    const QImage page =
        renderCalibrationPage(c.tpl.label.widthMm, c.tpl.label.heightMm, s.printerDpi, s.printer);
    // The page prints with the job's own darkness, speed and offsets: it is there to check them.
    const CommandSettings command = jobCommandSettings(c.tpl, s, c.profile, c.printer);
    // ZPL is text, ended with a line feed and sent as UTF-8; TSPL is already bytes.
    const QByteArray bytes =
        s.mode == u"zpl" ? (buildZpl(page, command) + u'\n').toUtf8() : buildTspl(page, command);
    return rawCall(s.printer, kCalibrationJob, bytes);
  }
  const PageSize size = driverPageSize(c.tpl);
  // The driver path renders at the resolution and colour mode chosen for this printer's
  // capabilities and profile, not at printerDpi.
  const double dpi = driverDpiFor(c.caps, c.printer, s.dpi);
  const bool mono = monoFor(c.profile, c.caps, c.printer);
  const QImage page = renderCalibrationPage(size.widthMm, size.heightMm, dpi, s.printer);
  host::Json job{
      {"kind", "driver"},
      {"printer", s.printer.toStdString()},
      {"job_name", kCalibrationJob.toStdString()},
      {"width_mm", size.widthMm},
      {"height_mm", size.heightMm},
      {"offset_x_mm", s.offsetXMm},
      {"offset_y_mm", s.offsetYMm},
      {"copies", 1},
      {"dpi", std::lround(dpi)},
      {"sharp", mono},
      {"pages", host::Json::array({host::Json{{"png_base64", pngBase64(page).toStdString()}}})}};
  // The threshold is sent only with a black-and-white page, where grey levels are cut at
  // kMonoThreshold.
  if (mono) job["threshold"] = kMonoThreshold;
  return OneShotCall{"print_bitmaps", host::Json{{"job", std::move(job)}}};
}

host::Result<OneShotCall> mediaSenseCall(const OneShotContext& c) {
  if (!c.printer) return noPrinter();
  // An empty command means the mode has no sensing command, which is how a driver mode is turned
  // away.
  const QByteArray bytes = mediaSenseCommand(c.settings.mode, document::completeMedia(c.tpl));
  if (bytes.isEmpty()) return host::fail(QStringLiteral("测纸只用于 ZPL / TSPL 直发"));
  return rawCall(c.settings.printer, kMediaSenseJob, bytes);
}

// Any answer that is not a string counts as accepted; only a string starting with the warning
// prefix means a rejected page size.
bool driverRejectedPaper(const host::Json& answer) {
  return answer.is_string() &&
         QString::fromStdString(answer.get<std::string>()).startsWith(QStringLiteral("警告："));
}

}  // namespace kestrel::print
