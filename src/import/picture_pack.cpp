// Picture packs: export of the library, and the checked import that merges a pack.
#include "import/picture_pack.h"

#include "document/identifiers.h"
#include "host/atomic_file.h"
#include "host/host_services.h"
#include "host/json_text.h"
#include "import/picture_catalog.h"
#include "import/picture_preparation.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace kestrel::import {
namespace {

using host::Json;

// Source literals are UTF-8, so the messages built here go through fromUtf8 to keep their Chinese
// text intact.
QString qs(const char* text) {
  return QString::fromUtf8(text);
}

// A missing key and a value of any non-string JSON type both give an empty string, so a numeric
// name or src is treated exactly like an absent one.
QString textOf(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

// Only pictures every part of the program decodes the same way travel in packs; vector and
// odd formats (svg, which can reference other files) do not.
bool isRasterDataUrl(const QString& src) {
  // Each prefix ends in a semicolon, so "data:image/png;base64," matches while "data:image/pngx;"
  // or a bare "data:image/png," does not; case is ignored.
  static const char* const kTypes[] = {"data:image/png;", "data:image/jpeg;", "data:image/jpg;",
                                       "data:image/gif;", "data:image/bmp;",  "data:image/webp;"};
  for (const char* type : kTypes)
    if (src.startsWith(QLatin1String(type), Qt::CaseInsensitive)) return true;
  return false;
}

// A name cut to its first characters without splitting a surrogate pair.
QString boundedName(const QString& name) {
  QString trimmed = name.trimmed();
  // Trimming comes before the length test, so leading and trailing spaces never use up the limit.
  if (trimmed.size() <= kMaxPictureNameLength) return trimmed;
  qsizetype cut = kMaxPictureNameLength;
  // When the 200th unit is the first half of a surrogate pair the cut moves to 199 units, keeping
  // the pair whole; the result is trimmed again because the cut can land on a space.
  if (trimmed.at(cut - 1).isHighSurrogate()) --cut;
  return trimmed.left(cut).trimmed();
}

// Cheap tests run first (object, length cap, prefix) and the full decode last; an empty result is
// counted as rejected by readPicturePack.
std::optional<document::SavedPicture> checkedEntry(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  const QString src = textOf(entry, "src");
  if (src.size() > kMaxPictureDataUrlChars || !isRasterDataUrl(src)) return std::nullopt;
  const auto decoded = decodePictureDataUrl(src);
  if (!decoded) return std::nullopt;
  document::SavedPicture picture;
  picture.src = src;
  picture.name = boundedName(textOf(entry, "name"));
  if (picture.name.isEmpty()) picture.name = qs("图片");
  const QString category = textOf(entry, "category");
  // An empty or unknown category id is not kept; the picture goes to the user's own category.
  picture.category = findPictureCategory(category) ? category : document::kOwnPicturesCategory;
  // The decode knows the size; a number in the file only claims it. (A picture larger than the
  // decoder's cap is scaled on decode, so the size is read again from the data itself.)
  QSize size = decoded.value().size();
  // decodePictureBytes shrinks any picture to a longer side of kPictureMaxSide, so a decoded side
  // at the cap means the original may be larger. Example: a 4800×3000 source decodes to 2400×1500,
  // and the header read here restores 4800×3000.
  if (std::max(size.width(), size.height()) >= kPictureMaxSide) {
    const qsizetype comma = src.indexOf(u',');
    // Everything after the first comma is the base64 payload; isRasterDataUrl has already required
    // an image prefix before it.
    const auto bytes = QByteArray::fromBase64(QStringView(src).mid(comma + 1).toLatin1());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    if (declared.isValid()) {
      // The header size is as stored; the Rotate90 bit is set for both 90° and 270° turns, and
      // either swaps width and height to match the decoded orientation.
      const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
      size = turned ? declared.transposed() : declared;
    }
  }
  picture.naturalW = std::max(1, size.width());
  picture.naturalH = std::max(1, size.height());
  return picture;
}

}  // namespace

QString notAPicturePackMessage() {
  return qs("这不是图库包文件（应为本软件导出的 .pictures.json）");
}

QString picturePackTooLargeMessage() {
  // Integer division in MiB: 256 × 1024 × 1024 bytes shows as 256.
  return qs("图库包文件太大（超过 %1 MB），没有导入。").arg(kMaxPicturePackBytes / (1024 * 1024));
}

QString picturePackImportedStatus(const PackImportOutcome& outcome) {
  QString text = qs("已合并图库包：新增 %1 张").arg(outcome.added);
  // Zero counts are left out of the status text entirely.
  if (outcome.skipped > 0) text += qs("，跳过已有的 %1 张").arg(outcome.skipped);
  if (outcome.rejected > 0) text += qs("，忽略无法使用的 %1 张").arg(outcome.rejected);
  return text + qs("。");
}

QString picturePackExportedStatus(const QString& path) {
  return path.isEmpty() ? qs("已导出图库包") : qs("已导出图库包：") + path;
}

QByteArray picturePackText(const QList<document::SavedPicture>& pictures) {
  Json list = Json::array();
  for (const auto& picture : pictures) list.push_back(document::savedPictureToJson(picture));
  const Json pack{{"kind", kPicturePackKind},
                  {"version", 1},
                  {"exportedAt", document::nowTimestamp().toStdString()},
                  {"pictures", std::move(list)}};
  // No indentation gives one line of text; ensure_ascii false keeps names as UTF-8, and the
  // replace handler puts U+FFFD in place of invalid UTF-8 instead of throwing.
  const std::string text = pack.dump(-1, ' ', false, Json::error_handler_t::replace);
  return QByteArray(text.data(), qsizetype(text.size()));
}

host::Result<QString> exportPicturePackFile(const document::PictureLibrary& library,
                                            const QString& path) {
  if (auto written = host::writeFileAtomically(path, picturePackText(library.pictures())); !written)
    return host::fail(QStringLiteral("保存失败：") + written.error());
  return picturePackExportedStatus(path);
}

host::Result<PackCheckOutcome> readPicturePack(const QByteArray& bytes) {
  // The size check comes before parsing, so an oversized file is never handed to the JSON reader.
  if (bytes.size() > kMaxPicturePackBytes) return host::fail(picturePackTooLargeMessage());
  auto parsed = host::readJsonText(std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!parsed) return host::fail(parsed.error());
  const Json pack = std::move(parsed).value();
  // value() yields null when "kind" is absent, which never equals the kind string, so such text is
  // refused too.
  if (!pack.is_object() || pack.value("kind", Json()) != kPicturePackKind)
    return host::fail(notAPicturePackMessage());
  const auto list = pack.find("pictures");
  if (list == pack.end() || !list->is_array()) return host::fail(notAPicturePackMessage());
  PackCheckOutcome outcome;
  // A bad entry only raises the rejected count and never fails the pack; an empty list succeeds
  // with nothing usable and nothing rejected.
  for (const Json& entry : *list) {
    if (auto picture = checkedEntry(entry))
      outcome.usable.append(*picture);
    else
      ++outcome.rejected;
  }
  return outcome;
}

host::Result<PackImportOutcome> importPicturePack(document::PictureLibrary& library,
                                                  const QByteArray& bytes) {
  auto checked = readPicturePack(bytes);
  if (!checked) return host::fail(checked.error());
  // Only checked entries reach merge, which decides added versus skipped; a merge failure ends the
  // import with its own message.
  auto merged = library.merge(checked.value().usable);
  if (!merged) return host::fail(merged.error());
  return PackImportOutcome{merged.value().added, merged.value().skipped, checked.value().rejected};
}

host::Result<PackImportOutcome> importPicturePackFile(document::PictureLibrary& library,
                                                      const QString& path) {
  host::FileAccess files;
  auto bytes = files.readFile(path);
  if (!bytes) return host::fail(bytes.error());
  return importPicturePack(library, bytes.value());
}

}  // namespace kestrel::import
