// The CUPS-to-spooler mapping. Reasons are compared without their "-error", "-warning" and
// "-report" suffixes; a reason the table does not name counts as an error only when the
// printer marks it "-error".
#include "host/print/cups_attributes.h"

#include <array>
#include <cmath>
#include <cstring>

namespace kestrel::host::print::cups {
namespace {

// One standard paper: the numeric id used in device modes, its PWG media name, and its size.
struct PaperName {
  qint16 id;
  const char* pwg;
  int width;  // hundredths of a millimetre
  int length;
};

constexpr std::array<PaperName, 7> kPapers{{{9, "iso_a4_210x297mm", 21000, 29700},
                                            {11, "iso_a5_148x210mm", 14800, 21000},
                                            {70, "iso_a6_105x148mm", 10500, 14800},
                                            {8, "iso_a3_297x420mm", 29700, 42000},
                                            {1, "na_letter_8.5x11in", 21590, 27940},
                                            {5, "na_legal_8.5x14in", 21590, 35560},
                                            {13, "jis_b5_182x257mm", 18200, 25700}}};

// Strips at most one suffix: "media-jam-error" becomes "media-jam"; a reason without a listed
// suffix comes back unchanged.
QString baseReason(const QString& reason) {
  for (const char* suffix : {"-error", "-warning", "-report"}) {
    if (reason.endsWith(QLatin1StringView(suffix))) {
      return reason.left(reason.size() - qsizetype(std::strlen(suffix)));
    }
  }
  return reason;
}

// True when any reason, once its suffix is stripped, equals any of the names.
bool hasReason(const QStringList& reasons, std::initializer_list<const char*> names) {
  for (const QString& reason : reasons) {
    const QString base = baseReason(reason);
    for (const char* name : names) {
      if (base == QLatin1StringView(name)) return true;
    }
  }
  return false;
}

// Reads the media-size sub-collection of a media collection; nullopt when it or either integer
// dimension is missing.
std::optional<MediaSize> collectionSize(ipp_t* collection) {
  ipp_t* size =
      ippGetCollection(ippFindAttribute(collection, "media-size", IPP_TAG_BEGIN_COLLECTION), 0);
  if (!size) return std::nullopt;
  ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
  ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
  if (!x || !y) return std::nullopt;
  return MediaSize{ippGetInteger(x, 0), ippGetInteger(y, 0)};
}

int collectionInteger(ipp_t* collection, const char* name, int fallback) {
  ipp_attribute_t* attr = ippFindAttribute(collection, name, IPP_TAG_INTEGER);
  return attr ? ippGetInteger(attr, 0) : fallback;
}

// Three sources in order: the size in media-col-default, then the PWG name in media-default looked
// up in CUPS's PWG table, then the first supported size with two positive integer dimensions.
std::optional<MediaSize> defaultMedia(ipp_t* attrs) {
  if (ipp_attribute_t* col =
          ippFindAttribute(attrs, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
    if (auto size = collectionSize(ippGetCollection(col, 0))) return size;
  }
  if (ipp_attribute_t* media = ippFindAttribute(attrs, "media-default", IPP_TAG_ZERO)) {
    if (const char* name = ippGetString(media, 0, nullptr)) {
      if (pwg_media_t* pwg = pwgMediaForPWG(name)) return MediaSize{pwg->width, pwg->length};
    }
  }
  // A queue whose PPD names a default size it does not define (CUPS does this for IPP Everywhere
  // printers with only borderless sizes: "4x6" beside "4x6.Borderless") reports the default as
  // "unknown". Its first fixed supported size stands in, so jobs can still be set up.
  ipp_attribute_t* sizes =
      ippFindAttribute(attrs, "media-size-supported", IPP_TAG_BEGIN_COLLECTION);
  // Entries whose dimensions are ranges have no integer value here and are skipped, as are zero
  // sizes.
  for (int i = 0; sizes && i < ippGetCount(sizes); ++i) {
    ipp_t* size = ippGetCollection(sizes, i);
    ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
    ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
    if (x && y && ippGetInteger(x, 0) > 0 && ippGetInteger(y, 0) > 0)
      return MediaSize{ippGetInteger(x, 0), ippGetInteger(y, 0)};
  }
  return std::nullopt;
}

int toDpi(int value, ipp_res_t units) {
  // Dots per centimetre become dots per inch: 118 per cm gives 299.72, rounded to 300; any other
  // unit passes through.
  return units == IPP_RES_PER_CM ? int(std::lround(value * 2.54)) : value;
}

}  // namespace

// Example: a stopped printer that accepts jobs, with reasons ["media-empty-error",
// "toner-low-warning"], gives kPaused | kPaperOut; toner-low matches no name and does not end in
// -error, so it adds nothing.
quint32 printerStatusBits(int state, const QStringList& reasons, bool accepting) {
  namespace ps = printer_status;
  quint32 status = 0;
  if (state == IPP_PSTATE_STOPPED) status |= ps::kPaused;
  if (state == IPP_PSTATE_PROCESSING) status |= ps::kPrinting;
  if (!accepting) status |= ps::kNotAvailable;
  for (const QString& reason : reasons) {
    const QString base = baseReason(reason);
    if (base == u"media-empty" || base == u"media-needed") {
      status |= ps::kPaperOut;
    } else if (base == u"media-jam") {
      status |= ps::kPaperJam;
    } else if (base == u"door-open") {
      status |= ps::kDoorOpen;
    } else if (base == u"toner-empty" || base == u"marker-supply-empty") {
      status |= ps::kNoToner;
    } else if (base == u"offline" || base == u"connecting-to-device") {
      status |= ps::kOffline;
    } else if (reason.endsWith(u"-error")) {
      status |= ps::kError;
    }
  }
  return status;
}

// Pending and unrecognised states return 0, since printer trouble is only added for processing or
// stopped jobs.
quint32 jobStatusBits(int state, const QStringList& jobReasons, const QStringList& printerReasons) {
  namespace js = job_status;
  quint32 status = 0;
  switch (state) {
    case IPP_JSTATE_HELD:
      // A job still being streamed is held "job-incoming": the spooler is still receiving it.
      status |= jobReasons.contains(u"job-incoming"_qs) ? js::kSpooling : js::kPaused;
      break;
    case IPP_JSTATE_PROCESSING:
      status |= js::kPrinting;
      break;
    case IPP_JSTATE_STOPPED:
      status |= js::kBlocked;
      break;
    case IPP_JSTATE_CANCELED:
      status |= js::kDeleted;
      break;
    case IPP_JSTATE_ABORTED:
      // An aborted job counts as both failed and gone.
      status |= js::kError | js::kDeleted;
      break;
    case IPP_JSTATE_COMPLETED:
      status |= js::kComplete | js::kPrinted;
      if (jobReasons.contains(u"job-completed-with-errors"_qs)) status |= js::kError;
      break;
    default:
      break;
  }
  // The printer's own trouble holds up the job it is working on or waiting to start.
  if (state == IPP_JSTATE_PROCESSING || state == IPP_JSTATE_STOPPED) {
    // hasReason strips suffixes, so "media-empty-error" and "media-empty-report" both count.
    if (hasReason(printerReasons, {"media-empty", "media-needed"})) status |= js::kPaperOut;
    if (hasReason(printerReasons, {"offline", "connecting-to-device"})) status |= js::kOffline;
    if (hasReason(printerReasons,
                  {"media-jam", "door-open", "toner-empty", "marker-supply-empty"})) {
      // Jam, open door and empty toner collapse into one bit here, whereas printerStatusBits keeps
      // them apart.
      status |= js::kUserIntervention;
    }
  }
  return status;
}

// Checks run user first, then operator or device, then system, so a job with several reasons
// reports the first match. An aborted job matching none still gets the system message; a cancelled
// one matching none returns empty.
QString jobEndReason(int state, const QStringList& jobReasons) {
  if (state != IPP_JSTATE_CANCELED && state != IPP_JSTATE_ABORTED) return {};
  if (jobReasons.contains(u"job-canceled-by-user"_qs)) return QStringLiteral("被用户取消");
  if (jobReasons.contains(u"job-canceled-by-operator"_qs) ||
      jobReasons.contains(u"job-canceled-at-device"_qs))
    return QStringLiteral("被管理员或打印机取消");
  if (jobReasons.contains(u"aborted-by-system"_qs) || state == IPP_JSTATE_ABORTED)
    return QStringLiteral("被打印系统中止");
  return {};
}

// Reads every string value whatever the attribute's type; a "none" keyword is removed, so a list
// holding only it comes back empty.
QStringList keywords(ipp_t* attrs, const char* name) {
  QStringList list;
  ipp_attribute_t* attr = ippFindAttribute(attrs, name, IPP_TAG_ZERO);
  for (int i = 0; attr && i < ippGetCount(attr); ++i) {
    if (const char* value = ippGetString(attr, i, nullptr)) list << QString::fromUtf8(value);
  }
  list.removeAll(u"none"_qs);
  return list;
}

// First string value, or empty when the attribute or its string is missing.
QString text(ipp_t* attrs, const char* name) {
  ipp_attribute_t* attr = ippFindAttribute(attrs, name, IPP_TAG_ZERO);
  const char* value = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return value ? QString::fromUtf8(value) : QString();
}

// Only integer and enum values are read; any other type gives the fallback, as a missing attribute
// does.
int integer(ipp_t* attrs, const char* name, int fallback) {
  ipp_attribute_t* attr = ippFindAttribute(attrs, name, IPP_TAG_ZERO);
  if (!attr) return fallback;
  const ipp_tag_t tag = ippGetValueTag(attr);
  if (tag != IPP_TAG_INTEGER && tag != IPP_TAG_ENUM) return fallback;
  return ippGetInteger(attr, 0);
}

PrinterEntry printerEntry(const QString& name, ipp_t* attrs) {
  PrinterEntry entry;
  entry.name = name;
  entry.driver = text(attrs, "printer-make-and-model");
  entry.port = text(attrs, "device-uri");
  entry.location = text(attrs, "printer-location");
  entry.comment = text(attrs, "printer-info");
  // A printer that does not report printer-is-accepting-jobs is counted as accepting.
  ipp_attribute_t* accepting =
      ippFindAttribute(attrs, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  entry.status = printerStatusBits(integer(attrs, "printer-state", IPP_PSTATE_IDLE),
                                   keywords(attrs, "printer-state-reasons"),
                                   !accepting || ippGetBoolean(accepting, 0));
  // A negative count is clamped to 0 before the unsigned cast.
  entry.jobs = quint32(std::max(0, integer(attrs, "queued-job-count", 0)));
  entry.deviceMode = defaultDeviceMode(attrs);
  return entry;
}

// Empty for an id the table does not hold.
QByteArray pwgNameForPaper(qint16 paperId) {
  for (const PaperName& paper : kPapers) {
    if (paper.id == paperId) return paper.pwg;
  }
  return {};
}

std::optional<MediaSize> paperSize(qint16 paperId) {
  for (const PaperName& paper : kPapers) {
    if (paper.id == paperId) return MediaSize{paper.width, paper.length};
  }
  return std::nullopt;
}

// Only the first value is read, with both axes converted to dpi.
std::optional<std::pair<int, int>> defaultResolution(ipp_t* attrs) {
  ipp_attribute_t* attr = ippFindAttribute(attrs, "printer-resolution-default", IPP_TAG_RESOLUTION);
  if (!attr) return std::nullopt;
  ipp_res_t units;
  int y = 0;
  const int x = ippGetResolution(attr, 0, &y, &units);
  return std::pair{toDpi(x, units), toDpi(y, units)};
}

QList<std::pair<int, int>> supportedResolutions(ipp_t* attrs) {
  QList<std::pair<int, int>> list;
  ipp_attribute_t* attr =
      ippFindAttribute(attrs, "printer-resolution-supported", IPP_TAG_RESOLUTION);
  for (int i = 0; attr && i < ippGetCount(attr); ++i) {
    ipp_res_t units;
    int y = 0;
    const int x = ippGetResolution(attr, i, &y, &units);
    list.append({toDpi(x, units), toDpi(y, units)});
  }
  return list;
}

// nullopt only when neither a default size nor a default resolution is found. Orientation, copies
// and colour are always filled in, falling back to portrait, 1 copy and monochrome.
std::optional<DeviceMode> defaultDeviceMode(ipp_t* attrs) {
  const std::optional<MediaSize> media = defaultMedia(attrs);
  const std::optional<std::pair<int, int>> resolution = defaultResolution(attrs);
  if (!media && !resolution) return std::nullopt;
  DeviceMode mode;
  mode.fields = dm_field::kOrientation | dm_field::kCopies | dm_field::kColor;
  mode.orientation =
      integer(attrs, "orientation-requested-default", IPP_ORIENT_PORTRAIT) == IPP_ORIENT_LANDSCAPE
          ? kLandscape
          : kPortrait;
  // Clamped into 1..32767 so the value fits qint16.
  mode.copies = qint16(std::clamp(integer(attrs, "copies-default", 1), 1, 32767));
  mode.color = text(attrs, "print-color-mode-default") == u"color" ? kColorColor : kColorMonochrome;
  if (media) {
    mode.fields |= dm_field::kPaperSize | dm_field::kPaperWidth | dm_field::kPaperLength;
    // Hundredths of a millimetre become tenths: A4's 21000 gives 2100.
    mode.paperWidth = qint16(std::lround(media->width / 10.0));
    mode.paperLength = qint16(std::lround(media->length / 10.0));
    mode.paperSize = kPaperUser;
    // The first row within 1 mm on both sides gives its id, e.g. 21000 × 29700 becomes 9; any
    // other size stays kPaperUser.
    for (const PaperName& paper : kPapers) {
      if (std::abs(paper.width - media->width) <= 100 &&
          std::abs(paper.length - media->length) <= 100) {
        mode.paperSize = paper.id;
        break;
      }
    }
  }
  if (resolution) {
    mode.fields |= dm_field::kPrintQuality | dm_field::kYResolution;
    mode.printQuality = qint16(resolution->first);
    mode.yResolution = qint16(resolution->second);
  }
  return mode;
}

bool hasSizeRange(ipp_t* attrs) {
  ipp_attribute_t* sizes =
      ippFindAttribute(attrs, "media-size-supported", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; sizes && i < ippGetCount(sizes); ++i) {
    ipp_t* size = ippGetCollection(sizes, i);
    if (ippFindAttribute(size, "x-dimension", IPP_TAG_RANGE)) return true;
  }
  return false;
}

// Moves each side to the smallest size that gives the same whole pixel count. Example: 21000 at
// 300 dpi gives (6300000 + 1270) / 2540 = 2480 pixels, then (2480 × 2540 + 299) / 300 = 20998. A
// zero or negative side or dpi passes through unchanged.
MediaSize wholePixelMedia(const MediaSize& media, int dpiX, int dpiY) {
  auto exact = [](int hundredths, int dpi) {
    if (hundredths <= 0 || dpi <= 0) return hundredths;
    const qint64 pixels = (qint64(hundredths) * dpi + 1270) / 2540;
    // The smallest size s with s × dpi / 2540 ≥ pixels; below 2540 dpi it also stays under
    // pixels + 1, so the truncation gives exactly `pixels`.
    return int((pixels * 2540 + dpi - 1) / dpi);
  };
  return MediaSize{exact(media.width, dpiX), exact(media.length, dpiY)};
}

// True when some supported entry fits both axes: a range must contain the value, and a fixed size
// must be within 1 mm. Only the orientation given is tested.
bool takesSize(ipp_t* attrs, const MediaSize& wanted) {
  ipp_attribute_t* sizes =
      ippFindAttribute(attrs, "media-size-supported", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; sizes && i < ippGetCount(sizes); ++i) {
    ipp_t* size = ippGetCollection(sizes, i);
    auto fits = [&](const char* name, int value) {
      ipp_attribute_t* dim = ippFindAttribute(size, name, IPP_TAG_ZERO);
      if (!dim) return false;
      if (ippGetValueTag(dim) == IPP_TAG_RANGE) {
        int upper = 0;
        const int lower = ippGetRange(dim, 0, &upper);
        return value >= lower && value <= upper;
      }
      return std::abs(ippGetInteger(dim, 0) - value) <= 100;
    };
    if (fits("x-dimension", wanted.width) && fits("y-dimension", wanted.length)) return true;
  }
  return false;
}

// Starts from the request and puts back the defaults only for the paper or resolution the printer
// cannot take; every other field stays as requested.
DeviceMode correctDeviceMode(ipp_t* attrs, const DeviceMode& defaults, const DeviceMode& request) {
  DeviceMode corrected = request;
  auto useDefaultPaper = [&] {
    corrected.paperSize = defaults.paperSize;
    corrected.paperWidth = defaults.paperWidth;
    corrected.paperLength = defaults.paperLength;
  };
  // Tenths of a millimetre are scaled back to hundredths for takesSize. An accepted size keeps the
  // request's width and length in their original order, and a zero or negative side falls back to
  // the default paper.
  if (request.paperSize == kPaperUser || (request.fields & dm_field::kFormName)) {
    // The queue takes the size in the orientation the printer feeds it (narrow side first when
    // the label is wider than long and only fits turned).
    const MediaSize size{request.paperWidth * 10, request.paperLength * 10};
    const MediaSize turned{size.length, size.width};
    if (size.width > 0 && size.length > 0 && (takesSize(attrs, size) || takesSize(attrs, turned))) {
      corrected.paperSize = kPaperUser;
    } else {
      useDefaultPaper();
    }
  } else if (auto standard = paperSize(request.paperSize)) {
    if (takesSize(attrs, *standard)) {
      corrected.paperWidth = qint16(standard->width / 10);
      corrected.paperLength = qint16(standard->length / 10);
    } else {
      useDefaultPaper();
    }
  }
  // The pair must appear exactly in the supported list, with a missing y taken equal to x: quality
  // 300 with y 0 looks for 300 × 300. Unmatched, both axes go back to the defaults; a request with
  // no quality keeps its fields.
  if (request.printQuality > 0 &&
      !supportedResolutions(attrs).contains(std::pair<int, int>{
          request.printQuality,
          request.yResolution > 0 ? request.yResolution : request.printQuality})) {
    corrected.printQuality = defaults.printQuality;
    corrected.yResolution = defaults.yResolution;
  }
  return corrected;
}

std::optional<PageSetup> pageSetup(ipp_t* attrs, const std::optional<DeviceMode>& mode) {
  const std::optional<DeviceMode> defaults = defaultDeviceMode(attrs);
  const std::optional<std::pair<int, int>> resolution = defaultResolution(attrs);
  // Needs a default paper size, a default resolution, and (next) PWG raster among the accepted
  // formats.
  if (!defaults || !resolution || !(defaults->fields & dm_field::kPaperSize)) return std::nullopt;
  const QStringList types = keywords(attrs, "pwg-raster-document-type-supported");
  const QStringList formats = keywords(attrs, "document-format-supported");
  if (!formats.contains(u"image/pwg-raster"_qs)) return std::nullopt;

  // Without a request the printer's defaults are used as they stand.
  const DeviceMode chosen = mode ? correctDeviceMode(attrs, *defaults, *mode) : *defaults;
  PageSetup setup;
  setup.media = {chosen.paperWidth * 10, chosen.paperLength * 10};
  // A known id uses the exact table size rather than the tenths kept in the mode.
  if (auto standard = paperSize(chosen.paperSize)) setup.media = *standard;
  // A custom size with a non-positive side falls back to the default paper's size.
  if (setup.media.width <= 0 || setup.media.length <= 0) {
    setup.media = {defaults->paperWidth * 10, defaults->paperLength * 10};
  }
  // A label wider than long feeds narrow side first on a roll that only takes it turned.
  if (!takesSize(attrs, setup.media) &&
      takesSize(attrs, MediaSize{setup.media.length, setup.media.width})) {
    setup.media = {setup.media.length, setup.media.width};
    setup.landscape = true;
  }
  // A landscape request toggles the flag, so a label already turned to fit and asked for landscape
  // ends up not landscape.
  if (chosen.orientation == kLandscape) setup.landscape = !setup.landscape;
  setup.dpiX = chosen.printQuality > 0 ? chosen.printQuality : resolution->first;
  // Without a y resolution the x resolution is used for both axes.
  setup.dpiY = chosen.yResolution > 0 ? chosen.yResolution : setup.dpiX;
  if (ipp_attribute_t* col =
          ippFindAttribute(attrs, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
    ipp_t* media = ippGetCollection(col, 0);
    // Margins come from the printer's default media, 0 for any that is missing, whatever paper was
    // chosen.
    setup.marginLeft = collectionInteger(media, "media-left-margin", 0);
    setup.marginTop = collectionInteger(media, "media-top-margin", 0);
    setup.marginRight = collectionInteger(media, "media-right-margin", 0);
    setup.marginBottom = collectionInteger(media, "media-bottom-margin", 0);
  }
  // Colour only when colour was asked for, no dither type field is set, and the printer lists
  // srgb_8; otherwise the page goes out as sgray_8.
  setup.color = chosen.color == kColorColor && !(chosen.fields & dm_field::kDitherType) &&
                types.contains(u"srgb_8"_qs);
  setup.rasterType = setup.color ? "srgb_8" : "sgray_8";
  // A copy count below 1 becomes 1.
  setup.copies = std::max<int>(1, chosen.copies);
  return setup;
}

}  // namespace kestrel::host::print::cups
