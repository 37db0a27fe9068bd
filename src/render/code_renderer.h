// Barcode and 2D code elements: from an element's code settings, the content resolved for one
// label and the box at a resolution, to the code bitmap the rasterizer places in the box.
#pragma once

#include "document/label_template.h"

#include <QImage>
#include <QString>

#include <functional>

class QPainter;

namespace kestrel::render {

struct CodeBitmap {
  QImage image;   // null for a drawing (renderCodeDrawing) that succeeded
  QString error;  // empty: `image` is the code; otherwise `image` is the error tile and this
                  // the reason written on it
  bool ok() const { return error.isEmpty(); }
  // renderCodeDrawing: paints the code as shapes and text in the pixel space of a
  // `drawingSize` bitmap, the same layout as the bitmap renderCode gives, straight onto the
  // caller's painter (no recording in between: a PDF of thousands of codes would spend its
  // time serialising and checking recordings).
  std::function<void(QPainter&)> draw = nullptr;
  QSize drawingSize = QSize();
};

// `content` is the element's value resolved for the row; `humanText` is that content after the
// element's display rule (pass `content` itself when there is no rule). Successful results are
// cached process-wide; error tiles are not. Safe to call from several threads at once.
//
// Square kinds (qrcode, datamatrix, azteccode) are meant to be drawn into a centred square of
// side min(w, h); everything else, error tiles included, is stretched over the whole box.
CodeBitmap renderCode(const document::BarcodeProps& code, const QString& content, double widthMm,
                      double heightMm, double dpi, const QString& humanText);
// The same code for vector output (PDF): `drawing` instead of `image`; a code that fails still
// gives its error tile as `image`. Not cached.
CodeBitmap renderCodeDrawing(const document::BarcodeProps& code, const QString& content,
                             double widthMm, double heightMm, double dpi, const QString& humanText);

}  // namespace kestrel::render
