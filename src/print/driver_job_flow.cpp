// Driver jobs: labels rendered in parallel at the driver's resolution, composed into pages
// (one label per page, or sheets of cells) and sent as PNG pages, one batch per write, so at
// most a batch of pages is held at a time.
#include "data/code_points.h"
#include "document/sheet_layout.h"
#include "print/job_flows.h"
#include "print/ordered_workers.h"
#include "render/label_renderer.h"

#include <QBuffer>
#include <QPainter>

#include <cmath>

namespace kestrel::print {
namespace {

// In the single-label layout each write carries 12 labels, one page each. Sheet layouts are
// batched by `pageBatches` at 4 pages per write.
constexpr int kLabelsPerBatch = 12;
constexpr int kPagesPerBatch = 4;
// Records are fetched from the list 64 at a time rather than all at once.
constexpr int kLabelsPerSlice = 64;
// This grey threshold is sent only for mono output.
constexpr int kMonoThreshold = 160;

// The page is PNG-encoded in memory, then base64-encoded so it can travel as a JSON string.
std::string pngBase64(const QImage& page) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Pages are opaque: RGB keeps the PNG a third smaller than RGBA.
  page.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
  return png.toBase64().toStdString();
}

// One rendered label: the finished page (single layout) or the bitmap to place on a sheet.
struct RenderedLabel {
  // Only one member is filled per label: `image` in sheet layout for later placement, and `page`
  // (already encoded) in single layout.
  QImage image;
  std::string page;
};

}  // namespace

// Opens a driver session with the page size, then renders labels in order and groups them into
// batches. Each batch is sent as one write of base64 PNG pages, and the session is ended. Any
// failure or cancel after the session opens goes through `abortWith`.
void runDriverFlow(JobContext& ctx) {
  const QString printer = ctx.printerName();
  if (printer.isEmpty()) return ctx.fail(QStringLiteral("请选择打印机"));
  const PrintJobRequest& request = ctx.request;
  const document::LabelTemplate& tpl = request.tpl;
  const bool sheet = ctx.sheetLayout();
  // The geometry is computed even in single layout, but there only `perPage` is read from it.
  const document::SheetGeometry geometry = document::computeLayout(tpl.label, tpl.sheet);
  const double pageW = sheet ? geometry.sheet.sheetWidthMm : tpl.label.widthMm;
  const double pageH = sheet ? geometry.sheet.sheetHeightMm : tpl.label.heightMm;
  const double deviceDpi =
      driverDpiFor(request.capabilities, request.printer, request.settings.dpi);
  const bool mono = monoFor(request.profile, request.capabilities, request.printer);

  host::Json spec{{"kind", "driver"},
                  {"printer", printer.toStdString()},
                  {"job_name", ctx.result.jobName.toStdString()},
                  {"width_mm", pageW},
                  {"height_mm", pageH},
                  {"offset_x_mm", request.settings.offsetXMm},
                  {"offset_y_mm", request.settings.offsetYMm},
                  {"copies", 1},
                  {"dpi", std::lround(deviceDpi)}};
  if (mono) spec["threshold"] = kMonoThreshold;
  spec["sharp"] = mono;
  const host::Result<host::Json> begun = ctx.host.call("print_begin", host::Json{{"spec", spec}});
  if (!begun) return ctx.fail(begun.error());
  const host::Json& info = begun.value();
  const host::Json session = info.value("session", host::Json(0));
  const quint32 jobId = info.value("job_id", 0u);
  ctx.result.jobId = jobId;  // kept for the record even when the job fails later
  // Pages are rendered at the resolution the driver reports. When `dpi_x` is missing or not
  // positive, the requested `deviceDpi` is used instead.
  const double reported = info.value("dpi_x", 0.0);
  const double dpi = reported > 0 ? reported : deviceDpi;
  // If the host omits these flags, the size counts as accepted and the page as not rotated.
  const bool sizeOk = info.value("size_ok", true);
  const bool rotated = info.value("rotated", false);
  ctx.result.dpi = dpi;
  // An empty message means a cancel; anything else fails the job with that message. Both paths
  // abort the session first.
  auto abortWith = [&](const QString& message) {
    (void)ctx.host.call("print_abort", host::Json{{"session", session}});
    if (message.isEmpty()) return ctx.cancelled();
    ctx.fail(message);
  };

  const int labels = ctx.list.labelCount();
  const int perPage = geometry.perPage;
  const int startSlot = request.settings.startSlot;
  QList<document::PageBatch> batches;
  if (sheet) {
    batches = document::pageBatches(labels, perPage, startSlot, kPagesPerBatch);
  } else {
    // For example, 30 labels give the batches [0,12), [12,24) and [24,30).
    for (int start = 0; start < labels; start += kLabelsPerBatch)
      batches.append({start, std::min(labels, start + kLabelsPerBatch), 1});
  }
  const int totalPages = sheet ? document::pageCount(labels, perPage, startSlot) : labels;

  const document::Json& states = request.counterStates;
  JobControl& control = ctx.control;
  // In single layout the worker also encodes the PNG, so encoding runs in parallel. In sheet
  // layout the bitmap is kept for compositing on this thread. A cancelled worker returns an empty
  // label.
  OrderedWorkers<data::LabelRowRecord, RenderedLabel> workers(
      request.renderThreads, [&](const data::LabelRowRecord& record) {
        RenderedLabel out;
        if (control.cancelled()) return out;
        QImage image = render::renderLabel(tpl, record, dpi, {states});
        if (sheet)
          out.image = std::move(image);
        else
          out.page = pngBase64(image);
        return out;
      });
  QList<data::LabelRowRecord> slice;
  int sliceStart = 0;
  int submitted = 0;
  int rendered = 0;
  int pagesSent = 0;
  // The page size in pixels comes from millimetres: 100 mm at 203 dpi gives 100·203/25.4 ≈ 799.2,
  // so 799 px.
  const int pageWidth = static_cast<int>(std::lround(pageW * dpi / 25.4));
  const int pageHeight = static_cast<int>(std::lround(pageH * dpi / 25.4));
  ctx.progress(JobPhase::Render, 0, labels);
  for (const document::PageBatch& batch : batches) {
    host::Json items = host::Json::array();
    QImage page;
    int pageIndex = -1;
    // Encodes the sheet page being composed, if there is one, and clears it. A batch that spans
    // two pages therefore pushes two items.
    auto finishPage = [&] {
      if (!page.isNull()) items.push_back(pngBase64(page));
      page = QImage();
    };
    for (int index = batch.start; index < batch.end; ++index) {
      while (workers.pending() < workers.window() && submitted < labels) {
        if (submitted - sliceStart >= slice.size()) {
          slice = ctx.list.labels(submitted, kLabelsPerSlice);
          sliceStart = submitted;
        }
        workers.submit(std::move(slice[submitted - sliceStart]));
        ++submitted;
      }
      RenderedLabel label = workers.take();
      if (control.cancelled()) return abortWith({});
      if (!sheet) {
        items.push_back(std::move(label.page));
      } else {
        // Indices are relative to the batch and use the batch's own start slot. A change of
        // `at.page` closes the current sheet and starts a new white one.
        const document::Placement at =
            document::placeLabel(index - batch.start, perPage, batch.startSlot);
        if (at.page != pageIndex) {
          finishPage();
          page = QImage(pageWidth, pageHeight, QImage::Format_RGB32);
          page.fill(Qt::white);
          pageIndex = at.page;
        }
        const document::SheetCell cell = geometry.slot(at.slot);
        QPainter painter(&page);
        // The cell position is converted from millimetres to pixels at the same dpi as the page.
        painter.drawImage(QPoint(static_cast<int>(std::lround(cell.x * dpi / 25.4)),
                                 static_cast<int>(std::lround(cell.y * dpi / 25.4))),
                          label.image);
      }
      // Render progress counts labels. Send progress, below, counts pages.
      ctx.progress(JobPhase::Render, ++rendered, labels);
    }
    // The last, possibly partly filled, sheet page of the batch is encoded before the write.
    finishPage();
    if (control.cancelled()) return abortWith({});
    const int count = static_cast<int>(items.size());
    auto written =
        ctx.host.call("print_write", host::Json{{"session", session}, {"items", std::move(items)}});
    if (!written) return abortWith(written.error());
    pagesSent += count;
    ctx.progress(JobPhase::Send, pagesSent, totalPages);
  }
  // A cancel that arrives after the final batch is written still aborts instead of ending the
  // session.
  if (control.cancelled()) return abortWith({});
  const host::Result<host::Json> ended =
      ctx.host.call("print_end", host::Json{{"session", session}});
  if (!ended) return abortWith(ended.error());
  const QString log = ended.value().is_string()
                          ? QString::fromStdString(ended.value().get<std::string>())
                          : QString();

  QStringList notes;
  if (!sizeOk)
    notes.append(QStringLiteral(
        "打印机驱动未接受自定义纸张尺寸，请在系统「打印机首选项」中把纸张设为对应标签尺寸"));
  if (rotated) notes.append(QStringLiteral("驱动把纸张方向调换了，页面已自动旋转 90° 匹配"));
  ctx.result.pages = pagesSent;
  ctx.result.outcome = JobOutcome::Succeeded;
  ctx.result.message = QStringLiteral("已发送 ") + QString::number(pagesSent) +
                       QStringLiteral(" 页到「") + printer + QStringLiteral("」（") +
                       QString::number(std::lround(dpi)) + QStringLiteral(" dpi") +
                       (mono ? QStringLiteral("，纯黑白") : QString()) + QStringLiteral("）") +
                       ctx.result.counterText;
  if (!notes.isEmpty())
    ctx.result.message += QStringLiteral("。注意：") + notes.join(QStringLiteral("；"));
  // The excerpt never ends inside a character (half of a surrogate pair would be stored).
  ctx.result.historyMessage =
      ctx.result.message + QStringLiteral(" [") + data::CodePointText(log).left(200) + u']';
}

}  // namespace kestrel::print
