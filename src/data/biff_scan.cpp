// BIFF8 record scanning for formula results and number formats, and the OLE container read.
#include "data/biff_scan.h"

#include "data/number_format.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace kestrel::data {
namespace {

// BIFF8 record type ids, compared with the 16-bit type that opens each 4-byte record header (type,
// then data length).
constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kDateMode = 0x0022;
constexpr quint16 kFormat = 0x041E;
constexpr quint16 kXf = 0x00E0;
constexpr quint16 kContinue = 0x003C;
constexpr quint16 kFormula = 0x0006;
constexpr quint16 kString = 0x0207;
constexpr quint16 kNumber = 0x0203;
constexpr quint16 kRk = 0x027E;
constexpr quint16 kMulRk = 0x00BD;

// The single message every structural check in this file fails with.
QString damaged() {
  return QStringLiteral("无法读取 xls 文件：工作簿数据流已损坏");
}

// Little-endian 16-bit read; the caller must ensure two bytes are available.
quint16 u16(const char* p) {
  return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}

// Little-endian 32-bit read built from two 16-bit halves, low half first.
quint32 u32(const char* p) {
  return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

// A record's type and its data, with the data of any following CONTINUE records appended.
struct Record {
  quint16 type = 0;
  QByteArray data;
};

// Walks the records of a stream from an offset; each record's data includes the data of the
// CONTINUE records that follow it, with `breaks` marking where each continuation began.
class RecordReader {
 public:
  // `stream_` is held by reference, so the stream must outlive the reader.
  RecordReader(const QByteArray& stream, qsizetype offset) : stream_(stream), pos_(offset) {}

  // False at the end of the stream; a record running past the end is damage.
  host::Result<bool> next(Record& record, QList<qsizetype>& breaks) {
    // Cleared for every record, so break offsets always index the current record's joined data.
    breaks.clear();
    // Fewer than 4 bytes left, even a partial header, counts as a normal end, not as damage.
    if (pos_ + 4 > stream_.size()) return false;
    record.type = u16(stream_.constData() + pos_);
    const quint16 length = u16(stream_.constData() + pos_ + 2);
    // A record whose length runs past the stream fails; e.g. at pos 100 a length of 20 needs 124
    // bytes, so a 110-byte stream is damaged.
    if (pos_ + 4 + length > stream_.size()) return host::fail(damaged());
    record.data = stream_.mid(pos_ + 4, length);
    pos_ += 4 + length;
    // CONTINUE records are folded into the preceding record; a 10-byte record followed by a 5-byte
    // CONTINUE yields 15 bytes of data and breaks {10}.
    while (pos_ + 4 <= stream_.size() && u16(stream_.constData() + pos_) == kContinue) {
      const quint16 more = u16(stream_.constData() + pos_ + 2);
      if (pos_ + 4 + more > stream_.size()) return host::fail(damaged());
      breaks.append(record.data.size());
      record.data += stream_.mid(pos_ + 4, more);
      pos_ += 4 + more;
    }
    return true;
  }
  // Offset just past the last record read, continuations included; callers use it to find where a
  // substream ends.
  qsizetype position() const { return pos_; }

 private:
  const QByteArray& stream_;
  qsizetype pos_;
};

// An XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count) at `offset`. Where a
// CONTINUE record splits the characters, the continuation starts with a fresh option byte.
std::optional<QString> unicodeString(const QByteArray& data, qsizetype offset, bool shortCount,
                                     const QList<qsizetype>& breaks = {}) {
  // The count field is 1 or 2 bytes, followed by an option byte whose bit 0 selects 16-bit
  // characters.
  const qsizetype countSize = shortCount ? 1 : 2;
  if (offset + countSize + 1 > data.size()) return std::nullopt;
  const int count = shortCount ? quint8(data[offset]) : u16(data.constData() + offset);
  qsizetype pos = offset + countSize;
  bool wide = quint8(data[pos]) & 0x01;
  ++pos;
  QString text;
  // `count` is in characters, not bytes, so the loop runs until that many characters are read,
  // whatever their width.
  text.reserve(count);
  while (text.size() < count) {
    // A break after at least one character means the continuation starts with a new option byte,
    // which may switch the character width partway through the string.
    if (breaks.contains(pos) && text.size() > 0) {
      if (pos >= data.size()) return std::nullopt;
      wide = quint8(data[pos]) & 0x01;
      ++pos;
    }
    // Both widths become one char16_t each; 8-bit characters map straight to U+0000–U+00FF.
    if (wide) {
      if (pos + 2 > data.size()) return std::nullopt;
      text.append(QChar(char16_t(u16(data.constData() + pos))));
      pos += 2;
    } else {
      if (pos + 1 > data.size()) return std::nullopt;
      text.append(QChar(char16_t(quint8(data[pos]))));
      pos += 1;
    }
  }
  // Any read past the data returns nullopt earlier, so a partial string is never returned.
  return text;
}

// Assembles 8 little-endian bytes into a 64-bit integer and copies its bit pattern into a double.
double ieee(const char* p) {
  quint64 bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | quint8(p[i]);
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Maps a BIFF error code to its displayed text; any code not listed gives "#ERROR!".
QString errorText(int code) {
  switch (code) {
    case 0x00:
      return QStringLiteral("#NULL!");
    case 0x07:
      return QStringLiteral("#DIV/0!");
    case 0x0F:
      return QStringLiteral("#VALUE!");
    case 0x17:
      return QStringLiteral("#REF!");
    case 0x1D:
      return QStringLiteral("#NAME?");
    case 0x24:
      return QStringLiteral("#NUM!");
    case 0x2A:
      return QStringLiteral("#N/A");
    default:
      return QStringLiteral("#ERROR!");
  }
}

// `value` points at the 8-byte result field. Unless both of its top two bytes are 0xFF, the field
// is an IEEE double; otherwise byte 0 selects the kind and byte 2 holds the boolean or the error
// code.
BiffFormulaResult formulaResult(const char* value) {
  BiffFormulaResult result;
  if (quint8(value[6]) != 0xFF || quint8(value[7]) != 0xFF) {
    result.kind = BiffFormulaResult::Kind::Number;
    result.number = ieee(value);
    return result;
  }
  switch (quint8(value[0])) {
    case 0:
      // scanSheet turns Missing into Text once a following STRING record supplies the string.
      result.kind = BiffFormulaResult::Kind::Missing;
      break;  // STRING record follows
    case 1:
      result.kind = BiffFormulaResult::Kind::Boolean;
      result.boolean = value[2] != 0;
      break;
    case 2:
      result.kind = BiffFormulaResult::Kind::Error;
      result.text = errorText(quint8(value[2]));
      break;
    default:
      // Any other type byte is treated as an empty result.
      result.kind = BiffFormulaResult::Kind::Empty;
      break;
  }
  return result;
}

// A worksheet's name and the stream offset of its BOF record, taken from a sheet record.
struct SheetEntry {
  QString name;
  quint32 offset = 0;
};

// Walks one sheet substream from its BOF up to its EOF, keeping the format index of formula,
// NUMBER, RK and MULRK cells and the cached result of formula cells. Other cell records add
// nothing to `cells`. Running off the end of the stream ends the sheet without error.
host::Result<BiffSheet> scanSheet(const QByteArray& stream, quint32 offset) {
  BiffSheet sheet;
  RecordReader reader(stream, offset);
  Record record;
  QList<qsizetype> breaks;
  // Every branch that inserts into `sheet.cells` clears this first, so it never points into a
  // table that an insertion may have reorganised.
  BiffCellInfo* pendingText = nullptr;  // a formula whose text result is still to come
  bool started = false;
  while (true) {
    auto more = reader.next(record, breaks);
    if (!more) return host::fail(more.error());
    if (!more.value()) break;
    const QByteArray& d = record.data;
    // The first record must be BOF; it carries nothing else that this scan uses.
    if (!started) {
      if (record.type != kBof) return host::fail(damaged());
      started = true;
      continue;
    }
    if (record.type == kEof) break;
    // Checked before every record except EOF, so a sheet that has reached the cell limit fails on
    // its next record of any type.
    if (sheet.cells.size() >= SpreadsheetLimits::kMaxCells)
      return host::fail(tooManyCellsMessage(QString()));
    switch (record.type) {
      case kFormula: {
        pendingText = nullptr;
        // 14 bytes: row, column, format index and the 8-byte result at offset 6.
        if (d.size() < 14) return host::fail(damaged());
        // operator[] creates the entry if it is absent; a repeated cell overwrites its earlier
        // format and result.
        BiffCellInfo& info = sheet.cells[biffCellKey(u16(d.constData()), u16(d.constData() + 2))];
        info.xf = u16(d.constData() + 4);
        info.formula = formulaResult(d.constData() + 6);
        if (info.formula->kind == BiffFormulaResult::Kind::Missing) pendingText = &info;
        break;
      }
      case kString:
        if (pendingText) {
          // The STRING record holds a string with a 16-bit count at offset 0; if it cannot be
          // read, the result stays Missing and the cell shows empty.
          if (auto text = unicodeString(d, 0, false, breaks)) {
            // Text longer than kMaxCellChars fails the whole sheet as damaged.
            if (text->size() > SpreadsheetLimits::kMaxCellChars) return host::fail(damaged());
            pendingText->formula->kind = BiffFormulaResult::Kind::Text;
            pendingText->formula->text = *text;
          }
          pendingText = nullptr;
        }
        break;
      case kNumber:
      case kRk:
        pendingText = nullptr;
        // Both record types start with row, column and format index; only the format index is
        // kept, and the value itself is not read here.
        if (d.size() < 6) return host::fail(damaged());
        sheet.cells[biffCellKey(u16(d.constData()), u16(d.constData() + 2))].xf =
            u16(d.constData() + 4);
        break;
      case kMulRk: {
        pendingText = nullptr;
        if (d.size() < 6) return host::fail(damaged());
        const int row = u16(d.constData());
        const int first = u16(d.constData() + 2);
        // Column first, then 6 bytes (format index, RK value) per cell, then the last column.
        const qsizetype cells = (d.size() - 6) / 6;
        // An 18-byte record holds (18−6)/6 = 2 cells, at columns `first` and `first`+1, with
        // format indexes at offsets 4 and 10.
        for (qsizetype i = 0; i < cells; ++i)
          sheet.cells[biffCellKey(row, first + int(i))].xf = u16(d.constData() + 4 + i * 6);
        break;
      }
      default:
        // Shared and array formula records sit between a formula and its STRING record.
        if (record.type != 0x04BC && record.type != 0x0221 && record.type != 0x0236)
          pendingText = nullptr;
        break;
    }
  }
  return sheet;
}

}  // namespace

// Format id of format record `xf`, or id 0 when `xf` is out of range; the code comes from the
// custom formats, then the built-in table, else an empty string.
std::pair<int, QString> BiffScan::numberFormat(int xf) const {
  const int id = xf >= 0 && xf < xfFormats.size() ? xfFormats[xf] : 0;
  return {id, formats.value(id, builtInNumberFormat(id).value_or(QString()))};
}

// A Number becomes a date when its format is a date format and the serial converts (honouring
// date1904); otherwise it becomes number text in that format. Empty and Missing results give a
// default cell.
SheetCell BiffScan::formulaCell(const BiffFormulaResult& result, int xf) const {
  using Kind = BiffFormulaResult::Kind;
  switch (result.kind) {
    case Kind::Number: {
      const auto [id, code] = numberFormat(xf);
      if (isDateNumberFormat(id, code))
        if (auto date = dateFromSerial(result.number, date1904)) return SheetCell::makeDate(*date);
      return SheetCell{SheetCell::Kind::Number, formatNumber(result.number, code), {}};
    }
    case Kind::Text:
      return SheetCell::makeText(result.text);
    case Kind::Boolean:
      return SheetCell{SheetCell::Kind::Boolean,
                       result.boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                       {}};
    case Kind::Error:
      return SheetCell{SheetCell::Kind::Error, result.text, {}};
    case Kind::Empty:
    case Kind::Missing:
      return SheetCell{};
  }
  return SheetCell{};
}

// Reads the workbook globals up to their EOF (date mode, each format record's number format id in
// order, custom format codes, worksheet entries), then scans each worksheet at its offset. The
// opening BOF must carry 0x0600.
host::Result<BiffScan> scanBiffStream(const QByteArray& stream) {
  BiffScan scan;
  QList<SheetEntry> entries;
  RecordReader reader(stream, 0);
  Record record;
  QList<qsizetype> breaks;
  bool started = false;
  while (true) {
    auto more = reader.next(record, breaks);
    if (!more) return host::fail(more.error());
    if (!more.value()) break;
    const QByteArray& d = record.data;
    if (!started) {
      if (record.type != kBof || d.size() < 2 || u16(d.constData()) != 0x0600)
        return host::fail(damaged());
      started = true;
      continue;
    }
    if (record.type == kEof) break;
    switch (record.type) {
      case kDateMode:
        // A value of 1 selects the 1904 date system; a record shorter than 2 bytes is ignored.
        if (d.size() >= 2) scan.date1904 = u16(d.constData()) == 1;
        break;
      case kXf:
        if (d.size() < 4) return host::fail(damaged());
        // Position in the list is the format index that cell records use; the number format id
        // sits at offset 2.
        scan.xfFormats.append(u16(d.constData() + 2));
        break;
      case kFormat:
        if (d.size() < 2) return host::fail(damaged());
        // Format id at offset 0, code at offset 2; a code that cannot be read is skipped rather
        // than failing the workbook.
        if (auto code = unicodeString(d, 2, false, breaks))
          scan.formats.insert(u16(d.constData()), *code);
        break;
      case kBoundSheet: {
        // Needs the 4-byte offset, the type byte at 5 and at least the name's count byte at 6.
        if (d.size() < 8) return host::fail(damaged());
        // Only worksheets (sheet type 0); charts and macro sheets hold no table.
        if (quint8(d[5]) != 0) break;
        auto name = unicodeString(d, 6, true, breaks);
        if (!name) return host::fail(damaged());
        // The offset is where the sheet's BOF record starts in the stream.
        entries.append({*name, u32(d.constData())});
        break;
      }
      default:
        break;
    }
  }
  // Only worksheets count towards the sheet limit here.
  if (entries.size() > SpreadsheetLimits::kMaxSheets) return host::fail(tooManySheetsMessage());
  for (const auto& entry : entries) {
    // An offset outside the stream fails; any other offset is scanned from wherever it points.
    if (entry.offset >= quint32(stream.size())) return host::fail(damaged());
    auto sheet = scanSheet(stream, entry.offset);
    if (!sheet) return host::fail(sheet.error());
    // Sheets are keyed by name, so of two sheets with the same name the later one wins.
    scan.sheets.insert(entry.name, std::move(sheet).value());
  }
  return scan;
}

// Opens `file` as an OLE compound file with libgsf and copies out its "Workbook" stream. call_once
// runs gsf_init exactly once per process, even with concurrent callers. A file that is not a
// container, has no Workbook stream, has one larger than kMaxFileBytes or fails to read gives the
// damage message.
host::Result<QByteArray> readWorkbookStream(const QByteArray& file) {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  GError* error = nullptr;
  GsfInput* input =
      gsf_input_memory_new(reinterpret_cast<const guint8*>(file.constData()), file.size(), FALSE);
  GsfInfile* ole = gsf_infile_msole_new(input, &error);
  g_object_unref(input);
  if (!ole) {
    // The libgsf error detail is dropped in favour of the damage message.
    if (error) g_error_free(error);
    return host::fail(damaged());
  }
  GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
  QByteArray bytes;
  bool ok = false;
  if (stream) {
    const gsf_off_t size = gsf_input_size(stream);
    if (size >= 0 && size <= SpreadsheetLimits::kMaxFileBytes) {
      bytes.resize(qsizetype(size));
      // A zero-length stream succeeds without a read; for any other size, gsf_input_read returning
      // null means failure.
      ok = size == 0 ||
           gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(bytes.data())) != nullptr;
    }
    g_object_unref(stream);
  }
  g_object_unref(ole);
  if (!ok) return host::fail(damaged());
  return bytes;
}

}  // namespace kestrel::data

namespace kestrel::data {
namespace {

// Further record types and limits, used only by the validation below.
constexpr quint16 kSst = 0x00FC;
constexpr quint16 kDimensions = 0x0200;
constexpr quint16 kLabelSst = 0x00FD;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kBoolErr = 0x0205;
constexpr quint16 kBlank = 0x0201;
constexpr quint16 kMulBlank = 0x00BE;
constexpr quint16 kFilePass = 0x002F;
constexpr int kMaxXfRecords = 4050;      // Excel's own limit is 4000 cell formats
constexpr int kMaxFormatRecords = 1024;  // custom number formats
constexpr int kMaxFormatChars = 255;     // the longest number format Excel accepts

QString passwordMessage() {
  return QStringLiteral("无法读取 xls 文件：工作簿有密码保护");
}

QString versionMessage() {
  return QStringLiteral(
      "无法读取 xls 文件：只支持 Excel 97 及以后的格式，请用 Excel 另存为 xlsx 后导入");
}

// Walks one shared-string table exactly: every string's characters, rich-text runs and
// phonetic data inside the record and its continuations.
bool validSharedStrings(const QByteArray& d, const QList<qsizetype>& breaks, quint32* unique) {
  // The first four bytes are skipped; the unique-string count at offset 4 bounds the loop, and the
  // strings begin at offset 8.
  if (d.size() < 8) return false;
  *unique = u32(d.constData() + 4);
  // The count is bounded before any string is walked, so a huge count fails at once.
  if (*unique > quint32(SpreadsheetLimits::kMaxSharedStrings)) return false;
  qsizetype pos = 8;
  for (quint32 i = 0; i < *unique; ++i) {
    if (pos + 3 > d.size()) return false;
    const int count = u16(d.constData() + pos);
    // Bit 0 selects 16-bit characters; bit 3 adds a 16-bit run count (4 bytes per run, skipped
    // after the characters); bit 2 adds a 32-bit byte count of extra data, skipped likewise.
    const quint8 flags = quint8(d[pos + 2]);
    pos += 3;
    bool wide = flags & 0x01;
    qint64 runs = 0;
    qint64 extra = 0;
    if (flags & 0x08) {
      if (pos + 2 > d.size()) return false;
      runs = u16(d.constData() + pos);
      pos += 2;
    }
    if (flags & 0x04) {
      if (pos + 4 > d.size()) return false;
      extra = u32(d.constData() + pos);
      pos += 4;
    }
    // Breaks are ascending, so this finds the first break at or after `pos`.
    auto nextBreak = std::upper_bound(breaks.cbegin(), breaks.cend(), pos - 1);
    for (int c = 0; c < count;) {
      // At a continuation the characters go on after a fresh option byte (none when the
      // continuation starts before the first character).
      if (nextBreak != breaks.cend() && *nextBreak == pos) {
        if (c > 0) {
          if (pos >= d.size()) return false;
          wide = quint8(d[pos]) & 0x01;
          ++pos;
        }
        ++nextBreak;
      }
      // One step consumes characters only up to the next break or the end of the data; e.g. 10
      // wide characters left with 8 bytes before a break fit 4, and the next pass handles the
      // break.
      const qsizetype end = nextBreak != breaks.cend() ? *nextBreak : d.size();
      const qsizetype width = wide ? 2 : 1;
      const qsizetype fit = std::min<qsizetype>(count - c, (end - pos) / width);
      // No room for even one character means damage; this also keeps the loop from stalling.
      if (fit <= 0) return false;
      pos += fit * width;
      c += int(fit);
    }
    // The run and extra bytes must end inside the data.
    if (extra > d.size() || pos + runs * 4 + extra > d.size()) return false;
    pos += runs * 4 + extra;
  }
  return true;
}

// Half-open ranges from the DIMENSIONS record; `known` stays false until one is seen.
struct SheetBounds {
  quint32 firstRow = 0, endRow = 0;
  quint16 firstColumn = 0, endColumn = 0;
  bool known = false;
};

// Before any DIMENSIONS record every cell counts as outside, so cell records that precede it fail.
bool insideSheet(const SheetBounds& b, quint32 row, quint32 column) {
  return b.known && row >= b.firstRow && row < b.endRow && column >= b.firstColumn &&
         column < b.endColumn;
}

// `end`, when given, receives where the substream's own EOF record ends.
host::Result<void> validateSheet(const QByteArray& stream, quint32 offset, int xfCount,
                                 quint32 sharedStrings, qsizetype* end = nullptr) {
  // The substream must open with a BOF record.
  RecordReader reader(stream, offset);
  Record record;
  QList<qsizetype> breaks;
  auto more = reader.next(record, breaks);
  if (!more || !more.value() || record.type != kBof) return host::fail(damaged());
  SheetBounds bounds;
  int embedded = 0;  // depth inside chart substreams embedded in the sheet; their records skipped
  while (true) {
    more = reader.next(record, breaks);
    if (!more) return host::fail(more.error());
    if (!more.value()) return host::fail(damaged());  // a sheet without its end
    const QByteArray& d = record.data;
    const char* p = d.constData();
    if (record.type == kBof) {
      // Nesting deeper than 8 embedded substreams is rejected.
      if (++embedded > 8) return host::fail(damaged());
      continue;
    }
    if (record.type == kEof) {
      if (embedded == 0) {
        // `end` is set just past this EOF, so the caller can resume its walk there.
        if (end) *end = reader.position();
        return {};
      }
      --embedded;
      continue;
    }
    // Records inside embedded substreams are not checked.
    if (embedded > 0) continue;
    // Row, column and format of a cell record, read only once the record is known to hold them.
    const auto cellOk = [&](qsizetype minimum) {
      // The format index at offset 4 must be below the number of format records counted in the
      // globals.
      return d.size() >= minimum && insideSheet(bounds, u16(p), u16(p + 2)) && u16(p + 4) < xfCount;
    };
    switch (record.type) {
      case kDimensions:
        if (d.size() < 14) return host::fail(damaged());
        // Rows are 32-bit fields at 0 and 4, columns 16-bit fields at 8 and 10.
        bounds = {u32(p), u32(p + 4), u16(p + 8), u16(p + 10), true};
        // The end values are exclusive, so 65536 and 256 are the largest allowed.
        if (bounds.firstRow > bounds.endRow || bounds.endRow > 65536 ||
            bounds.firstColumn > bounds.endColumn || bounds.endColumn > 256)
          return host::fail(damaged());
        break;
      case kNumber:
        // Minimum lengths cover the 6-byte row, column and format header plus the value; NUMBER's
        // 8-byte double makes 14.
        if (!cellOk(14)) return host::fail(damaged());
        break;
      case kRk:
        if (!cellOk(10)) return host::fail(damaged());
        break;
      case kBoolErr:
        if (!cellOk(8)) return host::fail(damaged());
        break;
      case kBlank:
        if (!cellOk(6)) return host::fail(damaged());
        break;
      case kFormula:
        if (!cellOk(20)) return host::fail(damaged());
        break;
      case kLabelSst:
        // The shared-string index at offset 6 must be below the SST's unique count; with no SST
        // that count is 0, so every LABELSST fails.
        if (!cellOk(10) || u32(p + 6) >= sharedStrings) return host::fail(damaged());
        break;
      case kLabel:
        // The inline string at offset 6 must be readable in full.
        if (!cellOk(9) || !unicodeString(d, 6, false, breaks)) return host::fail(damaged());
        break;
      case kMulRk:
      case kMulBlank: {
        // Each cell takes 6 bytes in MULRK (format index plus RK value) and 2 in MULBLANK (format
        // index only).
        const qsizetype each = record.type == kMulRk ? 6 : 2;
        // The size must be 4 header bytes, the 2-byte last column and a whole number of cells, at
        // least one.
        if (d.size() < 6 + each || (d.size() - 6) % each != 0) return host::fail(damaged());
        const quint32 first = u16(p + 2);
        const quint32 cells = quint32((d.size() - 6) / each);
        const quint32 last = u16(p + d.size() - 2);
        // The last column must match the cell count: first=3 with an 18-byte MULRK gives 2 cells,
        // so it must be 4.
        if (last + 1 != first + cells || !insideSheet(bounds, u16(p), first) ||
            !insideSheet(bounds, u16(p), last))
          return host::fail(damaged());
        for (quint32 i = 0; i < cells; ++i)
          if (u16(p + 4 + i * each) >= xfCount) return host::fail(damaged());
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace

// Checks the globals up to their EOF: a BOF with 0x0600 (otherwise the version message), no
// FILEPASS (otherwise the password message), limits on format records and format codes, at most
// one valid SST, and an offset for every sheet. Each listed sheet is then validated, followed by
// every substream after the globals.
host::Result<void> validateBiffForReader(const QByteArray& stream) {
  RecordReader reader(stream, 0);
  Record record;
  QList<qsizetype> breaks;
  auto more = reader.next(record, breaks);
  if (!more || !more.value() || record.type != kBof || record.data.size() < 2)
    return host::fail(damaged());
  if (u16(record.data.constData()) != 0x0600) return host::fail(versionMessage());
  int xfCount = 0;
  int formatCount = 0;
  quint32 sharedStrings = 0;
  bool sawStrings = false;
  QList<quint32> sheetOffsets;
  while (true) {
    more = reader.next(record, breaks);
    if (!more) return host::fail(more.error());
    // Unlike scanBiffStream, globals that end without an EOF are damage.
    if (!more.value()) return host::fail(damaged());
    const QByteArray& d = record.data;
    if (record.type == kEof) break;
    switch (record.type) {
      case kFilePass:
        return host::fail(passwordMessage());
      case kXf:
        // The count becomes the upper bound on every cell's format index.
        if (++xfCount > kMaxXfRecords) return host::fail(damaged());
        break;
      case kFormat: {
        if (++formatCount > kMaxFormatRecords) return host::fail(damaged());
        const auto code = unicodeString(d, 2, false, breaks);
        if (!code || code->size() > kMaxFormatChars) return host::fail(damaged());
        break;
      }
      case kSst:
        // A second SST fails, as does one that does not parse.
        if (sawStrings || !validSharedStrings(d, breaks, &sharedStrings))
          return host::fail(damaged());
        sawStrings = true;
        break;
      case kBoundSheet:
        // Every sheet, whatever its type: the reader parses chart and macro sheets too.
        if (d.size() < 8) return host::fail(damaged());
        sheetOffsets.append(u32(d.constData()));
        break;
      default:
        break;
    }
  }
  if (sheetOffsets.size() > SpreadsheetLimits::kMaxSheets)
    return host::fail(tooManySheetsMessage());
  for (const quint32 offset : sheetOffsets) {
    if (offset >= quint32(stream.size())) return host::fail(damaged());
    // The sheet's own error is passed back unchanged.
    if (auto sheet = validateSheet(stream, offset, xfCount, sharedStrings); !sheet) return sheet;
  }
  // The reader also walks the stream from end to end, so every substream after the globals is
  // checked as well, listed in a sheet record or not.
  qsizetype pos = reader.position();
  // Skips records by their header length; at each BOF it validates that substream and jumps to its
  // end, and a trailing fragment shorter than 4 bytes ends the walk.
  while (pos + 4 <= stream.size()) {
    const quint16 type = u16(stream.constData() + pos);
    if (type == kBof) {
      qsizetype end = 0;
      if (auto sheet = validateSheet(stream, quint32(pos), xfCount, sharedStrings, &end); !sheet)
        return sheet;
      pos = end;
      continue;
    }
    const quint16 length = u16(stream.constData() + pos + 2);
    if (pos + 4 + length > stream.size()) return host::fail(damaged());
    pos += 4 + length;
  }
  return {};
}

// Writes `stream` as the only "Workbook" child of a new in-memory OLE file and returns its bytes.
// Success requires the write, the child's close and the container's close; the container is closed
// even when the child failed.
host::Result<QByteArray> rebuildWorkbookContainer(const QByteArray& stream) {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  GsfOutput* memory = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(memory);
  bool ok = false;
  if (ole) {
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    if (child) {
      ok = gsf_output_write(child, size_t(stream.size()),
                            reinterpret_cast<const guint8*>(stream.constData())) &&
           gsf_output_close(child);
      g_object_unref(child);
    }
    // `&& ok` keeps an earlier failure while still closing the container.
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
  }
  QByteArray bytes;
  if (ok) {
    const auto* data = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory));
    const gsf_off_t size = gsf_output_size(memory);
    // The bytes are copied into a QByteArray before `memory` is released, since the returned
    // pointer belongs to that output.
    if (data && size > 0) bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  }
  g_object_unref(memory);
  if (bytes.isEmpty()) return host::fail(damaged());
  return bytes;
}

}  // namespace kestrel::data
