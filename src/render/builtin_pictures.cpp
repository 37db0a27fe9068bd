// The built-in pictures' table, drawing and cached renderings.
#include "render/builtin_pictures.h"

#include "render/builtin_picture_drawings.h"

#include <QBuffer>
#include <QHash>
#include <QMutex>
#include <QPainter>

namespace kestrel::render {
namespace {

// Decodes the bytes as UTF-8, which the table's Chinese names and notes need; a Latin-1 conversion
// would garble them.
QString qs(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

// The list is built on the first call and never changed afterwards. So the references and element
// pointers that the find, category and search functions hand out stay valid for the rest of the
// run.
const QList<BuiltinPicture>& builtinPictures() {
  // Entries that omit the last two fields keep the 200 × 200 drawing size; the four lithium marks
  // pass 240 × 180.
  static const QList<BuiltinPicture> pictures{
      {qs("ghs-explode"), qs("爆炸"), qs("ghs"), 12, qs("GHS01")},
      {qs("ghs-flame"), qs("易燃"), qs("ghs"), 12, qs("GHS02")},
      {qs("ghs-oxidizer"), qs("氧化性"), qs("ghs"), 12, qs("GHS03")},
      {qs("ghs-gas"), qs("高压气体"), qs("ghs"), 12, qs("GHS04")},
      {qs("ghs-corrosive"), qs("腐蚀"), qs("ghs"), 12, qs("GHS05")},
      {qs("ghs-toxic"), qs("急性毒性"), qs("ghs"), 12, qs("GHS06")},
      {qs("ghs-irritant"), qs("刺激"), qs("ghs"), 12, qs("GHS07")},
      {qs("ghs-health"), qs("健康危害"), qs("ghs"), 12, qs("GHS08")},
      {qs("ghs-environment"), qs("环境危害"), qs("ghs"), 12, qs("GHS09")},
      {qs("lq"), qs("限量运输"), qs("transport"), 16, qs("限量包装标记。运输件上的尺寸另有规定。")},
      {qs("li-3480"), qs("锂离子电池 UN3480"), qs("transport"), 18, qs("单独运输的锂离子电池。"),
       240, 180},
      {qs("li-3481"), qs("锂离子随设备 UN3481"), qs("transport"), 18,
       qs("与设备包装在一起或装在设备中的锂离子电池。"), 240, 180},
      {qs("li-3090"), qs("锂金属电池 UN3090"), qs("transport"), 18, QString(), 240, 180},
      {qs("li-3091"), qs("锂金属随设备 UN3091"), qs("transport"), 18, QString(), 240, 180},
  };
  return pictures;
}

// A linear scan of fourteen entries. The ids in the table are all distinct, so the first match is
// the only one; an unknown id gives null.
const BuiltinPicture* findBuiltinPicture(const QString& id) {
  for (const auto& picture : builtinPictures())
    if (picture.id == id) return &picture;
  return nullptr;
}

// Keeps table order, so the picker order survives; an unknown category gives an empty list.
QList<const BuiltinPicture*> builtinPicturesInCategory(const QString& categoryId) {
  QList<const BuiltinPicture*> out;
  for (const auto& picture : builtinPictures())
    if (picture.category == categoryId) out.append(&picture);
  return out;
}

QList<const BuiltinPicture*> searchBuiltinPictures(const QString& query) {
  const QString q = query.trimmed();
  QList<const BuiltinPicture*> out;
  // Without this check an empty query would match every picture, because every string contains the
  // empty string. Example: "ghs0" matches all nine GHS entries through their notes GHS01…GHS09.
  if (q.isEmpty()) return out;
  for (const auto& picture : builtinPictures())
    if (picture.name.contains(q, Qt::CaseInsensitive) ||
        picture.id.contains(q, Qt::CaseInsensitive) ||
        picture.note.contains(q, Qt::CaseInsensitive))
      out.append(&picture);
  return out;
}

void drawBuiltinPicture(QPainter& painter, const QString& id, const QRectF& box) {
  const BuiltinPicture* picture = findBuiltinPicture(id);
  if (!picture || box.isEmpty()) return;
  // Example: li-3480 (240 × 180) in a 120 × 120 box gives min(0.5, 0.667) = 0.5. The picture is
  // drawn 120 × 90 and moved down 15 so it sits centred.
  const double scale = std::min(box.width() / picture->vbW, box.height() / picture->vbH);
  // Paired with restore below, this undoes the translate, scale and render hints, so the caller's
  // painter comes back unchanged.
  painter.save();
  painter.translate(box.center().x() - picture->vbW * scale / 2,
                    box.center().y() - picture->vbH * scale / 2);
  painter.scale(scale, scale);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  builtin_drawings::paint(painter, *picture);
  painter.restore();
}

QImage renderBuiltinPicture(const QString& id, int scale) {
  const BuiltinPicture* picture = findBuiltinPicture(id);
  // At the default scale of 6 a GHS diamond is 1200 × 1200 px and a lithium mark is 1440 × 1080.
  if (!picture || scale <= 0) return {};
  QImage image(int(picture->vbW * scale), int(picture->vbH * scale),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // The box equals the image, so drawBuiltinPicture's fitted scale comes out exactly `scale` on
  // both axes (1440 / 240 = 1080 / 180 = 6).
  drawBuiltinPicture(painter, id, QRectF(QPointF(0, 0), QSizeF(image.size())));
  // Ends the painting before the image is returned.
  painter.end();
  return image;
}

QString builtinPictureDataUrl(const QString& id) {
  static QMutex mutex;
  static QHash<QString, QString> urls;  // fourteen entries at most
  {
    QMutexLocker lock(&mutex);
    // The lock is held only for the lookup and the insert. Two threads that miss on the same id
    // may both render it; the second insert replaces an equal string.
    if (const auto it = urls.constFind(id); it != urls.constEnd()) return *it;
  }
  const QImage image = renderBuiltinPicture(id);
  // Unknown ids are never cached, so the hash holds at most one entry per table picture.
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // PNG keeps the transparent ground that renderBuiltinPicture fills.
  image.save(&buffer, "PNG");
  const QString url =
      QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
  QMutexLocker lock(&mutex);
  urls.insert(id, url);
  return url;
}

}  // namespace kestrel::render
