// Qt's PDF device with exact page boxes.
#include "print/pdf_vector_pages.h"

#include "print/pdf_writer.h"

#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>

namespace kestrel::print {

// Passes the PDF through to the real file, rewriting "/MediaBox [0 0 W H]" with the exact
// size in the same number of bytes. A little of the stream is held back so a box split
// across two writes is still seen whole.
class MediaBoxFixer final : public QIODevice {
 public:
  MediaBoxFixer(QIODevice& target, double widthPt, double heightPt)
      : target_(target), widthPt_(widthPt), heightPt_(heightPt) {
    open(QIODevice::WriteOnly);
  }
  bool isSequential() const override { return true; }
  // Sends what is held back; false when the target refused bytes.
  bool finish() {
    pass(true);
    return !failed_;
  }
  int fixed() const { return fixed_; }
  bool failed() const { return failed_; }
  bool allExact() const { return !inexact_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failed_) return -1;
    held_.append(data, static_cast<qsizetype>(size));
    pass(false);
    return failed_ ? -1 : size;
  }

 private:
  static constexpr qsizetype kHoldBack = 96;  // longer than any page box Qt writes

  void pass(bool all) {
    static const QByteArray kBox = "/MediaBox [0 0 ";
    qsizetype incomplete = -1;
    while (true) {
      const qsizetype at = held_.indexOf(kBox, scanned_);
      if (at < 0) break;
      const qsizetype numbers = at + kBox.size();
      const qsizetype end = held_.indexOf(']', numbers);
      if (end < 0) {
        incomplete = at;
        break;
      }
      rewrite(numbers, end - numbers);
      scanned_ = end;
    }
    // The next scan starts where a box could still begin: at an unfinished one, or within
    // the last few bytes, which may hold the first part of the marker.
    scanned_ = incomplete >= 0 ? incomplete : std::max(scanned_, held_.size() - kBox.size() + 1);
    scanned_ = std::max<qsizetype>(0, scanned_);
    qsizetype limit = all ? held_.size() : std::max<qsizetype>(0, held_.size() - kHoldBack);
    if (incomplete >= 0 && !all) limit = std::min(limit, incomplete);
    if (limit > 0) {
      if (target_.write(held_.constData(), limit) != limit) failed_ = true;
      held_.remove(0, limit);
      scanned_ = std::max<qsizetype>(0, scanned_ - limit);
    }
  }

  void rewrite(qsizetype start, qsizetype length) {
    for (int decimals = 6; decimals >= 2; --decimals) {
      const QByteArray exact = QByteArray::number(widthPt_, 'f', decimals) + ' ' +
                               QByteArray::number(heightPt_, 'f', decimals);
      if (exact.size() > length) continue;
      held_.replace(start, length, exact.leftJustified(length, ' '));
      ++fixed_;
      return;
    }
    inexact_ = true;
  }

  QIODevice& target_;
  double widthPt_;
  double heightPt_;
  QByteArray held_;
  qsizetype scanned_ = 0;
  int fixed_ = 0;
  bool inexact_ = false;
  bool failed_ = false;
};

VectorPdfPages::VectorPdfPages(QIODevice& out, double widthMm, double heightMm, int dpi)
    : fixer_(std::make_unique<MediaBoxFixer>(out, widthMm * kPointsPerMm, heightMm * kPointsPerMm)),
      dpi_(dpi) {
  writer_ = std::make_unique<QPdfWriter>(fixer_.get());
  writer_->setResolution(dpi);
  writer_->setCreator(QStringLiteral("Kestrel"));
  // Exact match keeps a size near a standard paper from snapping to it; portrait keeps a wide
  // page wide (Qt swaps the sides of a wide size given as landscape).
  const QPageSize size(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  layout.setMode(QPageLayout::FullPageMode);
  writer_->setPageLayout(layout);
  // Qt places the drawing from the top of its rounded page height; shift it to the top of
  // the exact one.
  const double roundedHeightPt = writer_->pageLayout().fullRectPoints().height();
  shiftY_ = -(heightMm * kPointsPerMm - roundedHeightPt) * dpi / 72.0;
}

VectorPdfPages::~VectorPdfPages() {
  if (painter_.isActive()) painter_.end();
}

QPainter* VectorPdfPages::painter() {
  if (!started_) {
    started_ = true;
    if (!painter_.begin(writer_.get())) {
      failed_ = true;
      return nullptr;
    }
    painter_.setRenderHint(QPainter::Antialiasing);
    // Pictures stay lossless, as on the bitmap pages.
    painter_.setRenderHint(QPainter::LosslessImageRendering);
  }
  return failed_ ? nullptr : &painter_;
}

void VectorPdfPages::newPage() {
  if (painter()) writer_->newPage();
}

bool VectorPdfPages::finish() {
  if (!painter()) return false;
  painter_.end();
  const bool sent = fixer_->finish();
  return sent && !failed_ && fixer_->allExact();
}

QPointF VectorPdfPages::at(double xMm, double yMm) const {
  return {xMm * dpi_ / 25.4, yMm * dpi_ / 25.4 + shiftY_};
}

bool VectorPdfPages::writeFailed() const {
  return fixer_->failed();
}

int VectorPdfPages::pagesFixed() const {
  return fixer_->fixed();
}

}  // namespace kestrel::print
