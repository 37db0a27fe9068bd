// PDF export: the job's labels on pages of exactly the label's or the sheet's size, written
// page by page to a temporary file beside the chosen one and renamed into place once the last
// page is written, so a cancelled or failed export leaves no file and commits nothing.
#include "document/sheet_layout.h"
#include "document/template_file.h"
#include "host/atomic_file.h"
#include "print/job_flows.h"
#include "print/ordered_workers.h"
#include "print/pdf_vector_pages.h"
#include "print/pdf_writer.h"
#include "render/label_renderer.h"

#include <QDir>
#include <QSaveFile>

namespace kestrel::print {
namespace {

constexpr int kLabelsPerSlice = 64;

// Where the labels of a job land: one per page, or in the cells of sheets from the start cell.
struct PageLayout {
  bool sheet = false;
  double widthMm = 0;
  double heightMm = 0;
  document::SheetGeometry geometry;
  double startCell = 1;

  struct Spot {
    int page = 0;
    double xMm = 0;
    double yMm = 0;
  };
  Spot spot(int label) const {
    if (!sheet) return {label, 0, 0};
    const document::Placement at = document::placeLabel(label, geometry.perPage, startCell);
    const document::SheetCell cell = geometry.slot(at.slot);
    return {at.page, cell.x, cell.y};
  }
  int pages(int labels) const {
    return sheet ? document::pageCount(labels, geometry.perPage, startCell) : labels;
  }
};

PageLayout pageLayoutFor(const JobContext& ctx) {
  const document::LabelTemplate& tpl = ctx.request.tpl;
  PageLayout layout;
  layout.sheet = ctx.sheetLayout();
  layout.geometry = document::computeLayout(tpl.label, tpl.sheet);
  layout.widthMm = layout.sheet ? layout.geometry.sheet.sheetWidthMm : tpl.label.widthMm;
  layout.heightMm = layout.sheet ? layout.geometry.sheet.sheetHeightMm : tpl.label.heightMm;
  layout.startCell = ctx.request.settings.startSlot;
  return layout;
}

// The dialog offers 203, 300 and 600 dpi; anything unusable falls back to its default.
int exportDpi(int dpi) {
  return dpi >= 72 && dpi <= 1200 ? dpi : 300;
}

enum class Written { Done, Cancelled, Failed };

// Labels rendered and compressed on worker threads, placed in order.
Written writeBitmapPages(JobContext& ctx, QIODevice& file, const PageLayout& layout, int dpi) {
  const document::LabelTemplate& tpl = ctx.request.tpl;
  const document::Json& states = ctx.request.counterStates;
  JobControl& control = ctx.control;
  OrderedWorkers<data::LabelRowRecord, PdfImage> workers(
      ctx.request.renderThreads, [&](const data::LabelRowRecord& record) {
        if (control.cancelled()) return PdfImage();
        return encodePdfImage(render::renderLabel(tpl, record, dpi, {states}));
      });
  PdfWriter writer(file);
  const int labels = ctx.list.labelCount();
  const double labelW = tpl.label.widthMm * kPointsPerMm;
  const double labelH = tpl.label.heightMm * kPointsPerMm;
  QList<data::LabelRowRecord> slice;
  int sliceStart = 0;
  int submitted = 0;
  int page = -1;
  for (int index = 0; index < labels; ++index) {
    while (workers.pending() < workers.window() && submitted < labels) {
      if (submitted - sliceStart >= slice.size()) {
        slice = ctx.list.labels(submitted, kLabelsPerSlice);
        sliceStart = submitted;
      }
      workers.submit(std::move(slice[submitted - sliceStart]));
      ++submitted;
    }
    const PdfImage image = workers.take();
    if (control.cancelled()) return Written::Cancelled;
    const PageLayout::Spot spot = layout.spot(index);
    if (spot.page != page) {
      writer.beginPage(layout.widthMm * kPointsPerMm, layout.heightMm * kPointsPerMm);
      page = spot.page;
    }
    writer.drawImage(image, spot.xMm * kPointsPerMm, spot.yMm * kPointsPerMm, labelW, labelH);
    if (writer.failed()) return Written::Failed;
    ctx.progress(JobPhase::Render, index + 1, labels);
  }
  return writer.finish() ? Written::Done : Written::Failed;
}

// Labels painted one after another on the PDF device (one painter, so one thread).
Written writeVectorPages(JobContext& ctx, QIODevice& file, const PageLayout& layout, int dpi) {
  const document::LabelTemplate& tpl = ctx.request.tpl;
  const document::Json& states = ctx.request.counterStates;
  VectorPdfPages pages(file, layout.widthMm, layout.heightMm, dpi);
  QPainter* painter = pages.painter();
  if (!painter) return Written::Failed;
  const QRectF labelRect(0, 0, tpl.label.widthMm * dpi / 25.4, tpl.label.heightMm * dpi / 25.4);
  const int labels = ctx.list.labelCount();
  int page = 0;
  for (int first = 0; first < labels; first += kLabelsPerSlice) {
    const QList<data::LabelRowRecord> slice = ctx.list.labels(first, kLabelsPerSlice);
    for (int i = 0; i < slice.size(); ++i) {
      if (ctx.control.cancelled()) return Written::Cancelled;
      const int index = first + i;
      const PageLayout::Spot spot = layout.spot(index);
      while (page < spot.page) {
        pages.newPage();
        ++page;
      }
      painter->save();
      painter->translate(pages.at(spot.xMm, spot.yMm));
      // A label never draws outside its own rectangle, as on its bitmap.
      painter->setClipRect(labelRect);
      render::paintLabel(*painter, tpl, slice[i], dpi, {states, true});
      painter->restore();
      if (pages.writeFailed()) return Written::Failed;
      ctx.progress(JobPhase::Render, index + 1, labels);
    }
  }
  return pages.finish() ? Written::Done : Written::Failed;
}

}  // namespace

void runPdfFlow(JobContext& ctx) {
  JobResult& r = ctx.result;
  const PrintJobRequest& request = ctx.request;
  r.mode = QStringLiteral("pdf");
  r.printer.clear();
  r.pdfVector = request.pdfVector;
  const int dpi = exportDpi(request.settings.dpi);
  r.dpi = dpi;
  auto closedSilently = [&] {
    ctx.cancelled();
    r.message.clear();
  };
  if (!ctx.hooks.choosePdfPath || ctx.control.cancelled()) return closedSilently();
  const PdfOffer offer{document::defaultBaseName(request.tpl.name) + QStringLiteral(".pdf"),
                       {QStringLiteral("PDF"), {QStringLiteral("pdf")}}};
  const std::optional<QString> path = ctx.hooks.choosePdfPath(offer);
  if (!path || path->isEmpty()) return closedSilently();

  // The temporary file sits beside the target, so the final rename never copies. A rename would
  // put a plain file where a device or a pipe was: those are refused.
  if (auto target = host::checkReplaceableTarget(*path); !target)
    return ctx.fail(QStringLiteral("保存失败: ") + target.error());
  QSaveFile file(*path);
  if (!file.open(QIODevice::WriteOnly))
    return ctx.fail(QStringLiteral("保存失败: ") + file.errorString());
  const PageLayout layout = pageLayoutFor(ctx);
  const int labels = ctx.list.labelCount();
  ctx.progress(JobPhase::Render, 0, labels);
  const Written written = request.pdfVector ? writeVectorPages(ctx, file, layout, dpi)
                                            : writeBitmapPages(ctx, file, layout, dpi);
  if (written == Written::Cancelled || ctx.control.cancelled()) {
    file.cancelWriting();
    return ctx.cancelled();
  }
  if (written == Written::Failed) {
    const QString why =
        file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("PDF 写入失败");
    file.cancelWriting();
    return ctx.fail(QStringLiteral("保存失败: ") + why);
  }
  if (!file.commit()) return ctx.fail(QStringLiteral("保存失败: ") + file.errorString());

  r.savedPath = QDir::toNativeSeparators(*path);
  r.pages = layout.pages(labels);
  r.outcome = JobOutcome::Succeeded;
  r.message = QStringLiteral("已导出 PDF：") + r.savedPath + r.counterText;
  r.historyMessage = r.message;
}

}  // namespace kestrel::print
