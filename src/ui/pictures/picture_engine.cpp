// Temporary stand-in for the picture library engine while it is being written.
#include "ui/pictures/picture_engine.h"

#include "host/key_value_store.h"
#include "import/picture_file.h"
#include "render/image_loader.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace kestrel::ui::pictures {

QList<Category> categories() {
  return {
      {QStringLiteral("ghs"),
       QStringLiteral("化学品 GHS"),
       QStringLiteral("九个菱形用于化学品标签。"),
       true,
       {}},
      {QStringLiteral("transport"),
       QStringLiteral("运输标记"),
       QStringLiteral("锂电池标记和限量标记。"),
       true,
       {}},
      {QStringLiteral("cert"),
       QStringLiteral("认证机构原图"),
       QStringLiteral("这些是认证机构的注册商标。"),
       false,
       {{QStringLiteral("UL"), QStringLiteral("获证后下载。"),
         QStringLiteral("https://www.ul.com/"), false},
        {QStringLiteral("GS"), QStringLiteral("GS 标志由发证机构提供。"), QString(), false}}},
      {QStringLiteral("official"),
       QStringLiteral("官方标志原图"),
       QStringLiteral("官方原图。"),
       false,
       {{QStringLiteral("中国能效标识"), QStringLiteral("整张导入。"),
         QStringLiteral("https://www.energylabel.com.cn/"), true}}},
      {QStringLiteral("license"),
       QStringLiteral("授权环保标志"),
       QStringLiteral("需要授权。"),
       false,
       {}},
      {QStringLiteral("mine"),
       QStringLiteral("我的图片"),
       QStringLiteral("客户指定的标志。"),
       false,
       {}},
  };
}

std::optional<Category> categoryById(const QString& id) {
  for (const Category& c : categories())
    if (c.id == id) return c;
  return std::nullopt;
}

QString importCategoryFor(const QString& id) {
  const auto c = categoryById(id);
  return !c || c->builtIn ? QStringLiteral("mine") : id;
}

QList<BuiltinPicture> builtinPictures() {
  return {{QStringLiteral("ghs-flame"), QStringLiteral("易燃"), QStringLiteral("ghs"),
           QStringLiteral("GHS02"), 12},
          {QStringLiteral("ghs-toxic"), QStringLiteral("急性毒性"), QStringLiteral("ghs"),
           QStringLiteral("GHS06"), 12},
          {QStringLiteral("li-3480"), QStringLiteral("锂离子电池 UN3480"),
           QStringLiteral("transport"), QString(), 18}};
}

QList<BuiltinPicture> builtinsInCategory(const QString& category) {
  QList<BuiltinPicture> out;
  for (const auto& b : builtinPictures())
    if (b.category == category) out.append(b);
  return out;
}

QList<BuiltinPicture> searchBuiltins(const QString& query) {
  QList<BuiltinPicture> out;
  for (const auto& b : builtinPictures())
    if (b.name.contains(query, Qt::CaseInsensitive) || b.id.contains(query, Qt::CaseInsensitive) ||
        b.note.contains(query, Qt::CaseInsensitive))
      out.append(b);
  return out;
}

QImage builtinThumbnail(const QString&, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  QPainterPath path;
  path.moveTo(side / 2.0, 2);
  path.lineTo(side - 2, side / 2.0);
  path.lineTo(side / 2.0, side - 2);
  path.lineTo(2, side / 2.0);
  path.closeSubpath();
  p.fillPath(path, QColor(0xE1, 0x06, 0x13));
  return image;
}

QString builtinSource(const QString& id) {
  return pngDataUrl(builtinThumbnail(id, 200));
}

QImage decodeThumbnail(const QString& src, int side) {
  const auto image = render::loadImage(src);
  if (!image) return {};
  return image.value().scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool isWholeLabel(const QString& name) {
  return name.contains(QStringLiteral("能效"));
}

double preferredHeight(double w, double h) {
  return import::preferredPictureHeight(w, h);
}

PickedPicture pickBuiltin(const BuiltinPicture& picture) {
  return {builtinSource(picture.id), picture.name, picture.heightMm, 200, 200};
}

PickedPicture pickSaved(const SavedPicture& picture) {
  return {picture.src, picture.name, preferredHeight(picture.naturalW, picture.naturalH),
          picture.naturalW, picture.naturalH};
}

QString pngDataUrl(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

host::Result<QString> pictureDataUrl(const QByteArray& bytes) {
  const auto picture = import::pictureFromBytes(bytes, QString());
  if (!picture) return host::fail(picture.error());
  return picture.value().src;
}

host::Result<PreparedPicture> preparePicture(const QString& src, const PrepareOptions&) {
  const auto image = render::loadImage(src);
  if (!image) return host::fail(QStringLiteral("这张图打不开。"));
  PreparedPicture out;
  out.image = image.value().convertToFormat(QImage::Format_ARGB32);
  out.thermal =
      out.image.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_ARGB32);
  out.src = pngDataUrl(out.image);
  out.width = out.image.width();
  out.height = out.image.height();
  return out;
}

namespace {

class MemoryLibrary : public PictureLibrary {
 public:
  QList<SavedPicture> pictures() const override { return list_; }
  QList<SavedPicture> inCategory(const QString& category) const override {
    QList<SavedPicture> out;
    for (const auto& p : list_)
      if (p.category == category) out.append(p);
    return out;
  }
  QList<SavedPicture> search(const QString& query) const override {
    QList<SavedPicture> out;
    for (const auto& p : list_)
      if (p.name.contains(query, Qt::CaseInsensitive)) out.append(p);
    return out;
  }
  std::optional<SavedPicture> findBySource(const QString& src) const override {
    for (const auto& p : list_)
      if (p.src == src) return p;
    return std::nullopt;
  }
  SavedPicture add(const QString& src, const QString& name, const QString& category, double w,
                   double h) override {
    QString base = name.trimmed().isEmpty() ? QStringLiteral("图片") : name.trimmed();
    QString unique = base;
    for (int n = 2;
         std::any_of(list_.begin(), list_.end(), [&](const auto& p) { return p.name == unique; });
         ++n)
      unique = base + QString::number(n);
    SavedPicture p{QString::number(++serial_), unique, category, src, w, h};
    list_.append(p);
    return p;
  }
  void remove(const QString& id) override {
    list_.removeIf([&](const SavedPicture& p) { return p.id == id; });
  }
  host::Result<QString> exportPack(const QString& path) const override {
    return QStringLiteral("已导出图库包：") + path;
  }
  QString mergePack(const PackEntries& entries) override {
    for (const auto& p : entries.usable) add(p.src, p.name, p.category, p.naturalW, p.naturalH);
    return QStringLiteral("已合并图库包：新增 %1 张。").arg(entries.usable.size());
  }

 private:
  QList<SavedPicture> list_;
  int serial_ = 0;
};

}  // namespace

std::shared_ptr<PictureLibrary> openPictureLibrary(std::shared_ptr<host::StoreRegistry>) {
  return std::make_shared<MemoryLibrary>();
}

host::Result<PackEntries> readPack(const QByteArray&) {
  return host::fail(QStringLiteral("这不是图库包文件（应为本软件导出的 .pictures.json）"));
}

QString defaultPackFileName() {
  return QStringLiteral("图库-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
         QStringLiteral(".pictures.json");
}

host::FileFilter packFilter() {
  return {QStringLiteral("图库包"), {QStringLiteral("pictures.json"), QStringLiteral("json")}};
}

host::FileFilter pictureFilter() {
  return {QStringLiteral("图片"), import::pictureFileExtensions()};
}

host::FileFilter pdfFilter() {
  return {QStringLiteral("PDF 文件"), {QStringLiteral("pdf")}};
}

RegionCheck checkRegion(std::optional<QSizeF> box) {
  if (!box) return {false, QStringLiteral("还没有框选。"), 0};
  if (box->width() < 3 || box->height() < 3)
    return {false, QStringLiteral("框太小了，至少 3 × 3 mm。"), 0};
  const double longer = std::max(box->width(), box->height());
  const double pxPerMm = std::min(600 / 25.4, 2400 / longer);
  const long px = std::lround(pxPerMm * box->width());
  const long dpi = std::lround(px / box->width() * 25.4);
  return {true,
          QStringLiteral("选区 %1 × %2 mm，将按 %3 dpi 渲染为 %4 px 宽")
              .arg(std::round(box->width() * 10) / 10)
              .arg(std::round(box->height() * 10) / 10)
              .arg(dpi)
              .arg(px),
          pxPerMm};
}

}  // namespace kestrel::ui::pictures
