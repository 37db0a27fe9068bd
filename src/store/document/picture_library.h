// The user's picture library ("本机图库"): saved pictures under the key `user-pictures` of
// settings.json. The list is read once and kept in memory; every change (save, remove, pack
// merge) writes the whole list back at once. The window and the command-line tool may both
// change the file, so a change is applied to what the file holds at that moment (read, change,
// write under the store's own update) and the cache follows; a failed write changes nothing.
#pragma once

#include "host/json.h"
#include "host/result.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace kestrel::host {
class KeyValueStore;
}

namespace kestrel::document {

inline const QString kPictureSettingsStoreName = QStringLiteral("settings.json");
inline constexpr char kUserPicturesKey[] = "user-pictures";
// The category of the user's own pictures, and where pictures of unknown categories go.
inline const QString kOwnPicturesCategory = QStringLiteral("mine");

struct SavedPicture {
  QString id;        // newPictureId()
  QString name;      // unique within the library
  QString category;  // a category id
  QString src;       // data URL
  int naturalW = 1;  // pixels
  int naturalH = 1;
};

// The current time in milliseconds in base 36 followed by 4 random base-36 characters.
QString newPictureId();
// `name` trimmed, "图片" when empty, then the first free of name, name2, name3, … in `taken`.
QString uniquePictureName(const QString& name, const QSet<QString>& taken);

host::Json savedPictureToJson(const SavedPicture& picture);
// Lenient: entries another program or a hand edit broke (not an object, no text `src`) are
// dropped; a missing id gets a fresh one, a missing name "图片", sizes below 1 become 1.
QList<SavedPicture> savedPicturesFromJson(const host::Json& list);

struct PictureMergeOutcome {
  int added = 0;
  int skipped = 0;  // an equal `src` was already in the library (or earlier in the batch)
  QList<SavedPicture> addedPictures;
};

class PictureLibrary {
 public:
  // `settings` is the settings.json store (StoreRegistry::open(kPictureSettingsStoreName)).
  explicit PictureLibrary(std::shared_ptr<host::KeyValueStore> settings);

  // The saved pictures, oldest first; read from the store on first use. Thread-safe.
  QList<SavedPicture> pictures() const;
  int count() const;
  std::optional<SavedPicture> find(const QString& id) const;
  // The saved pictures of one category, or (when `search` is not blank) every saved picture
  // whose name contains it, case-insensitive.
  QList<SavedPicture> browse(const QString& categoryId, const QString& search = {}) const;

  // Saves a picture under a fresh id and uniquePictureName(picture.name); returns the record as
  // stored. "保存失败：…" when the store cannot be written (nothing changes then).
  host::Result<SavedPicture> add(const SavedPicture& picture);
  // Adds each picture whose `src` no saved picture has, with a fresh id and a unique name, in
  // one write. Ids in `pictures` are ignored.
  host::Result<PictureMergeOutcome> merge(const QList<SavedPicture>& pictures);
  // Removes the picture; removing an id that is not there succeeds and writes nothing.
  host::Result<void> remove(const QString& id);
  // Forgets the cache, so the next read sees what the file holds now.
  void reload();

 private:
  host::Result<void> change(const std::function<bool(QList<SavedPicture>&)>& edit);
  void loadLocked() const;

  std::shared_ptr<host::KeyValueStore> settings_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable QList<SavedPicture> cache_;
};

// "保存失败：" and the cause.
QString pictureLibraryWriteFailure(const QString& cause);

}  // namespace kestrel::document
