// Text recognition on Tesseract. Loading a language takes a noticeable fraction of a second, so
// the backend keeps its engines and lends each to one recognition at a time (a Tesseract engine
// must not be used by two threads at once); the number kept is small, since each holds its
// trained model. They end with the backend: engines kept per thread outlived it in pool threads
// still alive when the program ended.
#include "host/ocr/ocr_backend.h"
#include "host/ocr/ocr_words.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <cmath>
#include <list>
#include <memory>

namespace kestrel::host::ocr {

namespace {

// Where the trained data lives: TESSDATA_PREFIX when set (the folder holding the files), else
// the system's folder.
QString tessdataFolder() {
  const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
  if (!prefix.isEmpty()) return prefix;
  for (const char* folder :
       {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
        "/usr/share/tessdata", "/usr/local/share/tessdata"})
    if (QFileInfo(QString::fromLatin1(folder)).isDir()) return QString::fromLatin1(folder);
  return {};
}

struct EngineDeleter {
  void operator()(tesseract::TessBaseAPI* api) const {
    api->End();
    delete api;
  }
};
using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

Engine startEngine(const QString& folder, const QString& languages) {
  Engine engine(new tesseract::TessBaseAPI());
  const QByteArray path = folder.toLocal8Bit();
  const QByteArray langs = languages.toLatin1();
  if (engine->Init(path.constData(), langs.constData(), tesseract::OEM_LSTM_ONLY) != 0) return {};
  // Full layout analysis: on blurred or unevenly lit photos the sparse-text mode loses whole
  // lines that the automatic mode still reads.
  engine->SetPageSegMode(tesseract::PSM_AUTO);
  return engine;
}

// Idle engines by their data folder and languages, the most recently returned first.
class EnginePool {
 public:
  Engine take(const QString& key) {
    QMutexLocker lock(&mutex_);
    for (auto it = idle_.begin(); it != idle_.end(); ++it)
      if (it->first == key) {
        Engine engine = std::move(it->second);
        idle_.erase(it);
        return engine;
      }
    return {};
  }
  void giveBack(const QString& key, Engine engine) {
    QMutexLocker lock(&mutex_);
    idle_.emplace_front(key, std::move(engine));
    while (idle_.size() > kKept) idle_.pop_back();
  }

 private:
  static constexpr std::size_t kKept = 4;
  QMutex mutex_;
  std::list<std::pair<QString, Engine>> idle_;
};

QString ownedText(char* text) {
  const QString out = QString::fromUtf8(text ? text : "");
  delete[] text;
  return out;
}

class TesseractBackend : public OcrBackend {
 public:
  Result<QStringList> installedDataNames() override {
    const QString folder = tessdataFolder();
    if (folder.isEmpty()) return QStringList{};
    QStringList names;
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name);
    for (const QString& file : files) names.append(file.chopped(12));  // ".traineddata"
    return names;
  }

  Result<OcrRecognition> recognize(const QImage& image, const QString& languages) override {
    const QString folder = tessdataFolder();
    const QString key = folder + u'|' + languages;
    Engine engine = engines_.take(key);
    if (!engine) engine = startEngine(folder, languages);
    if (!engine) return fail(QStringLiteral("Tesseract 无法加载语言数据 ") + languages);
    auto result = recognizeWith(*engine, image);
    engines_.giveBack(key, std::move(engine));
    return result;
  }

 private:
  static Result<OcrRecognition> recognizeWith(tesseract::TessBaseAPI& engine, const QImage& image) {
    tesseract::TessBaseAPI* api = &engine;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    api->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    // Only used for size heuristics; without it the engine guesses and complains.
    api->SetSourceResolution(300);
    if (api->Recognize(nullptr) != 0) {
      api->Clear();
      return fail(QStringLiteral("Tesseract 识别出错"));
    }
    OcrRecognition out;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (it && !it->Empty(tesseract::RIL_SYMBOL)) {
      tesseract::Orientation orientation;
      tesseract::WritingDirection direction;
      tesseract::TextlineOrder order;
      float deskew = 0;
      it->Orientation(&orientation, &direction, &order, &deskew);
      out.angle = std::round(double(deskew) * 180 / M_PI * 100) / 100;

      QList<OcrSymbol> symbols;
      int lineHeight = 0;
      const auto closeLine = [&] {
        const QList<OcrWord> words = wordsFromSymbols(symbols, lineHeight);
        if (!words.isEmpty()) out.lines.append({lineText(words), words});
        symbols.clear();
      };
      do {
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
          closeLine();
          int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          if (it->BoundingBox(tesseract::RIL_TEXTLINE, &x0, &y0, &x1, &y1)) lineHeight = y1 - y0;
        }
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!it->BoundingBox(tesseract::RIL_SYMBOL, &x0, &y0, &x1, &y1)) continue;
        OcrSymbol s;
        s.text = ownedText(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        s.box = QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
        s.startsWord = it->IsAtBeginningOf(tesseract::RIL_WORD);
        symbols.append(s);
      } while (it->Next(tesseract::RIL_SYMBOL));
      closeLine();
    }
    it.reset();
    api->Clear();
    return out;
  }

  EnginePool engines_;
};

}  // namespace

std::shared_ptr<OcrBackend> makeTesseractBackend() {
  return std::make_shared<TesseractBackend>();
}

}  // namespace kestrel::host::ocr
