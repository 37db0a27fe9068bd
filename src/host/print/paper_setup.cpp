// The attempts run in a fixed order on fresh copies of the driver's default device mode, so a
// refused attempt never leaks a field into the next one.
#include "host/print/paper_setup.h"

#include <array>
#include <cmath>
#include <limits>

namespace kestrel::host::print {
namespace {

// Sizes are portrait millimetres; id is the driver's paper-size code.
struct StandardPaper {
  const char* name;
  double width;
  double height;
  qint16 id;
};

constexpr std::array<StandardPaper, 7> kStandardPapers{{{"A4", 210, 297, 9},
                                                        {"A5", 148, 210, 11},
                                                        {"A6", 105, 148, 70},
                                                        {"A3", 297, 420, 8},
                                                        {"Letter", 215.9, 279.4, 1},
                                                        {"Legal", 215.9, 355.6, 5},
                                                        {"B5", 182, 257, 13}}};

// These fields are cleared in every fresh attempt so the defaults' paper selection never reaches a
// request.
constexpr quint32 kPaperFields = dm_field::kOrientation | dm_field::kPaperSize |
                                 dm_field::kPaperLength | dm_field::kPaperWidth |
                                 dm_field::kFormName;

// Converts mm to rounded tenths, so 60.04 becomes 600. The result is clamped to qint16, and NaN
// gives 0.
qint16 toTenths(double mm) {
  const double tenths = std::round(mm * 10.0);
  if (std::isnan(tenths)) return 0;
  return qint16(std::clamp(tenths, -32768.0, 32767.0));
}

// Form sizes are in thousandths of a mm: 60 becomes 60000, saturating at the qint32 ends.
qint32 toThousandths(double mm) {
  const double value = std::round(mm * 1000.0);
  if (std::isnan(value)) return 0;
  return qint32(std::clamp(value, double(std::numeric_limits<qint32>::min()),
                           double(std::numeric_limits<qint32>::max())));
}

// Rounds to one decimal, then drops trailing zeros and the point, so 60.0 gives "60", 62.5 gives
// "62.5" and 60.04 gives "60".
QString formatSize(double mm) {
  QString text = QString::number(mm, 'f', 1);
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text;
}

// Accepts the driver's size, in tenths, within 1 mm in either orientation: both 600×400 and
// 400×600 match a 60×40 label.
bool sizeMatches(const DeviceMode& corrected, double w, double h) {
  const double gotW = corrected.paperWidth / 10.0;
  const double gotL = corrected.paperLength / 10.0;
  return (std::abs(gotW - w) <= 1.0 && std::abs(gotL - h) <= 1.0) ||
         (std::abs(gotW - h) <= 1.0 && std::abs(gotL - w) <= 1.0);
}

}  // namespace

QString labelFormName(double widthMm, double heightMm) {
  return QStringLiteral("Quillmark %1x%2mm").arg(formatSize(widthMm), formatSize(heightMm));
}

QString describeDeviceMode(const std::optional<DeviceMode>& mode) {
  if (!mode) return QStringLiteral("devmode: none");
  return QStringLiteral(
             "devmode: fields=0x%1 paperSize=%2 w=%3 l=%4 orient=%5 copies=%6 "
             "quality=%7 yres=%8")
      .arg(QString::number(mode->fields, 16))
      .arg(mode->paperSize)
      .arg(mode->paperWidth)
      .arg(mode->paperLength)
      .arg(mode->orientation)
      .arg(mode->copies)
      .arg(mode->printQuality)
      .arg(mode->yResolution);
}

PaperChoice negotiatePaper(Spooler& spooler, const PrintJobSpec& spec) {
  auto opened = spooler.openPrinterSetup(spec.printer);
  // Without a printer setup or its defaults, the mode is empty, so the context is created without
  // a device mode.
  if (!opened) return {std::nullopt, false, QStringLiteral("无法打开打印机")};
  std::unique_ptr<PrinterSetup> printer = std::move(opened).value();
  const std::optional<DeviceMode> defaults = printer->defaultDeviceMode();
  if (!defaults) return {std::nullopt, false, QStringLiteral("无法读取打印机默认设置")};

  const double w = spec.widthMm;
  const double h = spec.heightMm;
  const qint16 widthTenths = toTenths(w);
  const qint16 lengthTenths = toTenths(h);
  // Zero copies becomes 1, and the count is capped at 999.
  const qint16 copies = qint16(spec.copies == 0 ? 1 : std::min<quint32>(spec.copies, 999));
  // A dpi is requested only when it fits the positive qint16 range.
  const bool requestDpi = spec.dpi && *spec.dpi >= 1 && *spec.dpi <= 32767;

  auto fresh = [&] {
    DeviceMode mode = *defaults;
    mode.copies = copies;
    mode.fields |= dm_field::kCopies;
    if (requestDpi) {
      mode.printQuality = qint16(*spec.dpi);
      mode.yResolution = qint16(*spec.dpi);
      mode.fields |= dm_field::kPrintQuality | dm_field::kYResolution;
    }
    if (spec.threshold) {
      mode.ditherType = 1;  // no dithering: black and white stay crisp
      mode.fields |= dm_field::kDitherType;
    }
    // Clearing comes last, so each attempt sets only its own paper fields.
    mode.fields &= ~kPaperFields;
    return mode;
  };

  // Tolerance is 1 mm either way: a 210×297 label matches A4 portrait, and 297×210 matches A4
  // landscape.
  for (const StandardPaper& paper : kStandardPapers) {
    const bool portrait = std::abs(w - paper.width) <= 1.0 && std::abs(h - paper.height) <= 1.0;
    const bool landscape = std::abs(w - paper.height) <= 1.0 && std::abs(h - paper.width) <= 1.0;
    if (!portrait && !landscape) continue;
    DeviceMode request = fresh();
    request.paperSize = paper.id;
    request.orientation = landscape ? kLandscape : kPortrait;
    request.fields |= dm_field::kPaperSize | dm_field::kOrientation;
    const std::optional<DeviceMode> corrected = printer->submit(request);
    // A driver that swaps in another paper id counts as refusing, and the next standard paper is
    // tried.
    if (corrected && corrected->paperSize == paper.id) {
      QString note = QStringLiteral("std:") + QLatin1StringView(paper.name);
      if (landscape) note += QStringLiteral("-横向");
      return {corrected, true, note};
    }
  }

  DeviceMode custom = fresh();
  custom.orientation = kPortrait;
  custom.paperSize = kPaperUser;
  custom.paperWidth = widthTenths;
  custom.paperLength = lengthTenths;
  custom.fields |= dm_field::kOrientation | dm_field::kPaperSize | dm_field::kPaperWidth |
                   dm_field::kPaperLength;
  if (const std::optional<DeviceMode> corrected = printer->submit(custom);
      corrected && sizeMatches(*corrected, w, h)) {
    return {corrected, true, QStringLiteral("custom")};
  }

  const PaperForm form{labelFormName(w, h), toThousandths(w), toThousandths(h)};
  // The form may already exist from an earlier job; then the second add fails harmlessly.
  if (!printer->addFormAsAdministrator(form)) printer->addForm(form);
  DeviceMode byForm = fresh();
  byForm.orientation = kPortrait;
  // The form name is truncated to 31 characters for the device mode.
  byForm.formName = form.name.left(31);
  byForm.fields |= dm_field::kOrientation | dm_field::kFormName;
  if (const std::optional<DeviceMode> corrected = printer->submit(byForm);
      corrected && sizeMatches(*corrected, w, h)) {
    return {corrected, true, QStringLiteral("form:") + form.name};
  }

  // The unconfirmed custom request is still used; sizeOk false makes the worker's log start with
  // the warning marker.
  return {custom, false,
          QStringLiteral("驱动未接受自定义纸张尺寸，请在打印机首选项中手动设置标签尺寸")};
}

}  // namespace kestrel::host::print
