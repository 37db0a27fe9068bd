// xlsx reading over libzip (the container) and pugixml (the parts).
#include "data/xlsx_reader.h"

#include "data/number_format.h"

#include <zip.h>
#include <pugixml.hpp>

#include <QHash>

#include <cstring>
#include <memory>

namespace kestrel::data {

namespace {

QString damagedMessage() {
  return QStringLiteral("无法读取 xlsx 文件：文件已损坏或不是 Excel 工作簿");
}

QString text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The open container with a budget for everything it inflates: the sizes in the zip
// directory are not trusted, the bytes actually produced are counted.
class Package {
 public:
  static host::Result<std::shared_ptr<Package>> open(const QByteArray& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
      zip_error_fini(&error);
      return host::fail(damagedMessage());
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
      zip_source_free(source);
      return host::fail(damagedMessage());
    }
    auto package = std::make_shared<Package>();
    package->archive_.reset(archive);
    return package;
  }

  bool has(const QString& name) const {
    return zip_name_locate(archive_.get(), name.toUtf8().constData(),
                           ZIP_FL_ENC_GUESS | ZIP_FL_NOCASE) >= 0;
  }

  // The whole part, or a failure when it is missing (`required`), damaged or over budget.
  // A missing optional part gives empty bytes.
  host::Result<QByteArray> read(const QString& name, bool required) {
    const zip_int64_t index = zip_name_locate(archive_.get(), name.toUtf8().constData(),
                                              ZIP_FL_ENC_GUESS | ZIP_FL_NOCASE);
    if (index < 0) {
      if (required) return host::fail(QStringLiteral("无法读取 xlsx 文件：缺少 %1").arg(name));
      return QByteArray();
    }
    std::unique_ptr<zip_file_t, ZipFileCloser> file(
        zip_fopen_index(archive_.get(), zip_uint64_t(index), 0));
    if (!file) return host::fail(damagedMessage());
    QByteArray out;
    char buffer[64 * 1024];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
      if (n < 0) return host::fail(damagedMessage());
      if (n == 0) break;
      used_ += n;
      if (used_ > SpreadsheetLimits::kMaxUncompressedBytes)
        return host::fail(
            QStringLiteral("工作簿解压后超过 %1 MB，可能是损坏或恶意构造的文件，已停止读取")
                .arg(SpreadsheetLimits::kMaxUncompressedBytes / (1024 * 1024)));
      out.append(buffer, qsizetype(n));
    }
    return out;
  }

 private:
  std::unique_ptr<zip_t, ZipCloser> archive_;
  qint64 used_ = 0;
};

host::Result<void> parseXml(pugi::xml_document& doc, const QByteArray& bytes, const QString& part) {
  const pugi::xml_parse_result result = doc.load_buffer(
      bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata);
  if (!result)
    return host::fail(QStringLiteral("无法读取 xlsx 文件：%1 不是有效的 XML（%2，位置 %3）")
                          .arg(part, text(result.description()))
                          .arg(qint64(result.offset)));
  return {};
}

// Element and attribute names with any namespace prefix removed, so "x:row" and "row" match.
const char* localName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}
bool is(const pugi::xml_node& node, const char* name) {
  return std::strcmp(localName(node), name) == 0;
}
pugi::xml_node child(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_node c : node.children())
    if (is(c, name)) return c;
  return {};
}
QString attribute(const pugi::xml_node& node, const char* name) {
  for (pugi::xml_attribute a : node.attributes()) {
    const char* n = a.name();
    const char* colon = std::strrchr(n, ':');
    if (std::strcmp(colon ? colon + 1 : n, name) == 0) return text(a.value());
  }
  return {};
}

// Text of a string item: plain <t>, or the runs <r><t>; phonetic hints (<rPh>) are not text.
QString stringItemText(const pugi::xml_node& item) {
  QString out;
  for (pugi::xml_node c : item.children()) {
    if (is(c, "t")) {
      out += text(c.text().get());
    } else if (is(c, "r")) {
      if (pugi::xml_node t = child(c, "t")) out += text(t.text().get());
    }
  }
  return out;
}

// Resolves a relationship target against the folder of the part that points to it.
QString resolveTarget(const QString& baseFolder, const QString& target) {
  if (target.startsWith(u'/')) return target.mid(1);
  QStringList parts = baseFolder.isEmpty() ? QStringList() : baseFolder.split(u'/');
  for (const QString& piece : target.split(u'/')) {
    if (piece == u"..") {
      if (!parts.isEmpty()) parts.removeLast();
    } else if (piece != u"." && !piece.isEmpty()) {
      parts.append(piece);
    }
  }
  return parts.join(u'/');
}

QString folderOf(const QString& part) {
  const qsizetype slash = part.lastIndexOf(u'/');
  return slash < 0 ? QString() : part.left(slash);
}

struct Relationship {
  QString type;
  QString target;
};

host::Result<QHash<QString, Relationship>> readRelationships(Package& package,
                                                             const QString& part) {
  const QString relsPath = resolveTarget(
      folderOf(part), QStringLiteral("_rels/") + part.section(u'/', -1) + QStringLiteral(".rels"));
  auto bytes = package.read(relsPath, false);
  if (!bytes) return host::fail(bytes.error());
  QHash<QString, Relationship> out;
  if (bytes.value().isEmpty()) return out;
  pugi::xml_document doc;
  if (auto parsed = parseXml(doc, bytes.value(), relsPath); !parsed)
    return host::fail(parsed.error());
  for (pugi::xml_node r : doc.document_element().children())
    if (is(r, "Relationship"))
      out.insert(attribute(r, "Id"),
                 {attribute(r, "Type"), resolveTarget(folderOf(part), attribute(r, "Target"))});
  return out;
}

struct Styles {
  QList<int> cellFormatIds;         // xf index → number format id
  QHash<int, QString> formatCodes;  // custom number formats
};

constexpr qsizetype kMaxNumberFormatChars = 255;

Styles readStyles(const pugi::xml_document& doc) {
  Styles styles;
  const pugi::xml_node root = doc.document_element();
  if (pugi::xml_node fmts = child(root, "numFmts"))
    for (pugi::xml_node f : fmts.children())
      if (is(f, "numFmt")) {
        // Formatting runs once per cell; a code longer than any spreadsheet program writes
        // (255 characters) would multiply by millions of cells. Such cells show as General.
        const QString code = attribute(f, "formatCode");
        if (code.size() <= kMaxNumberFormatChars)
          styles.formatCodes.insert(attribute(f, "numFmtId").toInt(), code);
      }
  if (pugi::xml_node xfs = child(root, "cellXfs"))
    for (pugi::xml_node xf : xfs.children())
      if (is(xf, "xf")) styles.cellFormatIds.append(attribute(xf, "numFmtId").toInt());
  return styles;
}

// Zero-based row and column of an "A1" reference; false when it is not one.
bool parseReference(const QString& ref, int& row, int& column) {
  qint64 c = 0, r = 0;
  qsizetype i = 0;
  for (; i < ref.size() && ref[i].isLetter(); ++i) {
    const QChar u = ref[i].toUpper();
    if (u < u'A' || u > u'Z') return false;
    c = c * 26 + (u.unicode() - u'A' + 1);
    if (c > kGridColumns) return false;
  }
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size(); ++i) {
    if (!ref[i].isDigit()) return false;
    r = r * 10 + ref[i].digitValue();
    if (r > kGridRows) return false;
  }
  if (r == 0) return false;
  row = int(r - 1);
  column = int(c - 1);
  return true;
}

struct SheetContext {
  QString name;
  const QStringList* sharedStrings;
  const Styles* styles;
  bool date1904 = false;
  int formulasWithoutValue = 0;
  QString firstFormulaWithoutValue;
};

host::Result<SheetCell> readCell(const pugi::xml_node& c, SheetContext& ctx, int row, int column) {
  const QString type = attribute(c, "t");
  const pugi::xml_node v = child(c, "v");
  const QString raw = text(v.text().get());
  if (type == u"inlineStr") {
    const pugi::xml_node is = child(c, "is");
    return SheetCell::makeText(is ? stringItemText(is) : raw);
  }
  if (!v) {
    if (child(c, "f")) {
      if (ctx.formulasWithoutValue++ == 0) ctx.firstFormulaWithoutValue = cellName(row, column);
    }
    return SheetCell{};
  }
  if (type == u"s") {
    bool ok = false;
    const qint64 index = raw.trimmed().toLongLong(&ok);
    if (!ok || index < 0 || index >= ctx.sharedStrings->size())
      return host::fail(QStringLiteral("无法读取 xlsx 文件：工作表「%1」的单元格 %2 "
                                       "引用了不存在的共享字符串（编号 %3，共 %4 条）")
                            .arg(ctx.name, cellName(row, column), raw.trimmed().left(20))
                            .arg(ctx.sharedStrings->size()));
    return SheetCell::makeText(ctx.sharedStrings->at(index));
  }
  if (type == u"str") return SheetCell::makeText(raw);
  if (type == u"b")
    return SheetCell{SheetCell::Kind::Boolean,
                     raw.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                     {}};
  if (type == u"e") return SheetCell{SheetCell::Kind::Error, raw, {}};
  if (type == u"d") {
    const QDate date = QDate::fromString(raw.trimmed().left(10), Qt::ISODate);
    return date.isValid() ? SheetCell::makeDate(date) : SheetCell::makeText(raw);
  }
  bool ok = false;
  const double number = raw.trimmed().toDouble(&ok);
  if (!ok) return SheetCell::makeText(raw);
  int formatId = 0;
  const int style = attribute(c, "s").toInt();
  if (style >= 0 && style < ctx.styles->cellFormatIds.size())
    formatId = ctx.styles->cellFormatIds[style];
  const QString code =
      ctx.styles->formatCodes.value(formatId, builtInNumberFormat(formatId).value_or(QString()));
  if (isDateNumberFormat(formatId, code))
    if (auto date = dateFromSerial(number, ctx.date1904)) return SheetCell::makeDate(*date);
  return SheetCell{SheetCell::Kind::Number, formatNumber(number, code), {}};
}

host::Result<Worksheet> readSheet(const pugi::xml_document& doc, SheetContext& ctx) {
  QList<PlacedCell> cells;
  const pugi::xml_node data = child(doc.document_element(), "sheetData");
  int nextRow = 0;
  for (pugi::xml_node r : data.children()) {
    if (!is(r, "row")) continue;
    int row = nextRow;
    if (const QString ref = attribute(r, "r"); !ref.isEmpty()) {
      bool ok = false;
      const qint64 n = ref.toLongLong(&ok);
      if (!ok || n < 1 || n > kGridRows)
        return host::fail(QStringLiteral("无法读取 xlsx 文件：工作表「%1」的行号 %2 无效")
                              .arg(ctx.name, ref.left(20)));
      row = int(n - 1);
    }
    nextRow = row + 1;
    int nextColumn = 0;
    for (pugi::xml_node c : r.children()) {
      if (!is(c, "c")) continue;
      int cellRow = row, column = nextColumn;
      if (const QString ref = attribute(c, "r");
          !ref.isEmpty() && !parseReference(ref, cellRow, column))
        return host::fail(QStringLiteral("无法读取 xlsx 文件：工作表「%1」的单元格位置 %2 无效")
                              .arg(ctx.name, ref.left(20)));
      nextColumn = column + 1;
      auto cell = readCell(c, ctx, cellRow, column);
      if (!cell) return host::fail(cell.error());
      if (cell.value().isBlank()) continue;
      if (cell.value().text.size() > SpreadsheetLimits::kMaxCellChars)
        return host::fail(tooLongCellMessage(ctx.name, cellRow, column));
      if (cells.size() >= SpreadsheetLimits::kMaxCells)
        return host::fail(tooManyCellsMessage(ctx.name));
      cells.append({cellRow, column, std::move(cell).value()});
    }
  }
  return buildWorksheet(ctx.name, cells);
}

host::Result<QStringList> readSharedStrings(Package& package, const QString& part) {
  QStringList strings;
  if (part.isEmpty()) return strings;
  auto bytes = package.read(part, false);
  if (!bytes) return host::fail(bytes.error());
  if (bytes.value().isEmpty()) return strings;
  pugi::xml_document doc;
  if (auto parsed = parseXml(doc, bytes.value(), part); !parsed) return host::fail(parsed.error());
  for (pugi::xml_node si : doc.document_element().children()) {
    if (!is(si, "si")) continue;
    if (strings.size() >= SpreadsheetLimits::kMaxSharedStrings)
      return host::fail(QStringLiteral("无法读取 xlsx 文件：共享字符串超过 %1 条")
                            .arg(SpreadsheetLimits::kMaxSharedStrings));
    strings.append(stringItemText(si));
  }
  return strings;
}

}  // namespace

host::Result<Workbook> readXlsx(const QByteArray& bytes) {
  if (bytes.size() > SpreadsheetLimits::kMaxFileBytes) return host::fail(tooLargeFileMessage());
  auto opened = Package::open(bytes);
  if (!opened) return host::fail(opened.error());
  Package& package = *opened.value();

  // The workbook part is named by the package relationships; xl/workbook.xml is the usual name.
  QString workbookPart = QStringLiteral("xl/workbook.xml");
  auto rootRels = readRelationships(package, QString());
  if (!rootRels) return host::fail(rootRels.error());
  for (const Relationship& r : rootRels.value())
    if (r.type.endsWith(u"/officeDocument")) workbookPart = r.target;
  if (!package.has(workbookPart)) return host::fail(damagedMessage());

  auto workbookBytes = package.read(workbookPart, true);
  if (!workbookBytes) return host::fail(workbookBytes.error());
  pugi::xml_document workbookDoc;
  if (auto parsed = parseXml(workbookDoc, workbookBytes.value(), workbookPart); !parsed)
    return host::fail(parsed.error());
  auto rels = readRelationships(package, workbookPart);
  if (!rels) return host::fail(rels.error());

  QString sharedStringsPart, stylesPart;
  for (const Relationship& r : rels.value()) {
    if (r.type.endsWith(u"/sharedStrings")) sharedStringsPart = r.target;
    if (r.type.endsWith(u"/styles")) stylesPart = r.target;
  }
  auto shared = readSharedStrings(package, sharedStringsPart);
  if (!shared) return host::fail(shared.error());

  Styles styles;
  if (!stylesPart.isEmpty()) {
    auto styleBytes = package.read(stylesPart, false);
    if (!styleBytes) return host::fail(styleBytes.error());
    pugi::xml_document styleDoc;
    if (!styleBytes.value().isEmpty()) {
      if (auto parsed = parseXml(styleDoc, styleBytes.value(), stylesPart); !parsed)
        return host::fail(parsed.error());
      styles = readStyles(styleDoc);
    }
  }

  const pugi::xml_node root = workbookDoc.document_element();
  bool date1904 = false;
  if (pugi::xml_node pr = child(root, "workbookPr")) {
    const QString flag = attribute(pr, "date1904");
    date1904 = flag == u"1" || flag.compare(u"true", Qt::CaseInsensitive) == 0;
  }

  Workbook book;
  for (pugi::xml_node s : child(root, "sheets").children()) {
    if (!is(s, "sheet")) continue;
    if (book.sheets.size() >= SpreadsheetLimits::kMaxSheets)
      return host::fail(tooManySheetsMessage());
    const QString name = attribute(s, "name");
    const auto rel = rels.value().constFind(attribute(s, "id"));
    // Chart sheets and dialog sheets have no cells.
    if (rel == rels.value().constEnd() || !rel->type.endsWith(u"/worksheet")) continue;
    auto sheetBytes = package.read(rel->target, true);
    if (!sheetBytes) return host::fail(sheetBytes.error());
    pugi::xml_document sheetDoc;
    if (auto parsed = parseXml(sheetDoc, sheetBytes.value(), rel->target); !parsed)
      return host::fail(parsed.error());
    sheetBytes = QByteArray();
    SheetContext ctx{name, &shared.value(), &styles, date1904, 0, {}};
    auto sheet = readSheet(sheetDoc, ctx);
    if (!sheet) return host::fail(sheet.error());
    if (ctx.formulasWithoutValue > 0)
      book.warnings.append(QStringLiteral("工作表「%1」有 %2 个公式单元格没有保存计算结果（如 "
                                          "%3），已按空白导入；请在 Excel 中打开并保存后再导入")
                               .arg(name)
                               .arg(ctx.formulasWithoutValue)
                               .arg(ctx.firstFormulaWithoutValue));
    book.sheets.append(std::move(sheet).value());
  }
  return book;
}

}  // namespace kestrel::data
