// Preparation of a picture for the picture library: decode within bounds, remove a white
// background connected to the border, trim blank margins, cap the size, and encode compactly
// (PNG for pictures with transparency, JPEG on white for the rest) under the settings store's
// per-picture limit. Also the thermal black-and-white preview and the preparation step's texts.
//
// Everything here is pure computation on values: the window runs it on a worker thread.
#pragma once

#include "document/picture_library.h"
#include "host/result.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

namespace kestrel::import {

// Longer side of a prepared picture.
inline constexpr int kPictureMaxSide = 2400;
// Longest data URL a saved picture may have: every saved picture lives in settings.json and is
// copied into each template that uses it.
inline constexpr qsizetype kMaxPictureDataUrlChars = 1'600'000;
// Pixels a picture may declare before it is refused undecoded.
inline constexpr qint64 kMaxPicturePixels = 40'000'000;

struct PreparationOptions {
  bool trim = true;       // "裁掉四周空白"
  bool knockout = false;  // "去掉白色背景…"
  int maxSide = kPictureMaxSide;
};

// What goes into the preparation step. Give the picture as `bytes` (a file, the clipboard, a
// PDF's embedded PNG), as a data URL in `src`, or as an already decoded `image`; the first one
// set is used.
struct PreparationInput {
  QByteArray bytes;
  QString src;
  QImage image;
  QString name;      // proposed name (file name without extension, suggestion name, …)
  QString category;  // category id to save to
  QString from;      // source description, shown as "来源：" + from
};

struct PreparedPicture {
  QImage image;      // the prepared picture (ARGB32), what the preview shows
  int naturalW = 0;  // its pixel size, as encoded
  int naturalH = 0;
  QString src;  // data URL: "data:image/png;base64,…" or "data:image/jpeg;base64,…"
  QString name;
  QString category;
  QString from;
};

// Step 1: the picture decoded (orientation applied, ARGB32) and scaled down so that its longer
// side is at most kPictureMaxSide; a vector picture without a size is rasterised at 600 × 600.
// "这张图打不开。" for anything that is not a picture or is too large to decode safely.
host::Result<QImage> decodePictureBytes(const QByteArray& bytes);
// The same for a data URL ("data:…;base64,…" or percent-encoded).
host::Result<QImage> decodePictureDataUrl(const QString& src);
host::Result<QImage> decodePreparationInput(const PreparationInput& input);

// Step 2: pixels 4-connected to the border through background (alpha < 20 or every channel
// >= 227) become transparent; enclosed white stays.
QImage knockOutBackground(const QImage& image);
// Step 3: blank rows and columns (alpha < 20 or every channel >= 231) removed from the sides,
// keeping round(2 % of the content's longer side) px of margin; unchanged when nothing is
// removed or the content is under 4 px in either direction.
QImage trimBlankMargins(const QImage& image);
// Step 4: scaled down (never up) to `maxSide` with smooth resampling.
QImage scaleToMaxSide(const QImage& image, int maxSide);
// Step 5: composited on white; black where luma (0.299 R + 0.587 G + 0.114 B) < 160, else white.
QImage thermalPreview(const QImage& image);
// True when any pixel has alpha under 250 (every pixel is looked at).
bool hasTransparency(const QImage& image);
// The picture composited on white, opaque (what JPEG encoding starts from).
QImage onWhite(const QImage& image);

struct EncodedPicture {
  QString src;
  QSize size;  // pixel size of what was encoded (smaller than the input when it was rescaled)
};
// Step 6: PNG when the picture has transparency, else JPEG on white at 0.92, 0.85, 0.78, 0.7,
// 0.62, the first under kMaxPictureDataUrlChars; else rescaled to 0.85 and tried again, up to 8
// times. "压缩后仍然太大，请先把图缩小再导入。" when even the last try is over the limit.
host::Result<EncodedPicture> encodeForLibrary(const QImage& image,
                                              qsizetype limit = kMaxPictureDataUrlChars);

// Steps 2-6 on a decoded picture. A whole label (an energy label, by `input.name`) keeps its
// background whatever `options` say. `cancel` (optional) is checked between steps; a cancelled run
// fails with an empty message.
host::Result<PreparedPicture> prepareDecodedPicture(const QImage& decoded,
                                                    const PreparationOptions& options,
                                                    const PreparationInput& input,
                                                    const std::atomic<bool>* cancel = nullptr);
// Steps 1-6.
host::Result<PreparedPicture> preparePicture(const PreparationInput& input,
                                             const PreparationOptions& options = {},
                                             const std::atomic<bool>* cancel = nullptr);

// Step 7: the record to save: the prepared picture's pixel size, `enteredName` trimmed, else the
// prepared name, else "图片" (PictureLibrary::add makes it unique), and `category`.
document::SavedPicture savedRecordFor(const PreparedPicture& prepared, const QString& enteredName,
                                      const QString& category);

// Preparation step texts.
QString preparationSourceText(const QString& from);  // "来源：" + from
// W " × " H " px" (+ " · 热敏单色效果") + "\n按 300 dpi 打印，最大可清晰印到约 W′ × H′ mm".
QString preparedSizeText(int w, int h, bool thermalPreview);
// The largest size in mm a picture of `px` pixels prints sharply at 300 dpi, rounded to 0.1.
double sharpPrintMm(int px);
QString wholeLabelHint();                // "能效标识是整张标签，…"
QString thermalPreviewHint();            // "热敏机只印黑白。…"
QString tooLargeAfterEncodingMessage();  // "压缩后仍然太大，请先把图缩小再导入。"
QString cannotOpenPictureMessage();      // "这张图打不开。"

}  // namespace kestrel::import
