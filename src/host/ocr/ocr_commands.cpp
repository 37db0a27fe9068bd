/*
 * Serves the two text-recognition commands on worker threads with one shared backend. ocr_image
 * decodes the base64 data and the image within size bounds, flattens it onto white, and picks
 * engine languages from the request, the system's interface languages and the installed data. It
 * then runs the backend and shapes lines and words into JSON. ocr_languages lists the recognisable
 * languages as tags.
 */
#include "host/ocr/ocr_commands.h"

#include "host/base64.h"
#include "host/ocr/ocr_languages.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace kestrel::host::ocr {

namespace {

// Decodes the image after checking its declared size; transparent pixels end up on white
// (text recognised on black would vanish).
Result<QImage> decodeChecked(const QByteArray& bytes) {
  // The data is set before open; the reader then sniffs the format from the buffer.
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!reader.canRead())
    return fail(QStringLiteral("图片解码失败: ") + (reader.errorString().isEmpty()
                                                        ? QStringLiteral("不是可识别的图片格式")
                                                        : reader.errorString()));
  // The size comes from the image header, so an oversized image fails before any pixels are
  // allocated. Formats that declare no size give an invalid size and are checked only after
  // decoding.
  const QSize size = reader.size();
  if (size.isValid()) {
    // 64-bit multiplication, so a header claiming, say, 100000 × 100000 pixels cannot overflow int
    // before the comparison.
    if (qint64(size.width()) * qint64(size.height()) > kMaxImagePixels)
      return fail(QStringLiteral("识别失败: 图片有 %1 × %2 像素，超过 4000 万像素的上限")
                      .arg(size.width())
                      .arg(size.height()));
    if (quint32(std::max(size.width(), size.height())) > kMaxImageDimension)
      return fail(QStringLiteral("识别失败: 图片有 %1 × %2 像素，最长边超过 %3 像素")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(kMaxImageDimension));
  }
  // The limit is in megabytes: eight bytes per pixel at the largest allowed pixel count, shifted
  // right by 20 to turn bytes into MiB.
  reader.setAllocationLimit(int((kMaxImagePixels * 8) >> 20));
  const QImage image = reader.read();
  if (image.isNull()) return fail(QStringLiteral("图片解码失败: ") + reader.errorString());
  // Repeated after decoding for formats whose header gave no size.
  if (quint32(std::max(image.width(), image.height())) > kMaxImageDimension)
    return fail(QStringLiteral("识别失败: 图片有 %1 × %2 像素，最长边超过 %3 像素")
                    .arg(image.width())
                    .arg(image.height())
                    .arg(kMaxImageDimension));
  // Painting onto a white RGB32 canvas composites any alpha over white, giving the opaque RGB
  // image the backend expects.
  QImage opaque(image.size(), QImage::Format_RGB32);
  opaque.fill(Qt::white);
  QPainter painter(&opaque);
  painter.drawImage(0, 0, image);
  painter.end();
  return opaque;
}

}  // namespace

Result<Json> recognizeImage(OcrBackend& backend, const QString& pngBase64, const QString& lang,
                            const QStringList& profileTags) {
  const auto bytes = decodeBase64(pngBase64);
  if (!bytes) return fail(QStringLiteral("图片数据解码失败: ") + bytes.error());
  const auto image = decodeChecked(bytes.value());
  if (!image) return fail(image.error());

  const auto installed = backend.installedDataNames();
  if (!installed) return fail(installed.error());
  const QString languages = chooseEngineLanguages(lang, profileTags, installed.value());
  // An empty choice means no installed trained data fits the request or the system languages.
  if (languages.isEmpty()) return fail(missingLanguagePackMessage());

  const auto recognition = backend.recognize(image.value(), languages);
  if (!recognition) return fail(QStringLiteral("识别失败: ") + recognition.error());

  Json lines = Json::array();
  for (const OcrLine& line : recognition.value().lines) {
    Json words = Json::array();
    for (const OcrWord& w : line.words)
      words.push_back(Json{{"text", w.text.toStdString()},
                           {"x", w.box.x()},
                           {"y", w.box.y()},
                           {"w", w.box.width()},
                           {"h", w.box.height()}});
    lines.push_back(Json{{"text", line.text.toStdString()}, {"words", std::move(words)}});
  }
  Json result = Json::object();
  result["lines"] = std::move(lines);
  // null when the engine did not measure the skew.
  result["angle"] = recognition.value().angle ? Json(*recognition.value().angle) : Json(nullptr);
  result["language"] = tagForEngineLanguages(languages).toStdString();
  // Reported alongside the result so the interface knows the bound the image was checked against.
  result["max_dimension"] = kMaxImageDimension;
  return result;
}

Result<Json> listLanguages(OcrBackend& backend) {
  const auto installed = backend.installedDataNames();
  if (!installed) return fail(installed.error());
  Json tags = Json::array();
  // Tags follow the order recognitionLanguages returns the installed data in.
  for (const QString& name : recognitionLanguages(installed.value()))
    tags.push_back(tagForDataName(name).toStdString());
  return tags;
}

void registerOcrCommands(CommandTable& table, std::shared_ptr<OcrBackend> backend) {
  table.add("ocr_image", {{"pngBase64", ArgType::String}, {"lang", ArgType::String}},
            CommandThread::Worker, [backend](const CommandArgs& args) -> Result<Json> {
              return recognizeImage(*backend, args.string("pngBase64"), args.string("lang"),
                                    QLocale::system().uiLanguages());
            });
  table.add("ocr_languages", {}, CommandThread::Worker,
            [backend](const CommandArgs&) -> Result<Json> { return listLanguages(*backend); });
}

}  // namespace kestrel::host::ocr
