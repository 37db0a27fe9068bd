// The raster PDF writer: objects streamed in order, offsets kept for the cross-reference table.
#include "print/pdf_writer.h"

#include "print/zlib_compress.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <cmath>
#include <cstring>

namespace kestrel::print {
namespace {

QByteArray pdfDate(const QDateTime& time) {
  return "D:" + time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + 'Z';
}

}  // namespace

QByteArray pdfNumber(double value) {
  if (std::fabs(value) < 0.00005) return "0";
  QByteArray text = QByteArray::number(value, 'f', 4);
  while (text.endsWith('0')) text.chop(1);
  if (text.endsWith('.')) text.chop(1);
  return text;
}

namespace {

// The samples of an opaque 32-bit image, read straight from its pixels: one byte a pixel while
// every pixel is grey (as almost every label is), three once one is not. Empty when a pixel is
// not opaque, which the general conversion below handles.
QByteArray opaqueSamples(const QImage& image, bool& gray) {
  const int width = image.width();
  const int height = image.height();
  QByteArray samples(qsizetype(width) * height, Qt::Uninitialized);
  uchar* dst = reinterpret_cast<uchar*>(samples.data());
  gray = true;
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb p = line[x];
      if (qAlpha(p) != 255) return {};
      const int r = qRed(p);
      if (r != qGreen(p) || r != qBlue(p)) {
        gray = false;
        break;
      }
      *dst++ = uchar(r);
    }
    if (!gray) break;
  }
  if (gray) return samples;
  samples.resize(qsizetype(width) * height * 3);
  dst = reinterpret_cast<uchar*>(samples.data());
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb p = line[x];
      if (qAlpha(p) != 255) return {};
      *dst++ = uchar(qRed(p));
      *dst++ = uchar(qGreen(p));
      *dst++ = uchar(qBlue(p));
    }
  }
  return samples;
}

// Any other image: through 8-bit RGB, grey when every pixel is.
QByteArray convertedSamples(const QImage& image, bool& gray) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const int width = rgb.width();
  const int height = rgb.height();
  gray = true;
  for (int y = 0; y < height && gray; ++y) {
    const uchar* line = rgb.constScanLine(y);
    for (int x = 0; x < width; ++x) {
      const uchar* p = line + 3 * x;
      if (p[0] != p[1] || p[1] != p[2]) {
        gray = false;
        break;
      }
    }
  }
  const int channels = gray ? 1 : 3;
  QByteArray samples(qsizetype(width) * height * channels, Qt::Uninitialized);
  uchar* dst = reinterpret_cast<uchar*>(samples.data());
  for (int y = 0; y < height; ++y) {
    const uchar* line = rgb.constScanLine(y);
    if (gray) {
      for (int x = 0; x < width; ++x) *dst++ = line[3 * x];
    } else {
      memcpy(dst, line, size_t(width) * 3);
      dst += width * 3;
    }
  }
  return samples;
}

}  // namespace

PdfImage encodePdfImage(const QImage& image) {
  PdfImage out;
  out.width = image.width();
  out.height = image.height();
  QByteArray raw;
  const QImage::Format format = image.format();
  if (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
      format == QImage::Format_RGB32)
    raw = opaqueSamples(image, out.gray);
  if (raw.isEmpty()) raw = convertedSamples(image, out.gray);
  // The fastest level: label pictures are mostly flat areas, which it already packs well, and
  // rendering thousands of labels must not wait on the compressor.
  out.deflated = zlibCompress(raw.constData(), raw.size(), 1);
  // Deflate at a fixed level is a function of its input and inflating it gives the input back,
  // so equal compressed streams mean equal pixels: the much shorter stream is what is digested.
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArray::number(out.width) + 'x' + QByteArray::number(out.height) +
               (out.gray ? "g" : "c"));
  hash.addData(out.deflated);
  out.digest = hash.result();
  return out;
}

PdfWriter::PdfWriter(QIODevice& out) : out_(out) {
  // Binary marker bytes tell transfer tools the file is not text.
  write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  reserveObject();               // 1: catalog
  pagesRoot_ = reserveObject();  // 2: page tree, written last
  reserveObject();               // 3: document information
}

int PdfWriter::reserveObject() {
  offsets_.push_back(-1);
  return static_cast<int>(offsets_.size());
}

void PdfWriter::beginObject(int number) {
  offsets_[static_cast<size_t>(number - 1)] = position_;
  write(QByteArray::number(number) + " 0 obj\n");
}

void PdfWriter::write(const QByteArray& bytes) {
  if (failed_) return;
  if (out_.write(bytes) != bytes.size()) {
    failed_ = true;
    return;
  }
  position_ += bytes.size();
}

void PdfWriter::beginPage(double widthPt, double heightPt) {
  if (inPage_) endPage();
  inPage_ = true;
  pageWidth_ = widthPt;
  pageHeight_ = heightPt;
  content_.clear();
  pageImages_.clear();
}

void PdfWriter::drawImage(const PdfImage& image, double x, double y, double w, double h) {
  if (!inPage_ || image.width <= 0 || image.height <= 0) return;
  int number = images_.value(image.digest);
  if (number == 0) {
    number = reserveObject();
    images_.insert(image.digest, number);
    beginObject(number);
    write("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width) +
          " /Height " + QByteArray::number(image.height) + " /ColorSpace " +
          (image.gray ? "/DeviceGray" : "/DeviceRGB") +
          " /BitsPerComponent 8 /Filter /FlateDecode /Length " +
          QByteArray::number(image.deflated.size()) + " >>\nstream\n");
    write(image.deflated);
    write("\nendstream\nendobj\n");
  }
  if (!pageImages_.contains(number)) pageImages_.append(number);
  // PDF's origin is the page's bottom-left corner.
  content_ += "q " + pdfNumber(w) + " 0 0 " + pdfNumber(h) + ' ' + pdfNumber(x) + ' ' +
              pdfNumber(pageHeight_ - y - h) + " cm /I" + QByteArray::number(number) + " Do Q\n";
}

void PdfWriter::endPage() {
  if (!inPage_) return;
  inPage_ = false;
  const QByteArray packed = zlibCompress(content_.constData(), content_.size(), 6);
  const int contents = reserveObject();
  beginObject(contents);
  write("<< /Filter /FlateDecode /Length " + QByteArray::number(packed.size()) + " >>\nstream\n");
  write(packed);
  write("\nendstream\nendobj\n");
  const int page = reserveObject();
  beginObject(page);
  QByteArray resources = "<< /ProcSet [/PDF /ImageC /ImageB] /XObject <<";
  for (int image : pageImages_)
    resources += " /I" + QByteArray::number(image) + ' ' + QByteArray::number(image) + " 0 R";
  resources += " >> >>";
  write("<< /Type /Page /Parent " + QByteArray::number(pagesRoot_) + " 0 R /MediaBox [0 0 " +
        pdfNumber(pageWidth_) + ' ' + pdfNumber(pageHeight_) + "] /Resources " + resources +
        " /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n");
  pages_.push_back(page);
  content_.clear();
  pageImages_.clear();
}

bool PdfWriter::finish() {
  if (inPage_) endPage();
  beginObject(pagesRoot_);
  QByteArray kids;
  kids.reserve(static_cast<qsizetype>(pages_.size()) * 8);
  for (int page : pages_) kids += QByteArray::number(page) + " 0 R ";
  write("<< /Type /Pages /Count " + QByteArray::number(pageCount()) + " /Kids [" + kids +
        "] >>\nendobj\n");
  beginObject(1);
  write("<< /Type /Catalog /Pages " + QByteArray::number(pagesRoot_) + " 0 R >>\nendobj\n");
  beginObject(3);
  write("<< /Producer (Kestrel) /CreationDate (" + pdfDate(QDateTime::currentDateTimeUtc()) +
        ") >>\nendobj\n");
  const qint64 xref = position_;
  QByteArray table =
      "xref\n0 " + QByteArray::number(offsets_.size() + 1) + "\n0000000000 65535 f \n";
  for (qint64 offset : offsets_)
    table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  write(table);
  write("trailer\n<< /Size " + QByteArray::number(offsets_.size() + 1) +
        " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
  return !failed_;
}

}  // namespace kestrel::print
