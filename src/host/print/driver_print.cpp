// The driver session worker. Only this thread touches the context; the begin reply carries
// everything the interface needs to render pages at the device's own resolution.
#include "host/print/driver_print.h"

#include "host/print/page_image.h"
#include "host/print/paper_setup.h"
#include "host/print/print_messages.h"

#include <cmath>
#include <limits>

namespace kestrel::host::print {
namespace {

// Rounds to the nearest whole pixel, so 472.44 gives 472 and 472.5 gives 473. NaN gives 0, and
// values beyond the int range saturate at its ends, so a broken metric cannot produce an undefined
// conversion.
int toPixels(double value) {
  const double rounded = std::round(value);
  if (std::isnan(rounded)) return 0;
  return int(std::clamp(rounded, double(std::numeric_limits<int>::min()),
                        double(std::numeric_limits<int>::max())));
}

// Used only for the millimetre sizes in the begin log, so a physical width of 215.9 prints as
// "215.9".
QString oneDecimal(double value) {
  return QString::number(value, 'f', 1);
}

// Holds the device context once StartDoc has succeeded. Each page goes through drawPage, and the
// job then closes with end or abort, both of which release the context. spec_ is a reference, so
// the spec must outlive the job; in the worker it is the lambda's own copy.
class DriverJob {
 public:
  DriverJob(std::unique_ptr<DeviceContext> context, const PrintJobSpec& spec,
            PagePlacement placement, QString beginLog)
      : context_(std::move(context)),
        spec_(spec),
        placement_(placement),
        sessionLog_(std::move(beginLog)) {}

  // Decodes the PNG, turns it when the placement is rotated and converts it to the device bitmap,
  // then wraps one StartPage/draw/EndPage. On any failure it returns an error and leaves aborting
  // to the caller.
  Result<void> drawPage(const QByteArray& png) {
    const QRect& target = placement_.destination;
    // The area is computed in 64 bits so a large destination cannot overflow int. A 400×800
    // destination allows 640 000 pixels, which the 32-megapixel floor raises.
    auto decoded = decodePagePng(png, pageDecodeLimit(qint64(target.width()) * target.height()));
    if (!decoded) return fail(QStringLiteral("页面图片解码失败: ") + decoded.error());
    QImage image = std::move(decoded).value();
    // The turn runs before the bitmap conversion, so its source is still the decoder's 32-bit
    // RGBA.
    if (placement_.rotated) image = turnClockwise(image);
    const QImage bitmap = toDeviceBitmap(std::move(image), spec_.threshold);

    if (!context_->startPage()) {
      return fail(QStringLiteral("StartPage 失败，错误码 %1").arg(context_->lastError()));
    }
    const QRect& dest = placement_.destination;
    // With no scaling to do, or with sharp requested, a plain copy keeps pixels crisp; otherwise
    // Halftone smooths the resampling.
    const bool oneToOne = bitmap.width() == dest.width() && bitmap.height() == dest.height();
    const StretchMode mode =
        oneToOne || spec_.sharp ? StretchMode::ColorOnColor : StretchMode::Halftone;
    const int blit = context_->drawImage(bitmap, dest, mode);
    // EndPage runs even when the draw failed, so the page is closed before the error is reported.
    const int endPage = context_->endPage();
    const QString pageLog = QStringLiteral("page %1x%2%3: blit=%4 endPage=%5")
                                .arg(bitmap.width())
                                .arg(bitmap.height())
                                .arg(oneToOne ? QStringLiteral("(1:1)") : QString())
                                .arg(blit)
                                .arg(endPage);
    // Zero or negative from either call counts as failure, and lastError is read after both calls.
    if (blit <= 0 || endPage <= 0) {
      return fail(
          QStringLiteral("页面绘制失败（%1），错误码 %2").arg(pageLog).arg(context_->lastError()));
    }
    // Only successfully drawn pages are counted, and end reports this count.
    ++pages_;
    // The log stays short on long jobs: the first pages tell how every page went.
    if (pages_ <= 3) sessionLog_ += QStringLiteral(" | ") + pageLog;
    return {};
  }

  // On success it returns only the page-count suffix. On failure the message carries the session
  // log, that is, the begin line plus at most three pages.
  Result<QString> end() {
    const int ended = context_->endDocument();
    // The error code is read before the reset destroys the context.
    const quint32 code = context_->lastError();
    context_.reset();
    if (ended > 0) return QStringLiteral(" | pages=%1").arg(pages_);
    return fail(QStringLiteral("EndDoc 失败，错误码 %1（%2）").arg(code).arg(sessionLog_));
  }

  void abort() {
    context_->abortDocument();
    context_.reset();
  }

 private:
  std::unique_ptr<DeviceContext> context_;
  const PrintJobSpec& spec_;
  PagePlacement placement_;
  QString sessionLog_;
  quint64 pages_ = 0;
};

}  // namespace

// The physical paper size in mm is derived from device pixels and dpi; the dpi is floored at 1 so
// a zero metric cannot divide by zero.
PagePlacement placePage(const PrintJobSpec& spec, const DeviceMetrics& m) {
  const double w = spec.widthMm;
  const double h = spec.heightMm;
  const double physicalW = m.physicalWidth / double(std::max(m.dpiX, 1)) * 25.4;
  const double physicalH = m.physicalHeight / double(std::max(m.dpiY, 1)) * 25.4;
  PagePlacement placement;
  // A nearly square label is never turned: the driver's choice would be a coin toss.
  if (std::abs(w - h) > 2.0) {
    // The label is turned when the swapped fit beats the straight fit by more than 2 mm. For
    // example, a 100×50 label on paper measuring 50.8×101.6 gives a straight cost of
    // 49.2+51.6=100.8 and a swapped cost of 1.6+0.8=2.4, so the label is rotated.
    placement.rotated = std::abs(physicalW - w) + std::abs(physicalH - h) >
                        std::abs(physicalH - w) + std::abs(physicalW - h) + 2.0;
  }
  // The destination size is in device pixels, with the sides swapped when rotated: 50 mm at 203
  // dpi is 399.6, which becomes 400.
  const double destW = (placement.rotated ? h : w) / 25.4 * m.dpiX;
  const double destH = (placement.rotated ? w : h) / 25.4 * m.dpiY;
  // Offsets count from the paper's physical corner, the context's origin is the printable one.
  const double x = m.dpiX * spec.offsetXMm / 25.4 - m.physicalOffsetX;
  const double y = m.dpiY * spec.offsetYMm / 25.4 - m.physicalOffsetY;
  placement.destination = QRect(toPixels(x), toPixels(y), toPixels(destW), toPixels(destH));
  return placement;
}

// Per session: negotiate the paper, create the context, place the page, StartDoc, send one begin
// reply, then serve commands. Each failure before the begin reply is sent once to the port and
// also returned.
SessionWorker driverSessionWorker(std::shared_ptr<Spooler> spooler, PrintJobSpec spec) {
  return [spooler = std::move(spooler), spec = std::move(spec)](
             SessionPort& port, quint32 sessionId) -> Result<QString> {
    const PaperChoice paper = negotiatePaper(*spooler, spec);
    std::unique_ptr<DeviceContext> context =
        spooler->createDeviceContext(spec.printer, paper.deviceMode);
    if (!context) {
      const QString message = QStringLiteral("无法创建打印机设备上下文（CreateDC 失败）");
      port.reply(fail(message));
      return fail(message);
    }
    const DeviceMetrics m = context->metrics();
    const PagePlacement placement = placePage(spec, m);
    const std::optional<quint32> jobId =
        context->startDocument(spec.jobName, spec.outputFile.value_or(QString()));
    if (!jobId) {
      const QString message =
          QStringLiteral("StartDoc 失败（可能被用户取消或打印机不可用），错误码 %1")
              .arg(context->lastError());
      // The context is released before replying, so nothing keeps the device open after a refused
      // StartDoc.
      context.reset();
      port.reply(fail(message));
      return fail(message);
    }

    // Same derivation as in placePage, repeated for the log.
    const double physicalW = m.physicalWidth / double(std::max(m.dpiX, 1)) * 25.4;
    const double physicalH = m.physicalHeight / double(std::max(m.dpiY, 1)) * 25.4;
    const QRect& dest = placement.destination;
    // The log starts with the warning marker when negotiation could not confirm the label size.
    QString log = paper.sizeOk ? QString() : QStringLiteral("警告：");
    log += QStringLiteral("job=%1 dpi=%2x%3 physical=%4x%5mm physOffset=(%6,%7) printable=%8x%9")
               .arg(*jobId)
               .arg(m.dpiX)
               .arg(m.dpiY)
               .arg(oneDecimal(physicalW), oneDecimal(physicalH))
               .arg(m.physicalOffsetX)
               .arg(m.physicalOffsetY)
               .arg(m.horzRes)
               .arg(m.vertRes);
    log += QStringLiteral(" dest=(%1,%2,%3,%4) rotated=%5 paper=%6 %7")
               .arg(dest.x())
               .arg(dest.y())
               .arg(dest.width())
               .arg(dest.height())
               .arg(placement.rotated ? QStringLiteral("true") : QStringLiteral("false"),
                    paper.note, describeDeviceMode(paper.deviceMode));

    Json info = Json::object();
    info["session"] = sessionId;
    info["job_id"] = *jobId;
    // Negative dpi metrics are clamped to 0 before the unsigned conversion so they cannot wrap.
    info["dpi_x"] = quint32(std::max(m.dpiX, 0));
    info["dpi_y"] = quint32(std::max(m.dpiY, 0));
    info["rotated"] = placement.rotated;
    info["size_ok"] = paper.sizeOk;
    info["log"] = log.toStdString();
    port.reply(std::move(info));

    DriverJob job(std::move(context), spec, placement, log);
    // Write draws one page and is acknowledged with a null reply; End finishes the document. Any
    // other kind, or port.next() returning nothing, leaves the loop.
    while (std::optional<SessionCommand> command = port.next()) {
      if (command->kind == SessionCommand::Kind::Write) {
        // The error is replied, the document aborted and the same error returned.
        if (auto drawn = job.drawPage(command->bytes); !drawn) {
          port.reply(Failure{drawn.error()});
          job.abort();
          return Failure{drawn.error()};
        }
        port.reply(Json(nullptr));
      } else if (command->kind == SessionCommand::Kind::End) {
        // The result of end is the worker's return value; this branch sends no reply itself.
        return job.end();
      } else {
        break;
      }
    }
    // Reached on an unknown command or a closed port; the job is aborted and reported as
    // cancelled.
    job.abort();
    return fail(printCancelled());
  };
}

}  // namespace kestrel::host::print
