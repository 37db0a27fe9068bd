// xlsx reading over libzip (the container). The small parts (workbook, relationships, styles)
// are read whole with pugixml; the worksheets and the shared strings, which grow with the rows,
// are streamed through QXmlStreamReader so a million rows never sit in memory as markup.
#include "data/xlsx_reader.h"

#include "data/number_format.h"

#include <zip.h>
#include <pugixml.hpp>

#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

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

QString overBudgetMessage() {
  return QStringLiteral("工作簿解压后超过 %1 MB，可能是损坏或恶意构造的文件，已停止读取")
      .arg(SpreadsheetLimits::kMaxUncompressedBytes / (1024 * 1024));
}

// Markup between two "<" is a value, an attribute or whitespace: in a workbook at most one
// cell's 32 767 characters, written as character references. A longer run is a damaged or
// hostile part, refused before the parser holds it as one string.
constexpr qint64 kMaxMarkupRun = 1024 * 1024;

// One part inflated as it is read, counted against the package's budget. Read by
// QXmlStreamReader; a read that fails leaves the reason in failure().
class PartStream : public QIODevice {
 public:
  PartStream(zip_file_t* file, QString name, qint64& used)
      : file_(file), name_(std::move(name)), used_(used) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return true; }
  const QString& failure() const { return failure_; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (!failure_.isEmpty()) return -1;
    const zip_int64_t n = zip_fread(file_.get(), data, zip_uint64_t(maxSize));
    if (n < 0) return fail(damagedMessage());
    used_ += n;
    if (used_ > SpreadsheetLimits::kMaxUncompressedBytes) return fail(overBudgetMessage());
    const char* end = data + n;
    for (const char* at = data; at < end;) {
      const char* tag = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
      if (!tag) {
        run_ += end - at;
        break;
      }
      run_ = 0;
      at = tag + 1;
    }
    if (run_ > kMaxMarkupRun)
      return fail(QStringLiteral("无法读取 xlsx 文件：%1 中有一段超过 1 MB 的连续文字，"
                                 "可能是损坏或恶意构造的文件")
                      .arg(name_));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  qint64 fail(const QString& message) {
    failure_ = message;
    return -1;
  }

  std::unique_ptr<zip_file_t, ZipFileCloser> file_;
  QString name_;
  qint64& used_;
  qint64 run_ = 0;
  QString failure_;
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

  bool has(const QString& name) const { return locate(name) >= 0; }

  // What the zip directory says the part inflates to (0 when missing). Only for refusing a
  // workbook early: the bytes read are what the budget counts.
  qint64 declaredSize(const QString& name) const {
    const zip_int64_t index = locate(name);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (index < 0 || zip_stat_index(archive_.get(), zip_uint64_t(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE))
      return 0;
    return qint64(std::min<zip_uint64_t>(
        stat.size, zip_uint64_t(SpreadsheetLimits::kMaxUncompressedBytes) + 1));
  }
  qint64 remainingBudget() const { return SpreadsheetLimits::kMaxUncompressedBytes - used_; }

  // The whole part, for the small parts parsed as a tree; a failure when it is missing
  // (`required`), damaged, over its own bound or over the budget. A missing optional part gives
  // empty bytes.
  host::Result<QByteArray> read(const QString& name, bool required) {
    auto opened = stream(name, required);
    if (!opened) return host::fail(opened.error());
    if (!opened.value()) return QByteArray();
    PartStream& part = *opened.value();
    QByteArray out;
    char buffer[64 * 1024];
    for (;;) {
      const qint64 n = part.read(buffer, sizeof buffer);
      if (n < 0) return host::fail(part.failure().isEmpty() ? damagedMessage() : part.failure());
      if (n == 0) break;
      if (out.size() + n > kMaxTreePartBytes)
        return host::fail(QStringLiteral("无法读取 xlsx 文件：%1 超过 %2 MB")
                              .arg(name)
                              .arg(kMaxTreePartBytes / (1024 * 1024)));
      out.append(buffer, qsizetype(n));
    }
    return out;
  }

  // The part as a stream; null when an optional part is missing.
  host::Result<std::unique_ptr<PartStream>> stream(const QString& name, bool required) {
    const zip_int64_t index = locate(name);
    if (index < 0) {
      if (required) return host::fail(QStringLiteral("无法读取 xlsx 文件：缺少 %1").arg(name));
      return std::unique_ptr<PartStream>();
    }
    zip_file_t* file = zip_fopen_index(archive_.get(), zip_uint64_t(index), 0);
    if (!file) return host::fail(damagedMessage());
    return std::make_unique<PartStream>(file, name, used_);
  }

 private:
  // Workbook, relationships and styles are parsed as trees (several times their size); a
  // spreadsheet program writes them in kilobytes, rarely a few megabytes.
  static constexpr qint64 kMaxTreePartBytes = 64LL * 1024 * 1024;

  zip_int64_t locate(const QString& name) const {
    return zip_name_locate(archive_.get(), name.toUtf8().constData(),
                           ZIP_FL_ENC_GUESS | ZIP_FL_NOCASE);
  }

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

// What one <c> element holds, as the stream gives it.
struct CellMarkup {
  QString type;           // t
  int style = 0;          // s
  bool hasValue = false;  // <v>
  QString value;
  bool hasFormula = false;  // <f>
  bool hasInline = false;   // <is>
  QString inlineText;
};

host::Result<SheetCell> readCell(const CellMarkup& c, SheetContext& ctx, int row, int column) {
  const QString& type = c.type;
  const QString& raw = c.value;
  if (type == u"inlineStr") return SheetCell::makeText(c.hasInline ? c.inlineText : raw);
  if (!c.hasValue) {
    if (c.hasFormula) {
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
  if (c.style >= 0 && c.style < ctx.styles->cellFormatIds.size())
    formatId = ctx.styles->cellFormatIds[c.style];
  const QString code =
      ctx.styles->formatCodes.value(formatId, builtInNumberFormat(formatId).value_or(QString()));
  if (isDateNumberFormat(formatId, code))
    if (auto date = dateFromSerial(number, ctx.date1904)) return SheetCell::makeDate(*date);
  return SheetCell{SheetCell::Kind::Number, formatNumber(number, code), {}};
}

// An attribute by its name without any namespace prefix.
QStringView streamAttribute(const QXmlStreamAttributes& attributes, QLatin1StringView name) {
  for (const QXmlStreamAttribute& a : attributes)
    if (a.name() == name) return a.value();
  return {};
}

// The text of a string item (<si> or <is>, the reader on its start): plain <t>, or the runs
// <r><t>; phonetic hints (<rPh>) are not text. Returns on the item's end.
QString readStringItem(QXmlStreamReader& xml) {
  QString out;
  int depth = 0;  // below the item
  bool inRun = false;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (depth == 0) break;
      if (--depth == 0) inRun = false;
    } else if (token == QXmlStreamReader::StartElement) {
      if ((depth == 0 || (depth == 1 && inRun)) && xml.name() == u"t") {
        out += xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (depth == 0 && xml.name() == u"r") {
        inRun = true;
        ++depth;
      } else {
        xml.skipCurrentElement();
      }
    }
  }
  return out;
}

// One <c> element, the reader on its start; returns on its end.
CellMarkup readCellMarkup(QXmlStreamReader& xml) {
  CellMarkup c;
  const QXmlStreamAttributes attributes = xml.attributes();
  c.type = streamAttribute(attributes, QLatin1StringView("t")).toString();
  c.style = streamAttribute(attributes, QLatin1StringView("s")).toInt();
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) break;
    if (token != QXmlStreamReader::StartElement) continue;
    if (xml.name() == u"v" && !c.hasValue) {
      c.hasValue = true;
      c.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (xml.name() == u"is" && !c.hasInline) {
      c.hasInline = true;
      c.inlineText = readStringItem(xml);
    } else {
      if (xml.name() == u"f") c.hasFormula = true;
      xml.skipCurrentElement();
    }
  }
  return c;
}

QString xmlFailure(const QXmlStreamReader& xml, const PartStream& part, const QString& name) {
  if (!part.failure().isEmpty()) return part.failure();
  return QStringLiteral("无法读取 xlsx 文件：%1 不是有效的 XML（%2，位置 %3）")
      .arg(name, xml.errorString())
      .arg(xml.characterOffset());
}

// The first <sheetData> of the worksheet: rows of cells in file order, each row's cells kept
// together until the used range is known.
host::Result<Worksheet> readSheet(PartStream& part, const QString& partName, SheetContext& ctx) {
  QXmlStreamReader xml(&part);
  QList<QList<PlacedCell>> rows;
  qint64 stored = 0;
  int depth = 0;  // of the element just started
  bool inData = false, dataDone = false;
  int nextRow = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      if (depth == 2 && inData) {
        inData = false;
        dataDone = true;
      }
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    ++depth;
    if (depth == 2 && !dataDone && xml.name() == u"sheetData") {
      inData = true;
      continue;
    }
    if (!inData || depth != 3) {
      if (depth > 1) {  // nothing outside the cells is read
        xml.skipCurrentElement();
        --depth;
      }
      continue;
    }
    if (xml.name() != u"row") {
      xml.skipCurrentElement();
      --depth;
      continue;
    }
    int row = nextRow;
    const QXmlStreamAttributes rowAttributes = xml.attributes();
    if (const QStringView ref = streamAttribute(rowAttributes, QLatin1StringView("r"));
        !ref.isEmpty()) {
      bool ok = false;
      const qint64 n = ref.toLongLong(&ok);
      if (!ok || n < 1 || n > kGridRows)
        return host::fail(QStringLiteral("无法读取 xlsx 文件：工作表「%1」的行号 %2 无效")
                              .arg(ctx.name, ref.left(20).toString()));
      row = int(n - 1);
    }
    nextRow = row + 1;
    QList<PlacedCell> cells;
    int nextColumn = 0;
    while (!xml.atEnd()) {
      const QXmlStreamReader::TokenType inner = xml.readNext();
      if (inner == QXmlStreamReader::EndElement) break;  // </row>
      if (inner != QXmlStreamReader::StartElement) continue;
      if (xml.name() != u"c") {
        xml.skipCurrentElement();
        continue;
      }
      int cellRow = row, column = nextColumn;
      if (const QString ref = streamAttribute(xml.attributes(), QLatin1StringView("r")).toString();
          !ref.isEmpty() && !parseReference(ref, cellRow, column))
        return host::fail(QStringLiteral("无法读取 xlsx 文件：工作表「%1」的单元格位置 %2 无效")
                              .arg(ctx.name, ref.left(20)));
      nextColumn = column + 1;
      const CellMarkup markup = readCellMarkup(xml);
      if (xml.hasError()) break;
      auto cell = readCell(markup, ctx, cellRow, column);
      if (!cell) return host::fail(cell.error());
      if (cell.value().isBlank()) continue;
      if (cell.value().text.size() > SpreadsheetLimits::kMaxCellChars)
        return host::fail(tooLongCellMessage(ctx.name, cellRow, column));
      if (++stored > SpreadsheetLimits::kMaxCells) return host::fail(tooManyCellsMessage(ctx.name));
      cells.append({cellRow, column, std::move(cell).value()});
    }
    --depth;  // the row has ended
    if (!cells.isEmpty()) rows.append(std::move(cells));
  }
  if (xml.hasError()) return host::fail(xmlFailure(xml, part, partName));
  return buildWorksheet(ctx.name, std::move(rows));
}

QString tooManySharedStringsMessage() {
  return QStringLiteral("无法读取 xlsx 文件：共享字符串超过 %1 条或 %2 百万字符")
      .arg(SpreadsheetLimits::kMaxSharedStrings)
      .arg(SpreadsheetLimits::kMaxSheetChars / (1024 * 1024));
}

host::Result<QStringList> readSharedStrings(Package& package, const QString& partName) {
  QStringList strings;
  if (partName.isEmpty()) return strings;
  auto opened = package.stream(partName, false);
  if (!opened) return host::fail(opened.error());
  if (!opened.value()) return strings;
  PartStream& part = *opened.value();
  QXmlStreamReader xml(&part);
  qint64 chars = 0;
  int depth = 0;
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::EndElement) {
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    if (++depth != 2) continue;
    if (xml.name() != u"si") {
      xml.skipCurrentElement();
      --depth;
      continue;
    }
    if (strings.size() >= SpreadsheetLimits::kMaxSharedStrings)
      return host::fail(tooManySharedStringsMessage());
    strings.append(readStringItem(xml));
    --depth;
    chars += strings.last().size();
    if (chars > SpreadsheetLimits::kMaxSheetChars) return host::fail(tooManySharedStringsMessage());
  }
  if (xml.hasError()) return host::fail(xmlFailure(xml, part, partName));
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
  const pugi::xml_node root = workbookDoc.document_element();
  // A workbook whose directory already says it inflates past the budget is refused before
  // anything is parsed; the bytes actually read are still counted as they come.
  qint64 declared = package.declaredSize(sharedStringsPart) + package.declaredSize(stylesPart);
  for (pugi::xml_node s : child(root, "sheets").children()) {
    const auto rel = rels.value().constFind(attribute(s, "id"));
    if (is(s, "sheet") && rel != rels.value().constEnd() && rel->type.endsWith(u"/worksheet"))
      declared += package.declaredSize(rel->target);
  }
  if (declared > package.remainingBudget()) return host::fail(overBudgetMessage());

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
    auto part = package.stream(rel->target, true);
    if (!part) return host::fail(part.error());
    SheetContext ctx{name, &shared.value(), &styles, date1904, 0, {}};
    auto sheet = readSheet(*part.value(), rel->target, ctx);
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
