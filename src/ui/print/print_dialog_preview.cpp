// The print dialog's preview: the first label (single layout) or the labels of the first page
// (sheet layout), numbered like the job would number them, rendered on a worker thread. A
// newer request overtakes an older one; results of an overtaken or abandoned request are
// dropped.
#include "ui/print/print_dialog.h"

#include "document/sheet_layout.h"
#include "print/label_list.h"
#include "print/printer_info.h"
#include "print/reprint.h"
#include "render/label_renderer.h"
#include "ui/sheet/sheet_preview.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kestrel::ui {
namespace {

constexpr double kSingleDpi = 150;
constexpr double kSheetDpi = 120;
constexpr int kMaxSheetLabels = 60;
constexpr QSize kSingleBox{320, 360};

struct PreviewResult {
  QHash<int, QImage> images;  // by cell index; single layout uses cell 0
};

// The single label on a light frame, scaled down to fit the box.
QPixmap framedLabel(const QImage& image) {
  if (image.isNull()) return {};
  const QSize size = image.size().scaled(kSingleBox, Qt::KeepAspectRatio).boundedTo(image.size());
  QPixmap pixmap(size + QSize(2, 2));
  pixmap.fill(QColor(0xc4, 0xc8, 0xd0));
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(QPoint(1, 1), size), image);
  return pixmap;
}

}  // namespace

void PrintDialog::schedulePreview() {
  if (previewQueued_) return;
  previewQueued_ = true;
  // Several changes in one event round (a printer choice, a template edit) make one preview.
  QTimer::singleShot(0, this, [this] {
    previewQueued_ = false;
    renderPreview();
  });
}

void PrintDialog::renderPreview() {
  const int serial = ++previewSerial_;
  const text::Messages& m = messages_;
  const document::LabelTemplate tpl = store_.current();
  const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);
  const bool sheet = g.sheet.mode == u"sheet";
  const int labels = labelCount();
  const int start = std::clamp(settings_.startSlot, 1, g.perPage);

  QString sizes =
      m(u"printPreviewLabelSize", {{QStringLiteral("w"), print::formatMm(tpl.label.widthMm)},
                                   {QStringLiteral("h"), print::formatMm(tpl.label.heightMm)}});
  if (sheet) {
    sizes +=
        QStringLiteral(" · ") +
        m(u"printPreviewPageSize", {{QStringLiteral("w"), print::formatMm(g.sheet.sheetWidthMm)},
                                    {QStringLiteral("h"), print::formatMm(g.sheet.sheetHeightMm)}});
    const int pages = document::pageCount(labels, g.perPage, start);
    previewCaption_->setText(
        pages > 1 ? m(u"printPreviewSheetPages", {{QStringLiteral("n"), QString::number(pages)}})
                  : m(u"printPreviewSheet"));
    sheetPreview_->setSheetGeometry(g);
    sheetPreview_->setJob(labels, start);
  } else {
    const int row = allRows_ || !hasData() ? 1 : std::max(1, settings_.rangeFrom);
    previewCaption_->setText(
        m(u"printPreviewSingle", {{QStringLiteral("n"), QString::number(row)}}));
  }
  previewSizes_->setText(sizes);
  previewImage_->setVisible(!sheet);
  sheetPreview_->setVisible(sheet);

  // The labels to draw: the first one, or those that land on the first page.
  const int wanted = sheet ? std::min({labels, g.perPage - (start - 1), kMaxSheetLabels}) : 1;
  const print::LabelSelection selection{
      settings_.copies, allRows_, settings_.rangeFrom, settings_.rangeTo,
      reprint_ ? std::optional(print::earlierNumbering(*reprint_)) : std::nullopt};
  const std::optional<data::DataSource> dataset = store_.dataset();
  const document::Json counterStates = store_.counterStates();
  auto* watcher = new QFutureWatcher<PreviewResult>(this);
  connect(watcher, &QFutureWatcher<PreviewResult>::finished, this, [this, watcher, serial, sheet] {
    watcher->deleteLater();
    if (serial != previewSerial_) return;  // overtaken by a newer preview
    const PreviewResult result = watcher->result();
    if (sheet) {
      sheetPreview_->setCellPictures(result.images);
    } else {
      previewImage_->setPixmap(framedLabel(result.images.value(0)));
    }
  });
  watcher->setFuture(
      QtConcurrent::run([tpl, dataset, selection, counterStates, wanted, sheet, start] {
        // Numbered like the job (counters assigned, nothing committed).
        const print::LabelList list(tpl, dataset, selection, counterStates);
        const QList<data::LabelRowRecord> records = list.labels(0, wanted);
        PreviewResult result;
        const double dpi = sheet ? kSheetDpi : kSingleDpi;
        render::RenderOptions options;
        options.counterStates = counterStates;
        for (int k = 0; k < records.size(); ++k) {
          const int cell = sheet ? start - 1 + k : 0;
          result.images.insert(cell, render::renderLabel(tpl, records[k], dpi, options));
        }
        return result;
      }));
}

}  // namespace kestrel::ui
