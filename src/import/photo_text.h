// Text in a straightened photo: the recognised lines of the three passes (upright, and turned
// both ways for vertical captions) made into text runs with estimated font sizes, and the
// passes merged so one caption is not imported twice.
#pragma once

#include "host/json.h"
#include "host/result.h"
#include "import/import_page.h"

#include <QImage>
#include <QRectF>

#include <functional>

namespace kestrel::import {

// Calls text recognition (`ocr_image`) on a PNG given in Base64 without a prefix; the reply
// is the `OcrResult` record.
using OcrCall = std::function<host::Result<host::Json>(const QString& pngBase64)>;

struct OcrPassWord {
  QString text;
  QRectF box;  // pixels of the picture the pass recognised
};
struct OcrPassLine {
  QList<OcrPassWord> words;
};

// The lines of one `OcrResult` record; words with blank text or no size are left out.
QList<OcrPassLine> readOcrLines(const host::Json& result);

// One recognised line as a text run on the page. `rotation` is 0 for the upright pass, 270 for
// the picture turned clockwise and 90 for it turned counter-clockwise; `toPage` maps the pass's
// pixels to the straightened picture's, and `pxPerMm` its scale. Nothing for a line without a
// letter or digit.
std::optional<ImportText> textRunFromLine(const OcrPassLine& line, int rotation,
                                          const std::function<QRectF(const QRectF&)>& toPage,
                                          double pxPerMm);

// The joined text of a line's words (the "一" read for a dash, spaces where the gaps say).
QString joinOcrWords(QList<OcrPassWord> words);

// The page box a run covers (its rotation applied).
QRectF textRunBox(const ImportText& run);

// Keeps the vertical runs that are real vertical captions and the horizontal runs they do not
// replace.
QList<ImportText> mergeOcrPasses(const QList<ImportText>& horizontal,
                                 const QList<ImportText>& vertical);

struct PhotoTextResult {
  QList<ImportText> runs;
  QStringList warnings;
};

// The three passes over `picture` (scaled to at most 2600 px for recognition). Runs whose centre
// lies in one of `codeBoxes` (mm) are dropped.
PhotoTextResult recognisePhotoText(const QImage& picture, double pxPerMm, const OcrCall& ocr,
                                   const QList<QRectF>& codeBoxes,
                                   const std::function<void(const QString&)>& progress);

}  // namespace kestrel::import
