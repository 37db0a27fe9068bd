// The text-recognition engine behind `ocr_image` and `ocr_languages`. The system backend runs
// Tesseract; tests put a fake in its place. A backend is called from worker threads, several at
// once, so an implementation keeps its engines per thread.
#pragma once

#include "host/result.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kestrel::host::ocr {

struct OcrWord {
  QString text;
  QRect box;  // pixels of the image recognised
};

struct OcrLine {
  QString text;
  QList<OcrWord> words;
};

struct OcrRecognition {
  QList<OcrLine> lines;
  std::optional<double> angle;  // degrees, when the engine measured the text's skew
};

class OcrBackend {
 public:
  virtual ~OcrBackend() = default;
  // The installed trained data by name ("chi_sim", "eng", …), in the engine's order; fails with
  // the system's message when the engine cannot be asked.
  virtual Result<QStringList> installedDataNames() = 0;
  // Recognises an opaque RGB image with the engine for `engineLanguages` ("chi_sim+eng"); fails
  // with the engine's message.
  virtual Result<OcrRecognition> recognize(const QImage& image, const QString& engineLanguages) = 0;
};

// Tesseract with the trained data in TESSDATA_PREFIX or the system's data folder.
std::shared_ptr<OcrBackend> makeTesseractBackend();

}  // namespace kestrel::host::ocr
