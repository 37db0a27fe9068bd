// A small PDF writer for pages made of label bitmaps: every page exactly the size it is given
// in points (no rounding, no rotation, no paper-size guessing), every bitmap stored losslessly
// (Flate) at its own pixel size, identical bitmaps stored once. Each object goes to the device
// as soon as it is complete, so a document of any length holds one page at a time.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <vector>

namespace kestrel::print {

// A label bitmap ready for the writer. Made on worker threads (compressing is the slow part),
// so the writer only appends bytes.
struct PdfImage {
  int width = 0;
  int height = 0;
  bool gray = false;    // every pixel grey: one byte per pixel instead of three
  QByteArray deflated;  // zlib stream of the rows, top to bottom
  QByteArray digest;    // equal for equal pixels
};

// Opaque pixels only (alpha is dropped: label bitmaps are white and opaque). Thread-safe.
PdfImage encodePdfImage(const QImage& image);

// Points per millimetre.
constexpr double kPointsPerMm = 72.0 / 25.4;

class PdfWriter {
 public:
  // Writes to `out`, which must stay open until finish().
  explicit PdfWriter(QIODevice& out);

  void beginPage(double widthPt, double heightPt);
  // The image with its top-left corner at (x, y) points from the page's top-left corner,
  // scaled to w × h points.
  void drawImage(const PdfImage& image, double x, double y, double w, double h);
  void endPage();
  // Writes the page tree, catalog and cross-reference table; false when any write failed.
  bool finish();

  bool failed() const { return failed_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int imagesStored() const { return static_cast<int>(images_.size()); }

 private:
  int reserveObject();
  void beginObject(int number);
  void write(const QByteArray& bytes);

  QIODevice& out_;
  qint64 position_ = 0;
  bool failed_ = false;
  std::vector<qint64> offsets_;    // by object number - 1; -1 until written
  std::vector<int> pages_;         // page object numbers
  QHash<QByteArray, int> images_;  // digest → image object number
  int pagesRoot_ = 0;
  // The open page.
  bool inPage_ = false;
  double pageWidth_ = 0;
  double pageHeight_ = 0;
  QByteArray content_;
  QList<int> pageImages_;
};

// A number as PDF writes it: up to four decimals, no trailing zeros.
QByteArray pdfNumber(double value);

}  // namespace kestrel::print
