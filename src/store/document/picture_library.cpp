// The picture library in settings.json: a cached list, changed only through the store's update.
#include "document/picture_library.h"

#include "host/key_value_store.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>

namespace kestrel::document {

using host::Json;
namespace {

// Indexed by bounded(36) to draw the random suffix characters.
constexpr char16_t kBase36[] = u"0123456789abcdefghijklmnopqrstuvwxyz";

QString text(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

// A missing, non-numeric, non-finite or below-1 value gives 1 and anything above 1e6 is capped.
// Other values round half away from zero: 0.4 gives 1, 640.5 gives 641.
int pixels(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 1;
  const double value = it->get<double>();
  if (!std::isfinite(value) || value < 1) return 1;
  return value > 1e6 ? 1'000'000 : int(std::lround(value));
}

QSet<QString> namesOf(const QList<SavedPicture>& pictures) {
  QSet<QString> names;
  for (const auto& picture : pictures) names.insert(picture.name);
  return names;
}

}  // namespace

QString newPictureId() {
  QString id = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
  // Two ids made in the same millisecond differ only in these four system-random characters.
  for (int i = 0; i < 4; ++i) id.append(QChar(kBase36[QRandomGenerator::system()->bounded(36)]));
  return id;
}

QString uniquePictureName(const QString& name, const QSet<QString>& taken) {
  QString base = name.trimmed();
  if (base.isEmpty()) base = QStringLiteral("图片");
  if (!taken.contains(base)) return base;
  for (int n = 2;; ++n) {
    const QString candidate = base + QString::number(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

Json savedPictureToJson(const SavedPicture& picture) {
  return Json{{"id", picture.id.toStdString()},
              {"name", picture.name.toStdString()},
              {"category", picture.category.toStdString()},
              {"src", picture.src.toStdString()},
              {"naturalW", picture.naturalW},
              {"naturalH", picture.naturalH}};
}

QList<SavedPicture> savedPicturesFromJson(const Json& list) {
  QList<SavedPicture> out;
  if (!list.is_array()) return out;
  QSet<QString> ids;
  for (const Json& item : list) {
    if (!item.is_object()) continue;
    SavedPicture picture;
    picture.src = text(item, "src");
    if (picture.src.isEmpty()) continue;
    picture.id = text(item, "id");
    // The first record of an id keeps it; an empty or repeated id gets a fresh one. That fresh id
    // is only stored once a later change writes the list back.
    if (picture.id.isEmpty() || ids.contains(picture.id)) picture.id = newPictureId();
    ids.insert(picture.id);
    picture.name = text(item, "name").trimmed();
    if (picture.name.isEmpty()) picture.name = QStringLiteral("图片");
    picture.category = text(item, "category");
    if (picture.category.isEmpty()) picture.category = kOwnPicturesCategory;
    picture.naturalW = pixels(item, "naturalW");
    picture.naturalH = pixels(item, "naturalH");
    out.append(picture);
  }
  return out;
}

static Json listToJson(const QList<SavedPicture>& pictures) {
  Json list = Json::array();
  for (const auto& picture : pictures) list.push_back(savedPictureToJson(picture));
  return list;
}

PictureLibrary::PictureLibrary(std::shared_ptr<host::KeyValueStore> settings)
    : settings_(std::move(settings)) {}

// The caller must hold mutex_. A missing key still sets loaded_, so an empty library is not read
// again until reload().
void PictureLibrary::loadLocked() const {
  if (loaded_) return;
  const auto stored = settings_->get(kUserPicturesKey);
  cache_ = stored ? savedPicturesFromJson(*stored) : QList<SavedPicture>{};
  loaded_ = true;
}

QList<SavedPicture> PictureLibrary::pictures() const {
  std::lock_guard lock(mutex_);
  loadLocked();
  // Returns a copy, so callers use the list after the lock is released.
  return cache_;
}

int PictureLibrary::count() const {
  std::lock_guard lock(mutex_);
  loadLocked();
  return int(cache_.size());
}

std::optional<SavedPicture> PictureLibrary::find(const QString& id) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  for (const auto& picture : cache_)
    if (picture.id == id) return picture;
  return std::nullopt;
}

QList<SavedPicture> PictureLibrary::browse(const QString& categoryId, const QString& search) const {
  const QString query = search.trimmed();
  QList<SavedPicture> out;
  // Iterates a copy taken under the lock. A non-blank search ignores the category entirely and
  // looks through every picture.
  for (const auto& picture : pictures()) {
    if (query.isEmpty() ? picture.category == categoryId
                        : picture.name.contains(query, Qt::CaseInsensitive))
      out.append(picture);
  }
  return out;
}

host::Result<void> PictureLibrary::change(const std::function<bool(QList<SavedPicture>&)>& edit) {
  std::lock_guard lock(mutex_);
  QList<SavedPicture> result;
  // The list is rebuilt from what the store holds inside its update, not from cache_, so a change
  // made meanwhile by the other program is kept and the edit is applied on top of it.
  auto written = settings_->update([&](Json& data) {
    const auto it = data.find(kUserPicturesKey);
    QList<SavedPicture> list =
        it != data.end() ? savedPicturesFromJson(*it) : QList<SavedPicture>{};
    // When the edit declines, the callback returns false without setting the key, but `result`
    // still takes the list just read, so the cache follows the file.
    if (!edit(list)) {
      result = list;
      return false;
    }
    data[kUserPicturesKey] = listToJson(list);
    result = list;
    return true;
  });
  // On a failed write neither cache_ nor loaded_ is touched and the cause is wrapped as "保存失败：…".
  if (!written) return host::fail(pictureLibraryWriteFailure(written.error()));
  cache_ = result;
  loaded_ = true;
  return {};
}

host::Result<SavedPicture> PictureLibrary::add(const SavedPicture& picture) {
  SavedPicture stored = picture;
  auto changed = change([&](QList<SavedPicture>& list) {
    // Id, name and category are set inside the edit, so the name is checked against the library's
    // names as read in this update.
    stored.id = newPictureId();
    stored.name = uniquePictureName(picture.name, namesOf(list));
    if (stored.category.isEmpty()) stored.category = kOwnPicturesCategory;
    list.append(stored);
    return true;
  });
  if (!changed) return host::fail(changed.error());
  return stored;
}

host::Result<PictureMergeOutcome> PictureLibrary::merge(const QList<SavedPicture>& pictures) {
  PictureMergeOutcome outcome;
  auto changed = change([&](QList<SavedPicture>& list) {
    // Reset so the counts and added pictures describe only this run of the edit.
    outcome = {};
    QSet<QString> sources;
    for (const auto& picture : list) sources.insert(picture.src);
    QSet<QString> names = namesOf(list);
    for (const auto& incoming : pictures) {
      // `sources` grows as pictures are added, so a batch [x, x] with x new gives added 1 and
      // skipped 1.
      if (sources.contains(incoming.src)) {
        ++outcome.skipped;
        continue;
      }
      SavedPicture stored = incoming;
      stored.id = newPictureId();
      stored.name = uniquePictureName(incoming.name, names);
      if (stored.category.isEmpty()) stored.category = kOwnPicturesCategory;
      names.insert(stored.name);
      sources.insert(stored.src);
      list.append(stored);
      outcome.addedPictures.append(stored);
      ++outcome.added;
    }
    // Returning false when nothing was added leaves the stored key untouched.
    return outcome.added > 0;
  });
  if (!changed) return host::fail(changed.error());
  return outcome;
}

host::Result<void> PictureLibrary::remove(const QString& id) {
  return change([&](QList<SavedPicture>& list) {
    const auto before = list.size();
    // Removes every picture with that id; the size comparison returns false when none matched.
    list.removeIf([&](const SavedPicture& picture) { return picture.id == id; });
    return list.size() != before;
  });
}

void PictureLibrary::reload() {
  std::lock_guard lock(mutex_);
  // Reads nothing now; the next pictures(), count() or find() loads the file again.
  loaded_ = false;
  cache_.clear();
}

QString pictureLibraryWriteFailure(const QString& cause) {
  return QStringLiteral("保存失败：") + cause;
}

}  // namespace kestrel::document
