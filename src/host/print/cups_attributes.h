// How CUPS printer and job attributes read in the spooler's vocabulary: printer-state and
// printer-state-reasons as status bits, job-state and job-state-reasons as job bits, the
// printer's defaults as a device mode, and which paper sizes and resolutions a queue takes.
#pragma once

#include "host/print/spooler.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

namespace kestrel::host::print::cups {

quint32 printerStatusBits(int state, const QStringList& reasons, bool accepting);
quint32 jobStatusBits(int state, const QStringList& jobReasons, const QStringList& printerReasons);
// What the scheduler says about a job that ended without printing, when no message came with
// it: who cancelled it, or that the system aborted it. "" otherwise.
QString jobEndReason(int state, const QStringList& jobReasons);

QStringList keywords(ipp_t* attrs, const char* name);
QString text(ipp_t* attrs, const char* name);
int integer(ipp_t* attrs, const char* name, int fallback);

PrinterEntry printerEntry(const QString& name, ipp_t* attrs);

// Nothing for queues without a driver (raw queues know no paper or resolution).
std::optional<DeviceMode> defaultDeviceMode(ipp_t* attrs);

// A paper size in hundredths of a millimetre, portrait as the printer feeds it.
struct MediaSize {
  int width = 0;
  int length = 0;
};

// The PWG media name of a standard paper id ("iso_a4_210x297mm"), or "".
QByteArray pwgNameForPaper(qint16 paperId);
std::optional<MediaSize> paperSize(qint16 paperId);
// Whether the queue takes that size: a listed size within 1 mm, or inside a supported range.
bool takesSize(ipp_t* attrs, const MediaSize& size);
bool hasSizeRange(ipp_t* attrs);
// The paper size whose raster at that resolution has exactly the paper's whole-pixel size
// (rounded to the nearest pixel). libcups sizes a page raster by truncating
// hundredths × dpi / 2540, so 60 mm at 203 dpi would give 479 pixels instead of 480; the size
// returned is the smallest whose truncation lands on the rounded count.
MediaSize wholePixelMedia(const MediaSize& media, int dpiX, int dpiY);
QList<std::pair<int, int>> supportedResolutions(ipp_t* attrs);
std::optional<std::pair<int, int>> defaultResolution(ipp_t* attrs);

// What a device mode asks of a queue, corrected to what the queue takes, as a driver would.
DeviceMode correctDeviceMode(ipp_t* attrs, const DeviceMode& defaults, const DeviceMode& request);

// The page a device context prints on, from a device mode (or the defaults).
struct PageSetup {
  MediaSize media;
  bool landscape = false;
  int dpiX = 0;
  int dpiY = 0;
  int marginLeft = 0;  // hundredths of a millimetre
  int marginTop = 0;
  int marginRight = 0;
  int marginBottom = 0;
  bool color = false;
  int copies = 1;
  QByteArray rasterType;  // "srgb_8" or "sgray_8"
};
std::optional<PageSetup> pageSetup(ipp_t* attrs, const std::optional<DeviceMode>& mode);

}  // namespace kestrel::host::print::cups
