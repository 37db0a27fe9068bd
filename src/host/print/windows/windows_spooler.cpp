// The Qt-facing side of the Windows spooler: texts between QString and UTF-16 (both are UTF-16
// on Windows, so nothing is lost, unpaired surrogates included), device modes between the
// interface's record and the DEVMODEW fields, failures as the system's message.
#include "host/print/windows/windows_spooler.h"

#include "host/print/windows/win_spooler.h"

#include <algorithm>

namespace kestrel::host::print {
namespace {

// Every text handed to the win layer passes here: printer, job, form and output-file names.
// QString and std::wstring both hold UTF-16 on Windows, so the units are copied as they are.
std::wstring wide(const QString& text) {
  return text.toStdWString();
}

QString qt(const std::wstring& text) {
  return QString::fromStdWString(text);
}

// Failures of the win layer arrive as a Windows error code; this turns one into the sentence a
// failed Result carries, such as "<system text> (os error N)".
QString systemText(uint32_t code) {
  return qt(win::systemMessage(code));
}

// Copies each member one to one, the dmFields mask included, so the mask the driver or caller set
// decides which members mean anything.
DeviceMode deviceMode(const win::DevModeFields& fields) {
  DeviceMode mode;
  mode.fields = fields.fields;
  mode.orientation = fields.orientation;
  mode.paperSize = fields.paperSize;
  mode.paperLength = fields.paperLength;
  mode.paperWidth = fields.paperWidth;
  mode.copies = fields.copies;
  mode.printQuality = fields.printQuality;
  mode.yResolution = fields.yResolution;
  mode.color = fields.color;
  mode.ditherType = fields.ditherType;
  mode.formName = qt(fields.formName);
  return mode;
}

// The inverse of deviceMode, except that the form name is cut to its first 31 UTF-16 units to fit
// DevModeFields, so a 40-unit name keeps units 0 to 30. submit and createDeviceContext both
// convert through here, so the same DeviceMode gives equal DevModeFields on both paths, which
// PrinterContext::create needs to find the device mode submitted before.
win::DevModeFields devModeFields(const DeviceMode& mode) {
  win::DevModeFields fields;
  fields.fields = mode.fields;
  fields.orientation = mode.orientation;
  fields.paperSize = mode.paperSize;
  fields.paperLength = mode.paperLength;
  fields.paperWidth = mode.paperWidth;
  fields.copies = mode.copies;
  fields.printQuality = mode.printQuality;
  fields.yResolution = mode.yResolution;
  fields.color = mode.color;
  fields.ditherType = mode.ditherType;
  fields.formName = wide(mode.formName.left(31));
  return fields;
}

// An absent device mode stays absent; no default record is made up.
std::optional<DeviceMode> deviceMode(const std::optional<win::DevModeFields>& fields) {
  if (!fields) return std::nullopt;
  return deviceMode(*fields);
}

// A plain copy; the values stay in device pixels.
DeviceMetrics deviceMetrics(const win::ContextMetrics& m) {
  DeviceMetrics metrics;
  metrics.dpiX = m.dpiX;
  metrics.dpiY = m.dpiY;
  metrics.bitsPixel = m.bitsPixel;
  metrics.planes = m.planes;
  metrics.numColors = m.numColors;
  metrics.horzRes = m.horzRes;
  metrics.vertRes = m.vertRes;
  metrics.physicalOffsetX = m.physicalOffsetX;
  metrics.physicalOffsetY = m.physicalOffsetY;
  metrics.physicalWidth = m.physicalWidth;
  metrics.physicalHeight = m.physicalHeight;
  return metrics;
}

// Owns the RawDocument, so dropping this object runs its destructor, which aborts a document still
// open and closes the printer. Each call is forwarded with names widened and nothing checked, as
// openRawPrinter only builds it around a successful open.
class WindowsRawPrinter final : public RawPrinter {
 public:
  explicit WindowsRawPrinter(std::unique_ptr<win::RawDocument> document)
      : document_(std::move(document)) {}

  quint32 startDocument(const QString& jobName) override {
    return document_->startDocument(wide(jobName));
  }
  void startPage() override { document_->startPage(); }
  // The count is the bytes the spooler took; a result below bytes.size() means the write failed,
  // with the code in lastError().
  qint64 write(const QByteArray& bytes) override {
    return qint64(document_->write(bytes.constData(), size_t(bytes.size())));
  }
  void endPage() override { document_->endPage(); }
  void endDocument() override { document_->endDocument(); }
  void abort() override { document_->abort(); }
  quint32 lastError() const override { return document_->lastError(); }

 private:
  std::unique_ptr<win::RawDocument> document_;
};

// Converts on the way down and back: submit sends the request with its form name cut to 31 units
// and hands back the driver's corrected fields, or nothing when the driver refused.
class WindowsPrinterSetup final : public PrinterSetup {
 public:
  explicit WindowsPrinterSetup(std::unique_ptr<win::PrinterSetup> setup)
      : setup_(std::move(setup)) {}

  std::optional<DeviceMode> defaultDeviceMode() override {
    return deviceMode(setup_->defaultDevMode());
  }
  std::optional<DeviceMode> submit(const DeviceMode& request) override {
    return deviceMode(setup_->submit(devModeFields(request)));
  }
  // Form sizes pass through unchanged in micrometres.
  bool addFormAsAdministrator(const PaperForm& form) override {
    return setup_->addFormAsAdministrator(wide(form.name), form.widthUm, form.heightUm);
  }
  void addForm(const PaperForm& form) override {
    setup_->addForm(wide(form.name), form.widthUm, form.heightUm);
  }

 private:
  std::unique_ptr<win::PrinterSetup> setup_;
};

class WindowsDeviceContext final : public DeviceContext {
 public:
  explicit WindowsDeviceContext(std::unique_ptr<win::PrinterContext> context)
      : context_(std::move(context)) {}

  DeviceMetrics metrics() const override { return deviceMetrics(context_->metrics()); }
  std::optional<quint32> startDocument(const QString& name, const QString& outputFile) override {
    return context_->startDocument(wide(name), wide(outputFile));
  }
  bool startPage() override { return context_->startPage(); }
  int drawImage(const QImage& image, const QRect& destination, StretchMode mode) override {
    // The page arrives as 32-bit pixels (blue, green, red, 255 in memory); anything else is
    // converted rather than drawn as garbage.
    const QImage pixels = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    // A null image, as when the conversion could not be made, goes down as no pixels with width
    // and height 0. bytesPerLine is given as the stride so rows are stepped as QImage lays them
    // out. Any mode other than Halftone draws as ColorOnColor.
    return context_->drawBgra(
        pixels.isNull() ? nullptr : pixels.constBits(), pixels.width(), pixels.height(),
        size_t(pixels.bytesPerLine()), destination.x(), destination.y(), destination.width(),
        destination.height(),
        mode == StretchMode::Halftone ? win::Stretch::Halftone : win::Stretch::ColorOnColor);
  }
  int endPage() override { return context_->endPage(); }
  int endDocument() override { return context_->endDocument(); }
  void abortDocument() override { context_->abortDocument(); }
  quint32 lastError() const override { return context_->lastError(); }

 private:
  std::unique_ptr<win::PrinterContext> context_;
};

}  // namespace

// Only a failed sized enumeration is a failure; no printers at all returns an empty list. Each
// record becomes one entry, in the order the win layer gave them.
Result<QList<PrinterEntry>> WindowsSpooler::enumeratePrinters() {
  std::vector<win::PrinterRecord> records;
  uint32_t error = 0;
  if (!win::enumeratePrinters(records, error)) return fail(systemText(error));
  QList<PrinterEntry> entries;
  entries.reserve(qsizetype(records.size()));
  for (const win::PrinterRecord& record : records) {
    PrinterEntry entry;
    entry.name = qt(record.name);
    entry.driver = qt(record.driver);
    entry.port = qt(record.port);
    entry.location = qt(record.location);
    entry.comment = qt(record.comment);
    entry.status = record.status;
    entry.attributes = record.attributes;
    entry.jobs = record.jobs;
    entry.deviceMode = deviceMode(record.devMode);
    entries.append(std::move(entry));
  }
  return entries;
}

QString WindowsSpooler::defaultPrinter() {
  return qt(win::defaultPrinter());
}

// Three outcomes: a failure when the printer cannot be opened, success with nothing when the job
// is unknown or its query failed, and success with the job, whose driver or port-monitor status
// text becomes driverText.
Result<std::optional<JobEntry>> WindowsSpooler::findJob(const QString& printer, quint32 jobId) {
  std::optional<win::JobRecord> record;
  uint32_t error = 0;
  if (!win::findJob(wide(printer), jobId, record, error)) return fail(systemText(error));
  if (!record) return std::optional<JobEntry>();
  JobEntry job;
  job.status = record->status;
  job.driverText = qt(record->statusText);
  job.pagesPrinted = record->pagesPrinted;
  job.totalPages = record->totalPages;
  return std::optional<JobEntry>(job);
}

Result<ProbeData> WindowsSpooler::probe(const QString& printer) {
  win::ProbeRecord record;
  uint32_t error = 0;
  // minExtent and maxExtent stay packed as DeviceCapabilitiesW gave them (low word width, high
  // word length); context stays empty when no device context could be created.
  if (!win::probe(wide(printer), record, error)) return fail(systemText(error));
  ProbeData data;
  data.deviceMode = deviceMode(record.devMode);
  data.port = qt(record.port);
  data.minExtent = record.minExtent;
  data.maxExtent = record.maxExtent;
  for (int16_t paper : record.papers) data.papers.append(paper);
  for (auto [x, y] : record.resolutions) data.resolutions.append({x, y});
  if (record.context) data.context = deviceMetrics(*record.context);
  return data;
}

Result<std::unique_ptr<RawPrinter>> WindowsSpooler::openRawPrinter(const QString& printer) {
  uint32_t error = 0;
  auto document = win::RawDocument::open(wide(printer), error);
  if (!document) return fail(systemText(error));
  return std::unique_ptr<RawPrinter>(new WindowsRawPrinter(std::move(document)));
}

Result<std::unique_ptr<PrinterSetup>> WindowsSpooler::openPrinterSetup(const QString& printer) {
  uint32_t error = 0;
  auto setup = win::PrinterSetup::open(wide(printer), error);
  if (!setup) return fail(systemText(error));
  return std::unique_ptr<PrinterSetup>(new WindowsPrinterSetup(std::move(setup)));
}

// Gives null on failure with no message, as the win layer reports no error code here. Without a
// device mode the driver's defaults apply; with one, its fields go down converted exactly as
// submit converted them.
std::unique_ptr<DeviceContext> WindowsSpooler::createDeviceContext(
    const QString& printer, const std::optional<DeviceMode>& deviceMode) {
  std::optional<win::DevModeFields> fields;
  if (deviceMode) fields = devModeFields(*deviceMode);
  auto context = win::PrinterContext::create(wide(printer), fields);
  if (!context) return nullptr;
  return std::make_unique<WindowsDeviceContext>(std::move(context));
}

}  // namespace kestrel::host::print
