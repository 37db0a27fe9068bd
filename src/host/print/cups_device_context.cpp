// Driver pages on CUPS. The context's page is the paper in the orientation the device mode
// asks for; a landscape page is turned a quarter clockwise onto the paper as the printer feeds
// it. Pixels outside the printable area are left white, as a printer's own margins would.
// Raster format: PWG 5102.4, written with libcups' raster stream.
#include "host/print/cups_device_context.h"

#include "host/print/cups_attributes.h"
#include "host/print/cups_handles.h"
#include "host/print/page_image.h"

#include <cups/raster.h>

#include <QPainter>
#include <QSaveFile>

#include <cerrno>
#include <vector>

namespace kestrel::host::print {
namespace {

using namespace cups;

// Closing the stream through this deleter is how each document's raster ends: endDocument and
// abortDocument reset raster_ before they finish the job or touch the file.
struct RasterClose {
  void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};
using Raster = std::unique_ptr<cups_raster_t, RasterClose>;

// A context serves one document: startDocument, then startPage, any drawImage calls and endPage
// for each page, then endDocument or abortDocument. Pages go either into one scheduler job over
// http_ or into one output file, never both. The destructor aborts whatever is still open.
class CupsDeviceContext final : public DeviceContext {
 public:
  // The metrics come from the PWG header's resolution and pixel size, with the margins turned from
  // hundredths of a millimetre into pixels by truncation: a 635 margin at 300 dpi gives 635 × 300
  // / 2540 = 75 pixels.
  CupsDeviceContext(Http http, QString printer, PageSetup setup, cups_page_header2_t header)
      : http_(std::move(http)), printer_(std::move(printer)), setup_(setup), header_(header) {
    const int dpiX = int(header_.HWResolution[0]);
    const int dpiY = int(header_.HWResolution[1]);
    const int paperW = int(header_.cupsWidth);
    const int paperH = int(header_.cupsHeight);
    // The product is taken in 64 bits so that large sizes at high resolutions cannot overflow
    // before the division.
    auto px = [](int hundredths, int dpi) { return int(qint64(hundredths) * dpi / 2540); };
    int left = px(setup.marginLeft, dpiX), right = px(setup.marginRight, dpiX);
    int top = px(setup.marginTop, dpiY), bottom = px(setup.marginBottom, dpiY);
    metrics_.dpiX = setup.landscape ? dpiY : dpiX;
    metrics_.dpiY = setup.landscape ? dpiX : dpiY;
    metrics_.physicalWidth = setup.landscape ? paperH : paperW;
    metrics_.physicalHeight = setup.landscape ? paperW : paperH;
    if (setup.landscape) {
      // Turned clockwise onto the paper: the page's left edge lies on the paper's top edge.
      metrics_.physicalOffsetX = top;
      // The page's top edge lies on the paper's right edge, so the right margin is the page's top
      // offset, and each printable extent loses the two paper margins that lie across that page
      // axis.
      metrics_.physicalOffsetY = right;
      metrics_.horzRes = metrics_.physicalWidth - top - bottom;
      metrics_.vertRes = metrics_.physicalHeight - right - left;
    } else {
      metrics_.physicalOffsetX = left;
      metrics_.physicalOffsetY = top;
      metrics_.horzRes = metrics_.physicalWidth - left - right;
      metrics_.vertRes = metrics_.physicalHeight - top - bottom;
    }
    // Colour pages report 24 bits per pixel and unlimited colours; other pages report a two-colour
    // device of one bit.
    metrics_.bitsPixel = setup.color ? 24 : 1;
    metrics_.planes = 1;
    metrics_.numColors = setup.color ? -1 : 2;
  }

  // Dropping a context with a document still open cancels its job or discards its file.
  ~CupsDeviceContext() override {
    if (raster_ || file_ || jobId_ > 0) abortDocument();
  }

  DeviceMetrics metrics() const override { return metrics_; }

  // Returns the job id, 0 for file output (which makes no job), or nothing on failure with
  // lastError set.
  std::optional<quint32> startDocument(const QString& name, const QString& outputFile) override {
    if (!outputFile.isEmpty()) {
      // Written aside and put in place at the end, so an aborted job leaves no partial file.
      file_ = std::make_unique<QSaveFile>(outputFile);
      if (!file_->open(QIODevice::WriteOnly)) {
        // errno may be 0 after a failed open; EIO stands in so the failure never reads as error 0.
        lastError_ = quint32(errno ? errno : EIO);
        file_.reset();
        return std::nullopt;
      }
      // From here on the raster stream writes its bytes into the file through writeToFile.
      raster_.reset(cupsRasterOpenIO(&CupsDeviceContext::writeToFile, this, CUPS_RASTER_WRITE_PWG));
      return quint32(0);
    }
    const QByteArray queue = printer_.toUtf8();
    const QByteArray title = name.toUtf8();
    cups_option_t* options = nullptr;
    int count = 0;
    // Copies go to the scheduler as a job option, so each page is rendered and sent once.
    count = cupsAddOption("copies", QByteArray::number(setup_.copies).constData(), count, &options);
    const int id = cupsCreateJob(http_.get(), queue.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id <= 0) {
      lastError_ = quint32(cupsLastError());
      return std::nullopt;
    }
    jobId_ = id;
    // The final argument marks this as the job's last document; HTTP_STATUS_CONTINUE means the
    // scheduler is ready for the data.
    if (cupsStartDocument(http_.get(), queue.constData(), id, title.constData(), "image/pwg-raster",
                          1) != HTTP_STATUS_CONTINUE) {
      lastError_ = quint32(cupsLastError());
      // Without this the created job would stay in the queue with no document.
      cancelJob();
      return std::nullopt;
    }
    // Raster bytes now travel as request data over http_ through writeToJob, so http_ carries this
    // request until endDocument.
    raster_.reset(cupsRasterOpenIO(&CupsDeviceContext::writeToJob, this, CUPS_RASTER_WRITE_PWG));
    return quint32(id);
  }

  bool startPage() override {
    // The page bitmap covers the whole paper in the page's orientation; RGB32 lets endPage read
    // each scanline as QRgb values.
    page_ = QImage(metrics_.physicalWidth, metrics_.physicalHeight, QImage::Format_RGB32);
    if (page_.isNull()) {
      lastError_ = ENOMEM;
      return false;
    }
    // Anything never drawn, the margins included, prints as white.
    page_.fill(Qt::white);
    return true;
  }

  // destination is in printable-area coordinates. It is moved by the physical offset and clipped
  // to the printable area: with an offset of (75, 75), a destination at (0, 0) sized 100 × 50
  // lands at (75, 75). Returns the image's height, or 0 on bad input.
  int drawImage(const QImage& image, const QRect& destination, StretchMode mode) override {
    if (page_.isNull() || image.isNull() || destination.isEmpty()) {
      lastError_ = EINVAL;
      return 0;
    }
    QPainter painter(&page_);
    painter.setClipRect(QRect(metrics_.physicalOffsetX, metrics_.physicalOffsetY, metrics_.horzRes,
                              metrics_.vertRes));
    const QRect target = destination.translated(metrics_.physicalOffsetX, metrics_.physicalOffsetY);
    // A same-sized image is copied pixel for pixel; otherwise it is scaled, smoothly only for
    // Halftone.
    if (target.size() == image.size()) {
      painter.drawImage(target.topLeft(), image);
    } else {
      painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == StretchMode::Halftone);
      painter.drawImage(target, image);
    }
    return image.height();
  }

  // Writes the finished page as one raster page and clears page_, so a second endPage without
  // startPage fails with EINVAL.
  int endPage() override {
    if (page_.isNull() || !raster_) {
      lastError_ = EINVAL;
      return 0;
    }
    const QImage paper = setup_.landscape ? turnClockwise(page_) : page_;
    page_ = QImage();
    // A copy is written, so header_ stays the unchanged template for every page.
    cups_page_header2_t header = header_;
    if (!cupsRasterWriteHeader2(raster_.get(), &header)) return failWrite();
    const bool color = setup_.color;
    std::vector<unsigned char> row(header.cupsBytesPerLine);
    const int width = std::min<int>(paper.width(), int(header.cupsWidth));
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
      // 255 is white in both 8-bit RGB and grey, so columns and rows outside the bitmap stay
      // white.
      std::fill(row.begin(), row.end(), 255);
      if (int(y) < paper.height()) {
        const auto* pixels = reinterpret_cast<const QRgb*>(paper.constScanLine(int(y)));
        for (int x = 0; x < width; ++x) {
          const int r = qRed(pixels[x]), g = qGreen(pixels[x]), b = qBlue(pixels[x]);
          if (color) {
            row[size_t(x) * 3] = uchar(r);
            row[size_t(x) * 3 + 1] = uchar(g);
            row[size_t(x) * 3 + 2] = uchar(b);
          } else {
            // Integer luminance weights out of 1000: pure red 255 gives 299 × 255 / 1000 = 76.
            row[size_t(x)] = uchar((299 * r + 587 * g + 114 * b) / 1000);
          }
        }
      }
      if (cupsRasterWritePixels(raster_.get(), row.data(), unsigned(row.size())) == 0) {
        return failWrite();
      }
    }
    return 1;
  }

  // Closes the raster stream first, then commits the file or finishes the job. Returns 1 on
  // success and 0 on failure.
  int endDocument() override {
    raster_.reset();
    if (file_) {
      // A failed write during the pages keeps the temporary file from being committed.
      const bool committed = !writeFailed_ && file_->commit();
      if (!committed) lastError_ = quint32(errno ? errno : EIO);
      file_.reset();
      return committed ? 1 : 0;
    }
    if (jobId_ <= 0) return 0;
    const int id = jobId_;
    const ipp_status_t status = cupsFinishDocument(http_.get(), printer_.toUtf8().constData());
    jobId_ = 0;
    if (writeFailed_ || status > IPP_STATUS_OK_CONFLICTING) {
      // An error already recorded by a write callback is kept; otherwise the scheduler's status is
      // reported.
      lastError_ = writeFailed_ && lastError_ ? lastError_ : quint32(status);
      // A refused document would leave its job held in the queue.
      jobId_ = id;
      cancelJob();
      return 0;
    }
    return 1;
  }

  // Discards the temporary file, and closes the job's connection so the scheduler gets an
  // incomplete document.
  void abortDocument() override {
    raster_.reset();
    if (file_) {
      file_->cancelWriting();
      file_.reset();
    }
    if (jobId_ > 0) {
      // Cut the document off mid-stream, then cancel the job over a fresh connection.
      http_.reset();
      cancelJob();
    }
  }

  quint32 lastError() const override { return lastError_; }

 private:
  // Raster stream callback: returning -1 makes libcups report the write as failed, and
  // writeFailed_ lets endDocument refuse the document. With http_ closed by abortDocument, every
  // write fails.
  static ssize_t writeToJob(void* context, unsigned char* buffer, size_t length) {
    auto* self = static_cast<CupsDeviceContext*>(context);
    if (!self->http_ ||
        cupsWriteRequestData(self->http_.get(), reinterpret_cast<const char*>(buffer), length) !=
            HTTP_STATUS_CONTINUE) {
      self->writeFailed_ = true;
      self->lastError_ = quint32(cupsLastError());
      return -1;
    }
    return ssize_t(length);
  }

  static ssize_t writeToFile(void* context, unsigned char* buffer, size_t length) {
    auto* self = static_cast<CupsDeviceContext*>(context);
    // A short write counts as a failure.
    if (self->file_->write(reinterpret_cast<const char*>(buffer), qint64(length)) !=
        qint64(length)) {
      self->writeFailed_ = true;
      self->lastError_ = quint32(errno ? errno : EIO);
      return -1;
    }
    return ssize_t(length);
  }

  // Keeps an error already set by a callback, which is more precise than EIO.
  int failWrite() {
    if (!lastError_) lastError_ = EIO;
    return 0;
  }

  // jobId_ is cleared first so that a later abort or the destructor does not cancel the same job
  // again. The cancel goes over a new connection because http_ may be closed or still inside the
  // document request. With purge off the job is cancelled, not erased from the history, and when
  // no connection can be made nothing is cancelled.
  void cancelJob() {
    const int id = jobId_;
    jobId_ = 0;
    if (auto http = connectToScheduler()) {
      cupsCancelJob2(http.value().get(), printer_.toUtf8().constData(), id, 0);
    }
  }

  Http http_;
  QString printer_;
  PageSetup setup_;
  // Template written before every page; its cupsWidth and cupsHeight set the raster's pixel size.
  cups_page_header2_t header_;
  DeviceMetrics metrics_;
  Raster raster_;
  std::unique_ptr<QSaveFile> file_;
  QImage page_;
  // Above zero while a scheduler job is open.
  int jobId_ = 0;
  bool writeFailed_ = false;
  quint32 lastError_ = 0;
};

}  // namespace

// Returns nullptr, with no error text, when the connection, the queue's attributes, the page
// set-up, the media name or the header fails. The connection that read the attributes is handed to
// the context and later carries the job.
std::unique_ptr<DeviceContext> createCupsDeviceContext(const QString& printer,
                                                       const std::optional<DeviceMode>& mode) {
  auto http = connectToScheduler();
  if (!http) return nullptr;
  auto attrs = printerAttributes(http.value().get(), printer);
  if (!attrs) return nullptr;
  const std::optional<PageSetup> setup = pageSetup(attrs.value().get(), mode);
  if (!setup) return nullptr;
  // The raster must have the page's whole-pixel size, or every page would be scaled into a
  // raster a pixel short and lose its last column or row.
  const MediaSize size = wholePixelMedia(setup->media, setup->dpiX, setup->dpiY);
  const pwg_media_t* named = pwgMediaForSize(size.width, size.length);
  if (!named) return nullptr;
  // pwgMediaForSize snaps to a standard size within half a millimetre: keep its name but the
  // exact dimensions.
  pwg_media_t media = *named;
  media.width = size.width;
  media.length = size.length;
  // Single-sided, normal quality; the raster type and resolution come from the page set-up.
  cups_page_header2_t header;
  if (!cupsRasterInitPWGHeader(&header, &media, setup->rasterType.constData(), setup->dpiX,
                               setup->dpiY, "one-sided", "normal")) {
    return nullptr;
  }
  return std::make_unique<CupsDeviceContext>(std::move(http).value(), printer, *setup, header);
}

}  // namespace kestrel::host::print
