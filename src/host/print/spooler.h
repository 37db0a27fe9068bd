// The spooler seen by the print commands. Every backend (CUPS here, the Windows spooler and GDI
// later, an in-memory fake for tests) answers in the vocabulary of the Windows print spooler:
// status bits, device modes, device metrics and document calls. The commands' own rules (status
// words, paper negotiation, placement, logs) are written once above this interface, so every
// backend behaves alike and the fake can reach every branch.
#pragma once

#include "host/result.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace kestrel::host::print {

// Printer status bits (PRINTER_STATUS_*).
namespace printer_status {
inline constexpr quint32 kPaused = 0x1;
inline constexpr quint32 kError = 0x2;
inline constexpr quint32 kPaperJam = 0x8;
inline constexpr quint32 kPaperOut = 0x10;
inline constexpr quint32 kOffline = 0x80;
inline constexpr quint32 kBusy = 0x200;
inline constexpr quint32 kPrinting = 0x400;
inline constexpr quint32 kNotAvailable = 0x1000;
inline constexpr quint32 kNoToner = 0x40000;
inline constexpr quint32 kUserIntervention = 0x100000;
inline constexpr quint32 kDoorOpen = 0x400000;
}  // namespace printer_status

// Printer attribute bit PRINTER_ATTRIBUTE_WORK_OFFLINE.
inline constexpr quint32 kAttributeWorkOffline = 0x400;

// Job status bits (JOB_STATUS_*).
namespace job_status {
inline constexpr quint32 kPaused = 0x1;
inline constexpr quint32 kError = 0x2;
inline constexpr quint32 kDeleting = 0x4;
inline constexpr quint32 kSpooling = 0x8;
inline constexpr quint32 kPrinting = 0x10;
inline constexpr quint32 kOffline = 0x20;
inline constexpr quint32 kPaperOut = 0x40;
inline constexpr quint32 kPrinted = 0x80;
inline constexpr quint32 kDeleted = 0x100;
inline constexpr quint32 kBlocked = 0x200;
inline constexpr quint32 kUserIntervention = 0x400;
inline constexpr quint32 kComplete = 0x1000;
}  // namespace job_status

// Field-mask bits of a device mode (DM_*).
namespace dm_field {
inline constexpr quint32 kOrientation = 0x1;
inline constexpr quint32 kPaperSize = 0x2;
inline constexpr quint32 kPaperLength = 0x4;
inline constexpr quint32 kPaperWidth = 0x8;
inline constexpr quint32 kCopies = 0x100;
inline constexpr quint32 kPrintQuality = 0x400;
inline constexpr quint32 kColor = 0x800;
inline constexpr quint32 kYResolution = 0x2000;
inline constexpr quint32 kFormName = 0x10000;
inline constexpr quint32 kDitherType = 0x4000000;
}  // namespace dm_field

inline constexpr qint16 kPaperUser = 256;  // DMPAPER_USER
inline constexpr qint16 kPortrait = 1;
inline constexpr qint16 kLandscape = 2;
inline constexpr qint16 kColorMonochrome = 1;
inline constexpr qint16 kColorColor = 2;

// The members of a driver's device mode the print service reads or writes. Paper sizes are in
// tenths of a millimetre; quality and resolution in dots per inch (negative quality = a code).
struct DeviceMode {
  quint32 fields = 0;
  qint16 orientation = 0;
  qint16 paperSize = 0;
  qint16 paperLength = 0;
  qint16 paperWidth = 0;
  qint16 copies = 0;
  qint16 printQuality = 0;
  qint16 yResolution = 0;
  qint16 color = 0;
  quint32 ditherType = 0;
  QString formName;  // at most 31 UTF-16 units

  friend bool operator==(const DeviceMode&, const DeviceMode&) = default;
};

struct PrinterEntry {
  QString name;
  QString driver;
  QString port;
  QString location;
  QString comment;
  quint32 status = 0;
  quint32 attributes = 0;
  quint32 jobs = 0;
  std::optional<DeviceMode> deviceMode;
};

struct JobEntry {
  quint32 status = 0;
  QString driverText;
  quint32 pagesPrinted = 0;
  quint32 totalPages = 0;
};

// What a printer device context reports (GetDeviceCaps), in device pixels.
struct DeviceMetrics {
  int dpiX = 0;
  int dpiY = 0;
  int bitsPixel = 0;
  int planes = 0;
  int numColors = 0;
  int horzRes = 0;
  int vertRes = 0;
  int physicalOffsetX = 0;
  int physicalOffsetY = 0;
  int physicalWidth = 0;
  int physicalHeight = 0;
};

// The raw answers of a capability probe, before the command turns them into its record.
struct ProbeData {
  std::optional<DeviceMode> deviceMode;
  QString port;
  qint32 minExtent = 0;  // low 16 bits width, high 16 bits length, tenths of a mm; <= 0 unknown
  qint32 maxExtent = 0;
  QList<qint16> papers;
  QList<std::pair<qint32, qint32>> resolutions;
  std::optional<DeviceMetrics> context;  // absent when no context could be created
};

// One open printer for a raw document, owned by one thread.
class RawPrinter {
 public:
  virtual ~RawPrinter() = default;  // closes the printer
  // The job id, or 0 with lastError() set.
  virtual quint32 startDocument(const QString& jobName) = 0;
  virtual void startPage() = 0;
  // How many bytes reached the spooler; fewer than given (or -1) is a failed write.
  virtual qint64 write(const QByteArray& bytes) = 0;
  virtual void endPage() = 0;
  virtual void endDocument() = 0;
  // Discards the document: nothing of it prints.
  virtual void abort() = 0;
  virtual quint32 lastError() const = 0;
};

// A form the service adds for a label size the driver has no paper for.
struct PaperForm {
  QString name;
  qint32 widthUm = 0;  // thousandths of a millimetre
  qint32 heightUm = 0;
};

// An open printer during the paper set-up of a driver job.
class PrinterSetup {
 public:
  virtual ~PrinterSetup() = default;  // closes the printer
  virtual std::optional<DeviceMode> defaultDeviceMode() = 0;
  // The driver's corrected device mode for a request, or nothing when it refused outright.
  virtual std::optional<DeviceMode> submit(const DeviceMode& request) = 0;
  // Through a second handle with administrator rights; false when the open or the add failed.
  virtual bool addFormAsAdministrator(const PaperForm& form) = 0;
  virtual void addForm(const PaperForm& form) = 0;
};

enum class StretchMode { ColorOnColor = 3, Halftone = 4 };

// A printer device context: metrics and one document of pages, used by one thread.
class DeviceContext {
 public:
  virtual ~DeviceContext() = default;  // deletes the context
  virtual DeviceMetrics metrics() const = 0;
  // The job id of the started document, or nothing (lastError() tells why).
  virtual std::optional<quint32> startDocument(const QString& name, const QString& outputFile) = 0;
  virtual bool startPage() = 0;
  // Draws a 32-bit image (blue, green, red, 255 per pixel) stretched over `destination`, whose
  // origin is the printable area's corner. Returns the number of scan lines drawn, 0 on failure.
  virtual int drawImage(const QImage& image, const QRect& destination, StretchMode mode) = 0;
  virtual int endPage() = 0;
  virtual int endDocument() = 0;
  virtual void abortDocument() = 0;
  virtual quint32 lastError() const = 0;
};

class Spooler {
 public:
  virtual ~Spooler() = default;

  // Local and connected printers in the spooler's order; a failure carries the system's text.
  virtual Result<QList<PrinterEntry>> enumeratePrinters() = 0;
  // "" when there is no default printer.
  virtual QString defaultPrinter() = 0;
  // Nothing when the job is not known; a failure (the system's text) when the printer cannot
  // be opened.
  virtual Result<std::optional<JobEntry>> findJob(const QString& printer, quint32 jobId) = 0;
  // A failure (the system's text) only when the printer cannot be opened.
  virtual Result<ProbeData> probe(const QString& printer) = 0;
  virtual Result<std::unique_ptr<RawPrinter>> openRawPrinter(const QString& printer) = 0;
  virtual Result<std::unique_ptr<PrinterSetup>> openPrinterSetup(const QString& printer) = 0;
  // Nothing when the context cannot be created.
  virtual std::unique_ptr<DeviceContext> createDeviceContext(
      const QString& printer, const std::optional<DeviceMode>& deviceMode) = 0;
};

}  // namespace kestrel::host::print
