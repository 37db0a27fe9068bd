// The picture library as the picker windows see it: categories and their notes, the built-in
// pictures, the saved pictures, the preparation of an imported picture and the picture packs.
// The windows reach the library only through here, so what they show and what the command
// line does come from the same engine calls.
#pragma once

#include "host/host_services.h"
#include "host/result.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kestrel::ui::pictures {

struct Suggestion {
  QString name;
  QString note;
  QString url;  // empty when no official page is offered
  bool wholeLabel = false;
};

struct Category {
  QString id;
  QString name;
  QString note;
  bool builtIn = false;
  QList<Suggestion> suggestions;
};

struct BuiltinPicture {
  QString id;
  QString name;
  QString category;
  QString note;
  double heightMm = 12;
};

struct SavedPicture {
  QString id;
  QString name;
  QString category;
  QString src;
  double naturalW = 1;
  double naturalH = 1;
};

// What a tile hands back when it is clicked.
struct PickedPicture {
  QString src;
  QString name;
  double heightMm = 12;
  double naturalW = 1;
  double naturalH = 1;
};

QList<Category> categories();
std::optional<Category> categoryById(const QString& id);
// The category imports go to while `id` is open: the user's own category for a built-in one.
QString importCategoryFor(const QString& id);
QList<BuiltinPicture> builtinPictures();
// The built-in pictures of a category, or those matching a search (name, id or note).
QList<BuiltinPicture> builtinsInCategory(const QString& category);
QList<BuiltinPicture> searchBuiltins(const QString& query);
// The built-in picture as a data URL and drawn to fit `side` px (safe from any thread).
QString builtinSource(const QString& id);
// A saved picture's thumbnail (safe from any thread).
QImage decodeThumbnail(const QString& src, int side);
QImage builtinThumbnail(const QString& id, int side);
// A whole label (energy labels) keeps its background and is never knocked out.
bool isWholeLabel(const QString& name);
// The preferred placement height of a saved picture.
double preferredHeight(double naturalW, double naturalH);
PickedPicture pickBuiltin(const BuiltinPicture& picture);
PickedPicture pickSaved(const SavedPicture& picture);

struct PrepareOptions {
  bool trim = true;
  bool knockout = false;
};

struct PreparedPicture {
  QImage image;    // what will be saved, as decoded from `src`
  QImage thermal;  // the black-and-white preview of `image`
  QString src;     // the encoded data URL
  int width = 0;
  int height = 0;
};

// Decodes, knocks out, trims, scales and encodes; safe from any thread. Fails with the
// message the preparation step shows.
host::Result<PreparedPicture> preparePicture(const QString& src, const PrepareOptions& options);
// A picture file's bytes as a data URL ready for preparation; "这张图打不开。" when they are
// no picture.
host::Result<QString> pictureDataUrl(const QByteArray& bytes);
QString pngDataUrl(const QImage& image);

// The saved pictures, loaded once from the settings store and written back after each change.
// Window thread only.
class PictureLibrary {
 public:
  virtual ~PictureLibrary() = default;
  virtual QList<SavedPicture> pictures() const = 0;
  virtual QList<SavedPicture> inCategory(const QString& category) const = 0;
  virtual QList<SavedPicture> search(const QString& query) const = 0;
  virtual std::optional<SavedPicture> findBySource(const QString& src) const = 0;
  // Adds under a unique name; returns the stored record.
  virtual SavedPicture add(const QString& src, const QString& name, const QString& category,
                           double naturalW, double naturalH) = 0;
  virtual void remove(const QString& id) = 0;
  // Writes the pack of every saved picture; the status text.
  virtual host::Result<QString> exportPack(const QString& path) const = 0;
  // Merges checked pack entries; the status text.
  virtual QString mergePack(const struct PackEntries& entries) = 0;
};

// A pack file's usable entries after every check (decoding included), and how many were not
// usable. Safe from any thread; fails with the reason the file is no pack.
struct PackEntries {
  QList<SavedPicture> usable;
  int rejected = 0;
};
host::Result<PackEntries> readPack(const QByteArray& bytes);
// "图库-YYYY-MM-DD.pictures.json" for today.
QString defaultPackFileName();
host::FileFilter packFilter();
host::FileFilter pictureFilter();
host::FileFilter pdfFilter();

// The library in `stores`' settings.json; in memory only without stores.
std::shared_ptr<PictureLibrary> openPictureLibrary(std::shared_ptr<host::StoreRegistry> stores);

// Logo extraction numbers and texts.
// "选区 W × H mm，将按 dpi dpi 渲染为 px px 宽", or the reason the box cannot be used.
struct RegionCheck {
  bool usable = false;
  QString text;
  double pxPerMm = 0;
};
RegionCheck checkRegion(std::optional<QSizeF> boxMm);

}  // namespace kestrel::ui::pictures
