// An open PDF file for import: page sizes, renderings and the page analysis. PDF reading is
// optional (MuPDF is AGPL-3.0); a build without it keeps this interface and fails politely.
//
// The file is untrusted: the library's memory is bounded, each page analysis has a time budget,
// JavaScript is never enabled. One document is used by one thread at a time (calls are
// serialised), so a dialog can hand it to a worker thread.
#pragma once

#include "host/result.h"
#include "import/import_page.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <atomic>
#include <memory>

namespace kestrel::import {

// False when the program was built without PDF import.
bool pdfImportBuilt();
// Why PDF import is off in this build (for the button's tool tip and the command line).
QString pdfImportOffReason();

struct PdfPictureInfo {
  QByteArray png;
  int naturalW = 0;
  int naturalH = 0;
  double wMm = 0;
  double hMm = 0;
};

class PdfDocument {
 public:
  // "读不了这个 PDF：…" for broken, encrypted or unsupported files.
  static host::Result<std::shared_ptr<PdfDocument>> open(const QByteArray& bytes);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int pageCount() const;
  host::Result<QSizeF> pageSizeMm(int pageNo);
  // The whole page on white, its longer side at most 3200 px.
  host::Result<QImage> renderPageCanvas(int pageNo, double pxPerMm);
  // A region (mm) on white at min(pxPerMm, maxPx / longer side) px per mm, at least 1 × 1 px.
  host::Result<QImage> renderPageRegion(int pageNo, const QRectF& regionMm, double pxPerMm,
                                        int maxPx = 2400);
  // The distinct pictures painted on the page (at least 16 × 16 px, placed at least 2 mm).
  host::Result<QList<PdfPictureInfo>> extractPageImages(int pageNo);
  // The page as an import page; "解析失败：…" on failure, time-out or cancel.
  host::Result<ImportPage> analyzePage(int pageNo, const std::atomic<bool>* cancel = nullptr);

  struct Impl;

 private:
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kestrel::import
