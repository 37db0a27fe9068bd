// What the picture picker offers: the categories with their guidance notes, the suggested
// official pictures (names, official pages shown but never fetched, notes), the whole-label
// rule for energy labels, the height a picked picture is placed at, and the picker's computed
// texts. The window only shows these.
#pragma once

#include "document/picture_library.h"
#include "document/toolbar_inserts.h"
#include "import/picture_preparation.h"
#include "render/builtin_pictures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrel::import {

struct PictureCategory {
  QString id;               // "ghs", "transport", "cert", "official", "license", "mine"
  QString name;             // "化学品 GHS"
  bool builtIn = false;     // its pictures are drawn by the program
  QStringList suggestions;  // names into pictureSuggestions(), in display order
  QString note;             // shown under the search box while browsing
};

struct PictureSuggestion {
  QString name;             // also the name a picture imported from its row gets
  QString officialPage;     // empty when no official page is offered
  bool wholeLabel = false;  // an energy label: a whole label, trimmed only
  QString note;
};

// In display order.
const QList<PictureCategory>& pictureCategories();
const PictureCategory* findPictureCategory(const QString& id);
// The categories an imported picture can be saved to (the ones not built in), in order.
QList<const PictureCategory*> saveableCategories();
// Where an import made while browsing `browsingCategory` goes: `mine` from a built-in (or
// unknown) category, else that category.
QString importCategoryFor(const QString& browsingCategory);

const QList<PictureSuggestion>& pictureSuggestions();
const PictureSuggestion* findPictureSuggestion(const QString& name);
// The suggestions of a category, in its order.
QList<const PictureSuggestion*> suggestionsOf(const QString& categoryId);

// A whole label: named 中国能效标识 or 欧盟能效, or any name containing 能效. The preparation step
// hides the background option for it and shows the whole-label hint.
bool isWholeLabelPicture(const QString& name);
// The options preparation runs with: a whole label keeps its background whatever was chosen
// (only blank margins are trimmed), so its colours and code stay as issued.
PreparationOptions effectivePreparationOptions(const QString& name,
                                               const PreparationOptions& chosen);

// The height in mm a picked saved picture is placed at, from its pixel size: with
// a = w / h, 36 / a rounded to 0.1 when a > 1.4, 32 when a < 0.75, else 12.
double preferredSavedPictureHeight(double naturalW, double naturalH);
// What the picker returns for a saved picture and for a built-in one (its own height; src is
// builtinPictureDataUrl, natural size the rendering's).
document::PlacedPicture placedFromSaved(const document::SavedPicture& picture);
document::PlacedPicture placedFromBuiltin(const render::BuiltinPicture& picture);

// What a dropped (or chosen) file is by its extension.
enum class DroppedFileKind { Picture, Pdf, Other };
DroppedFileKind droppedFileKind(const QString& fileName);
// The first usable file of a drop, or nothing; the window then shows droppedFileRefusal().
std::optional<QString> firstUsableDroppedFile(const QStringList& fileNames);
QString droppedFileRefusal();  // "只能拖入图片或 PDF 文件。"
// The name a dropped or chosen picture gets: the file name without its extension.
QString pictureNameFromFile(const QString& fileName);

// Picker texts.
QString pickerTitle(bool replacing);         // "图片" / "更换图片"
QString pickerFooterText(int libraryCount);  // "本机图库 N 张。…" or the empty-library text
QString pickerImportHint(
    const QString& browsingCategory);             // the drop/paste hint, + where imports go
QString pictureSavedStatus(const QString& name);  // "已存入「name」。"
// Packs offered in the save dialog: "图库-YYYY-MM-DD.pictures.json".
QString defaultPicturePackFileName(const QDate& date);
// The host file dialog filters: pictures, PDFs, packs ("图库包": pictures.json, json).
QStringList pictureDialogExtensions();  // png jpg jpeg bmp gif webp svg
QString picturePackFilterName();        // "图库包"
QStringList picturePackExtensions();    // pictures.json, json

}  // namespace kestrel::import
