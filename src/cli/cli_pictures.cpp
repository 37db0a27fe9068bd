// `kestrel-cli pictures ...`: the picture library of this user's data folder (the same
// settings.json the window uses), picture preparation, picture packs, logos out of PDFs and the
// built-in pictures, without the window.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "document/picture_library.h"
#include "host/atomic_file.h"
#include "host/host_services.h"
#include "host/json.h"
#include "host/key_value_store.h"
#include "import/pdf_logos.h"
#include "import/picture_catalog.h"
#include "import/picture_pack.h"
#include "import/picture_preparation.h"
#include "render/builtin_pictures.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace kestrel::cli {
namespace {

using host::Json;

// Reports the synopsis after the "pictures" prefix with exit code 2, used for every malformed
// command line here.
int usage(const char* text) {
  return failWith(QStringLiteral("usage: kestrel-cli pictures ") + QString::fromUtf8(text), 2);
}

// Opens the settings store named kPictureSettingsStoreName through a short-lived StoreRegistry;
// each subcommand gets its own PictureLibrary over it.
document::PictureLibrary openLibrary() {
  host::StoreRegistry stores;
  return document::PictureLibrary(stores.open(document::kPictureSettingsStoreName));
}

// Reads a whole file as bytes; used for input images and PDFs alike.
host::Result<QByteArray> readInput(const QString& path) {
  host::FileAccess files;
  return files.readFile(path);
}

// Takes the media type out of a data URL as the text between the five-character "data:" prefix and
// the first semicolon: in "data:image/png;base64,AAA" the semicolon is at 14, so mid(5, 9) gives
// "image/png". No semicolon, or one at index 5 or earlier, gives an empty string.
QString mimeOf(const QString& src) {
  const qsizetype semicolon = src.indexOf(u';');
  return semicolon > 5 ? src.mid(5, semicolon - 5) : QString();
}

// "chars" is the length of the whole data URL string, not the size of the decoded picture bytes.
Json pictureSummary(const document::SavedPicture& picture) {
  return Json{{"id", picture.id.toStdString()},
              {"name", picture.name.toStdString()},
              {"category", picture.category.toStdString()},
              {"type", mimeOf(picture.src).toStdString()},
              {"chars", picture.src.size()},
              {"naturalW", picture.naturalW},
              {"naturalH", picture.naturalH}};
}

void printJson(const Json& json) {
  writeLine(stdout, QString::fromStdString(json.dump(2)));
}

// Parses a whole positive integer: "3" gives 3, while "0", "-2", "2px" and "" give nullopt.
std::optional<int> positiveInt(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 1) return std::nullopt;
  return value;
}

int prepare(const QStringList& args) {
  constexpr const char* kUsage =
      "prepare IMAGE [--knockout] [--trim|--no-trim] [--max-side PX] -o OUT";
  QString input, output;
  import::PreparationOptions options;
  // Flags apply in order, so "--trim --no-trim" leaves trimming off; anything not given keeps the
  // default of PreparationOptions.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--knockout") {
      options.knockout = true;
    } else if (a == u"--trim") {
      options.trim = true;
    } else if (a == u"--no-trim") {
      options.trim = false;
    } else if (a == u"--max-side" && i + 1 < args.size()) {
      const auto side = positiveInt(args[++i]);
      if (!side) return usage(kUsage);
      // A larger request is lowered to kPictureMaxSide rather than refused.
      options.maxSide = std::min(*side, import::kPictureMaxSide);
    } else if ((a == u"-o" || a == u"--output") && i + 1 < args.size()) {
      output = args[++i];
    } else if (input.isEmpty() && !a.startsWith(u'-')) {
      input = a;
    } else {
      return usage(kUsage);
    }
  }
  if (input.isEmpty() || output.isEmpty()) return usage(kUsage);
  auto bytes = readInput(input);
  if (!bytes) return failWith(bytes.error());
  import::PreparationInput in;
  in.bytes = bytes.value();
  // The picture's name is derived from the input path, as add does too.
  in.name = import::pictureNameFromFile(input);
  auto prepared = import::preparePicture(in, options);
  if (!prepared) return failWith(prepared.error());
  const QString& src = prepared.value().src;
  // The prepared src is a data URL; the text after its first comma is base64-decoded back into
  // file bytes. Without a comma indexOf gives -1, so decoding starts at 0 and covers the whole
  // string.
  const QByteArray encoded =
      QByteArray::fromBase64(QStringView(src).mid(src.indexOf(u',') + 1).toLatin1());
  // The output is written atomically, and a failure is reported with a save-failure prefix.
  if (auto written = host::writeFileAtomically(output, encoded); !written)
    return failWith(QStringLiteral("保存失败: ") + written.error());
  // The printed type and character count describe the data URL, not the written file; width and
  // height are the prepared picture's natural size.
  printJson(Json{{"type", mimeOf(src).toStdString()},
                 {"chars", src.size()},
                 {"width", prepared.value().naturalW},
                 {"height", prepared.value().naturalH}});
  return 0;
}

int add(const QStringList& args) {
  constexpr const char* kUsage = "add IMAGE [--name NAME] [--category ID]";
  // The category defaults to kOwnPicturesCategory when --category is absent.
  QString input, name, category = document::kOwnPicturesCategory;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--name" && i + 1 < args.size())
      name = args[++i];
    else if (a == u"--category" && i + 1 < args.size())
      category = args[++i];
    else if (input.isEmpty() && !a.startsWith(u'-'))
      input = a;
    else
      return usage(kUsage);
  }
  if (input.isEmpty()) return usage(kUsage);
  const import::PictureCategory* target = import::findPictureCategory(category);
  // Unknown categories and built-in ones are both refused, and the message lists the IDs of every
  // saveable category to choose from.
  if (!target || target->builtIn) {
    QStringList ids;
    for (const auto* saveable : import::saveableCategories()) ids.append(saveable->id);
    return failWith(QStringLiteral("没有可存图片的分类「") + category +
                    QStringLiteral("」，可用：") + ids.join(QStringLiteral("、")));
  }
  auto bytes = readInput(input);
  if (!bytes) return failWith(bytes.error());
  import::PreparationInput in;
  in.bytes = bytes.value();
  in.name = import::pictureNameFromFile(input);
  // The category is set on the preparation input as well as on the saved record below.
  in.category = category;
  import::PreparationOptions options;  // as the picker's import: trim on, background kept
  auto prepared = import::preparePicture(in, options);
  if (!prepared) return failWith(prepared.error());
  auto library = openLibrary();
  // An absent --name reaches savedRecordFor as an empty string.
  auto saved = library.add(import::savedRecordFor(prepared.value(), name, category));
  if (!saved) return failWith(saved.error());
  // The status line goes to stderr so that stdout carries only the JSON summary of the saved
  // record.
  writeLine(stderr, import::pictureSavedStatus(saved.value().name));
  printJson(pictureSummary(saved.value()));
  return 0;
}

int list(const QStringList& args) {
  if (!args.isEmpty()) return usage("list");
  Json out = Json::array();
  // Each saved picture becomes one summary object; an empty library prints "[]".
  for (const auto& picture : openLibrary().pictures()) out.push_back(pictureSummary(picture));
  printJson(out);
  return 0;
}

int remove(const QStringList& args) {
  if (args.size() != 1) return usage("remove ID");
  auto library = openLibrary();
  // The ID is checked first so an unknown ID gets its own message rather than whatever remove
  // returns; success prints nothing.
  if (!library.find(args[0]))
    return failWith(QStringLiteral("图库里没有「") + args[0] + QStringLiteral("」"));
  if (auto removed = library.remove(args[0]); !removed) return failWith(removed.error());
  return 0;
}

int importPack(const QStringList& args) {
  if (args.size() != 1) return usage("import-pack FILE");
  // The size limit is checked before the file is opened; a missing file reports size 0 and is left
  // to importPicturePackFile to report.
  if (QFileInfo(args[0]).size() > import::kMaxPicturePackBytes)
    return failWith(import::picturePackTooLargeMessage());
  auto library = openLibrary();
  auto imported = import::importPicturePackFile(library, args[0]);
  if (!imported) return failWith(imported.error());
  writeLine(stdout, import::picturePackImportedStatus(imported.value()));
  return 0;
}

int exportPack(const QStringList& args) {
  if (args.size() != 2 || (args[0] != u"-o" && args[0] != u"--output"))
    return usage("export-pack -o FILE");
  auto library = openLibrary();
  // An empty library is refused before any file is written.
  if (library.count() == 0) return failWith(QStringLiteral("图库是空的，没有可导出的图片。"));
  auto status = import::exportPicturePackFile(library, args[1]);
  if (!status) return failWith(status.error());
  writeLine(stdout, status.value());
  return 0;
}

// Checks that PDF import is built in before reading the file, so such a build reports that reason
// even for a missing file.
host::Result<std::shared_ptr<import::PdfDocument>> openPdf(const QString& path) {
  if (!import::pdfImportBuilt()) return host::fail(import::pdfImportOffReason());
  auto bytes = readInput(path);
  if (!bytes) return host::fail(QStringLiteral("读不了这个 PDF：") + bytes.error());
  return import::openLogoPdf(bytes.value());
}

int pdfImages(const QStringList& args) {
  constexpr const char* kUsage = "pdf-images FILE.pdf [--page N] [--out-dir DIR]";
  QString input, outDir;
  std::optional<int> onlyPage;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // --page must be a positive integer; "0" or a non-number is a usage error.
    if (a == u"--page" && i + 1 < args.size()) {
      onlyPage = positiveInt(args[++i]);
      if (!onlyPage) return usage(kUsage);
    } else if (a == u"--out-dir" && i + 1 < args.size()) {
      outDir = args[++i];
    } else if (input.isEmpty() && !a.startsWith(u'-')) {
      input = a;
    } else {
      return usage(kUsage);
    }
  }
  if (input.isEmpty()) return usage(kUsage);
  auto pdf = openPdf(input);
  if (!pdf) return failWith(pdf.error());
  const int count = pdf.value()->pageCount();
  // logoPageLimit gives how many leading pages are examined out of the document's count.
  const int limit = import::logoPageLimit(count);
  // A requested page beyond the limit fails with one of two messages: when it is also beyond the
  // page count the message states that count, otherwise it states the kLogoPdfMaxPages cap.
  if (onlyPage && *onlyPage > limit)
    return failWith(
        *onlyPage > count
            ? QStringLiteral("没有第 %1 页，这个 PDF 共 %2 页").arg(*onlyPage).arg(count)
            : QStringLiteral("只看前 %1 页").arg(import::kLogoPdfMaxPages));
  const QString fileName = QFileInfo(input).fileName();
  Json pages = Json::array();
  bool anyPicture = false;
  // With --page N only page N is read; otherwise every page from 1 through limit.
  for (int n = onlyPage.value_or(1); n <= (onlyPage ? *onlyPage : limit); ++n) {
    auto page = import::loadLogoPage(*pdf.value(), n);
    // A page that fails to load ends the whole command, and PNGs already written for earlier pages
    // stay on disk.
    if (!page) return failWith(page.error());
    Json pictures = Json::array();
    // Picture indexes restart at 1 on each page and count only this page's pictures.
    int index = 0;
    for (const auto& picture : page.value().pictures) {
      ++index;
      Json item{{"index", index},
                {"naturalW", picture.naturalW},
                {"naturalH", picture.naturalH},
                {"widthMm", picture.wMm},
                {"heightMm", picture.hMm},
                {"size", import::logoPictureSizeText(picture).toStdString()},
                {"detail", import::logoPictureDetailText(picture).toStdString()},
                {"tooltip", import::logoPictureToolTip(picture).toStdString()},
                {"source", import::logoPictureSource(fileName, n).toStdString()}};
      if (!outDir.isEmpty()) {
        // Files are named from page and index, so the second picture of page 3 with --out-dir out
        // becomes "out/page3-picture2.png".
        const QString path =
            QStringLiteral("%1/page%2-picture%3.png").arg(outDir).arg(n).arg(index);
        if (auto written = host::writeFileAtomically(path, picture.png); !written)
          return failWith(QStringLiteral("保存失败: ") + written.error());
        item["file"] = path.toStdString();
      }
      pictures.push_back(std::move(item));
      // Records whether any examined page held a picture, which selects the intro text below.
      anyPicture = true;
    }
    pages.push_back(
        Json{{"page", n},
             {"title", import::logoPageTitle(n, page.value().sizeMm).toStdString()},
             {"widthMm", page.value().sizeMm.width()},
             {"heightMm", page.value().sizeMm.height()},
             {"wholePage", import::logoWholePageToolTip(page.value().sizeMm).toStdString()},
             {"pictures", std::move(pictures)}});
  }
  // The top-level object carries the document's full page count even when fewer pages were listed.
  printJson(Json{{"file", fileName.toStdString()},
                 {"pageCount", count},
                 {"limit", import::logoPageLimitText(count).toStdString()},
                 {"intro", import::logoIntroText(anyPicture).toStdString()},
                 {"pages", std::move(pages)}});
  return 0;
}

// Parses "X,Y,W,H" in millimetres, spaces allowed around each part: " 10, 20,30 ,40" gives a
// rectangle at (10,20) sized 30×40. A part count other than four, a non-number, infinity, NaN, or
// a negative width or height gives nullopt; zero sizes pass here.
std::optional<QRectF> parseBox(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = parts[i].trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v[i])) return std::nullopt;
  }
  if (v[2] < 0 || v[3] < 0) return std::nullopt;
  return QRectF(v[0], v[1], v[2], v[3]);
}

int region(const QStringList& args) {
  constexpr const char* kUsage =
      "region FILE.pdf --page N (--box X,Y,W,H | --whole) -o OUT.png   (box in mm)";
  QString input, output;
  std::optional<int> pageNo;
  std::optional<QRectF> box;
  bool whole = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--page" && i + 1 < args.size()) {
      pageNo = positiveInt(args[++i]);
      if (!pageNo) return usage(kUsage);
    } else if (a == u"--box" && i + 1 < args.size()) {
      box = parseBox(args[++i]);
      if (!box) return usage(kUsage);
    } else if (a == u"--whole") {
      whole = true;
    } else if ((a == u"-o" || a == u"--output") && i + 1 < args.size()) {
      output = args[++i];
    } else if (input.isEmpty() && !a.startsWith(u'-')) {
      input = a;
    } else {
      return usage(kUsage);
    }
  }
  // The test whole == box.has_value() rejects giving both --box and --whole as well as giving
  // neither.
  if (input.isEmpty() || output.isEmpty() || !pageNo || (whole == box.has_value()))
    return usage(kUsage);
  auto pdf = openPdf(input);
  if (!pdf) return failWith(pdf.error());
  const int count = pdf.value()->pageCount();
  // Pages are numbered from 1, so on a 5-page PDF --page 5 passes and --page 6 fails.
  if (*pageNo > count)
    return failWith(QStringLiteral("没有第 %1 页，这个 PDF 共 %2 页").arg(*pageNo).arg(count));
  auto size = pdf.value()->pageSizeMm(*pageNo);
  if (!size) return failWith(size.error());
  // Starts as a failure with an empty message only because each branch below assigns it.
  host::Result<QImage> image = host::fail(QString());
  if (whole) {
    writeLine(stdout, import::logoWholePageToolTip(size.value()));
    image = import::renderLogoWholePage(*pdf.value(), *pageNo);
  } else {
    // The box is clamped to the page as the selection view clamps a drag.
    const QRectF clamped = box->intersected(QRectF(QPointF(0, 0), size.value()));
    // On a 100×150 mm page the box 90,140,30,30 becomes 90,140,10,10; a box wholly off the page,
    // or with zero width or height, is not valid and checkRegion receives nullopt.
    const import::RegionCheck check =
        import::checkRegion(clamped.isValid() ? std::optional(clamped) : std::nullopt);
    // An unusable region's text becomes the error; a usable region's text is printed before
    // rendering.
    if (!check.usable) return failWith(check.text);
    writeLine(stdout, check.text);
    image = import::renderLogoRegion(*pdf.value(), *pageNo, clamped);
  }
  if (!image) return failWith(image.error());
  // writePngOutput writes the image and supplies the exit code.
  return writePngOutput(output, image.value());
}

int builtin(const QStringList& args) {
  // With no arguments each built-in picture is listed as tab-separated ID, name, category and
  // height in millimetres.
  if (args.isEmpty()) {
    for (const auto& picture : render::builtinPictures())
      writeLine(stdout, picture.id + u'\t' + picture.name + u'\t' + picture.category + u'\t' +
                            QString::number(picture.heightMm) + QStringLiteral(" mm"));
    return 0;
  }
  constexpr const char* kUsage = "builtin [ID [--scale S] -o OUT.png]";
  QString id, output;
  int scale = render::kBuiltinPictureScale;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--scale" && i + 1 < args.size()) {
      const auto value = positiveInt(args[++i]);
      // The scale must be 1 to 20; "0", "21" or a non-number are usage errors.
      if (!value || *value > 20) return usage(kUsage);
      scale = *value;
    } else if ((a == u"-o" || a == u"--output") && i + 1 < args.size()) {
      output = args[++i];
    } else if (id.isEmpty() && !a.startsWith(u'-')) {
      id = a;
    } else {
      return usage(kUsage);
    }
  }
  if (id.isEmpty() || output.isEmpty()) return usage(kUsage);
  // The ID is checked before rendering so an unknown one gets its own message.
  if (!render::findBuiltinPicture(id))
    return failWith(QStringLiteral("没有内置图片「") + id + QStringLiteral("」"));
  return writePngOutput(output, render::renderBuiltinPicture(id, scale));
}

// The first word selects the subcommand and the remaining words go to its handler; no word at all,
// or an unknown one, exits with code 2.
int runPicturesCli(const QStringList& args) {
  if (args.isEmpty())
    return failWith(
        QStringLiteral("usage: kestrel-cli pictures prepare|add|list|remove|import-pack|"
                       "export-pack|pdf-images|region|builtin ..."),
        2);
  const QString sub = args.first();
  const QStringList rest = args.mid(1);
  if (sub == u"prepare") return prepare(rest);
  if (sub == u"add") return add(rest);
  if (sub == u"list") return list(rest);
  if (sub == u"remove") return remove(rest);
  if (sub == u"import-pack") return importPack(rest);
  if (sub == u"export-pack") return exportPack(rest);
  if (sub == u"pdf-images") return pdfImages(rest);
  if (sub == u"region") return region(rest);
  if (sub == u"builtin") return builtin(rest);
  return failWith(QStringLiteral("unknown pictures command: ") + sub, 2);
}

// Constructed during static initialisation, this hands the command word, the help text and
// runPicturesCli to CliRegistration.
const CliRegistration registration(
    "pictures",
    "pictures prepare IMAGE [--knockout] [--trim|--no-trim] [--max-side PX] -o OUT\n"
    "                                        prepare a picture as the library stores it\n"
    "pictures add IMAGE [--name NAME] [--category ID]   prepare and save into the picture library\n"
    "pictures list                          saved pictures as JSON\n"
    "pictures remove ID\n"
    "pictures import-pack FILE              merge a picture pack (.pictures.json)\n"
    "pictures export-pack -o FILE           the picture library as a pack\n"
    "pictures pdf-images FILE.pdf [--page N] [--out-dir DIR]   embedded pictures of the first "
    "pages\n"
    "pictures region FILE.pdf --page N (--box X,Y,W,H | --whole) -o OUT.png   render at 600 dpi\n"
    "pictures builtin [ID [--scale S] -o OUT.png]   list or render the built-in pictures",
    runPicturesCli);

}  // namespace
}  // namespace kestrel::cli
