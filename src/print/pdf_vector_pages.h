// Vector PDF pages: labels painted by the element painter on Qt's PDF device, so text stays
// text (subset fonts embedded), codes and shapes stay paths. Qt writes page sizes in whole
// points; the pages here come out exactly the size asked for: the page box is corrected as
// the file streams past (same byte length, so the cross-reference table stays right) and the
// drawing is shifted by the part of the height Qt rounded away.
#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QString>

#include <memory>

class QIODevice;

namespace kestrel::print {

class MediaBoxFixer;

class VectorPdfPages {
 public:
  // Pages of widthMm × heightMm; painter units are dots of `dpi` from the page's top-left
  // corner. Writes to `out`, which must stay open until finish().
  VectorPdfPages(QIODevice& out, double widthMm, double heightMm, int dpi);
  ~VectorPdfPages();

  // The painter of the current page; the first call starts the first page. Null when the
  // document could not be started.
  QPainter* painter();
  void newPage();
  // Ends the document; false when a write failed or a page box could not be made exact.
  bool finish();
  // Where a point (x, y) mm of the page is in painter units.
  QPointF at(double xMm, double yMm) const;
  int pagesFixed() const;
  // A write to the file failed (the disk is full, say): the document cannot be completed.
  bool writeFailed() const;

 private:
  std::unique_ptr<MediaBoxFixer> fixer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  int dpi_ = 300;
  double shiftY_ = 0;  // painter units
  bool started_ = false;
  bool failed_ = false;
};

}  // namespace kestrel::print
