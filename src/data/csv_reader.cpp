// CSV decoding and splitting.
#include "data/csv_reader.h"

#include <uchardet.h>

#include <QStringDecoder>

#include <memory>

#include <utility>

namespace kestrel::data {

namespace {

// Returns nothing when Qt does not know the encoding name or when the bytes contain any sequence
// invalid in that encoding, so the caller can try the next candidate.
std::optional<QString> decodeStrictly(const QByteArray& bytes, const char* encoding) {
  QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
  if (!decoder.isValid()) return std::nullopt;
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// UTF-16 without a byte-order mark: ASCII-heavy text has a zero byte in every other place.
const char* guessUtf16(const QByteArray& bytes) {
  // Looks at no more than the first 4096 bytes, rounded down to an even count so every pair is
  // whole. Fewer than 4 bytes, that is two pairs, give no guess.
  const qsizetype n = std::min<qsizetype>(bytes.size(), 4096) & ~qsizetype(1);
  if (n < 4) return nullptr;
  qsizetype evenZeros = 0, oddZeros = 0;
  for (qsizetype i = 0; i < n; i += 2) {
    if (bytes[i] == 0) ++evenZeros;
    if (bytes[i + 1] == 0) ++oddZeros;
  }
  const qsizetype pairs = n / 2;
  // Little-endian is chosen when at least 30% of the odd bytes are zero and fewer than 10% of the
  // even bytes are. For example, 100 pairs with 40 odd zeros and 2 even zeros give UTF-16LE.
  // Counts that fit neither rule give no guess.
  if (oddZeros * 10 >= pairs * 3 && evenZeros * 10 < pairs) return "UTF-16LE";
  if (evenZeros * 10 >= pairs * 3 && oddZeros * 10 < pairs) return "UTF-16BE";
  return nullptr;
}

// The unique_ptr frees the detector on every return path. Failing to create the detector, or
// failing to feed it the data, both give an empty name.
QString detectWithUchardet(const QByteArray& bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
      uchardet_new(), &uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0) return {};
  uchardet_data_end(detector.get());
  return QString::fromLatin1(uchardet_get_charset(detector.get()));
}

}  // namespace

DecodedText decodeCsvText(const QByteArray& bytes) {
  // A byte-order mark decides the encoding on its own and is removed from the text. These decodes
  // do not check for errors, so bad sequences after the mark never reject the file.
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return {QString::fromUtf8(bytes.mid(3)), QStringLiteral("UTF-8")};
  if (bytes.startsWith("\xFF\xFE"))
    return {QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2)),
            QStringLiteral("UTF-16LE")};
  if (bytes.startsWith("\xFE\xFF"))
    return {QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2)),
            QStringLiteral("UTF-16BE")};
  // The zero-byte test runs before UTF-8 because UTF-16 text made mostly of ASCII is also valid
  // UTF-8, since zero bytes are legal there, and would otherwise be read as UTF-8.
  if (const char* utf16 = guessUtf16(bytes))
    return {QStringDecoder(utf16).decode(bytes), QString::fromLatin1(utf16)};
  if (auto text = decodeStrictly(bytes, "UTF-8")) return {*text, QStringLiteral("UTF-8")};

  // uchardet is trusted for the multi-byte families it recognises well; single-byte western
  // guesses on Chinese text are usually wrong, so GB18030 goes first for them.
  const QString detected = detectWithUchardet(bytes).toUpper();
  // Names are compared in upper case, matching the upper-cased detector result.
  static const QStringList trusted = {
      QStringLiteral("GB18030"),   QStringLiteral("BIG5"),     QStringLiteral("EUC-TW"),
      QStringLiteral("SHIFT_JIS"), QStringLiteral("EUC-JP"),   QStringLiteral("EUC-KR"),
      QStringLiteral("UTF-16"),    QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE")};
  // A trusted detection is used only if the bytes decode strictly in it; otherwise the code goes
  // on to GB18030.
  if (trusted.contains(detected))
    if (auto text = decodeStrictly(bytes, detected.toLatin1().constData()))
      return {*text, detected};
  if (auto text = decodeStrictly(bytes, "GB18030")) return {*text, QStringLiteral("GB18030")};
  // An untrusted guess, such as a single-byte western one, is used only when the bytes are not
  // valid GB18030.
  if (!detected.isEmpty())
    if (auto text = decodeStrictly(bytes, detected.toLatin1().constData()))
      return {*text, detected};
  // Latin-1 maps every byte to a character, so this last step cannot fail.
  return {QString::fromLatin1(bytes), QStringLiteral("ISO-8859-1")};
}

// Counting stops at the first line break outside quotes; a break inside quotes does not end the
// scan. For ties, tab wins only over fewer commas and no more semicolons, and semicolon only over
// fewer commas. So "a;b,c", with one of each, gives a comma.
QChar detectSeparator(const QString& text) {
  int comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (const QChar c : text) {
    if (c == u'"') quoted = !quoted;
    if (quoted) continue;
    if (c == u'\n' || c == u'\r') break;
    if (c == u',') ++comma;
    if (c == u';') ++semicolon;
    if (c == u'\t') ++tab;
  }
  if (tab > comma && tab >= semicolon) return u'\t';
  if (semicolon > comma) return u';';
  return u',';
}

host::Result<Workbook> readCsv(const QByteArray& bytes, const QString& sheetName) {
  // The size limit is checked before any decoding, so an oversized file is never turned into text.
  if (bytes.size() > SpreadsheetLimits::kMaxFileBytes) return host::fail(tooLargeFileMessage());
  const QString text = decodeCsvText(bytes).text;
  const QChar separator = detectSeparator(text);

  // Rows of cells as read, each only as long as its last value; no table of positions, so a
  // million-row file is held once.
  QList<QList<SheetCell>> rows;
  QList<SheetCell> current;
  // Counts non-blank cells across the whole sheet, not per row.
  qint64 filled = 0;
  int row = 0, column = 0;
  QString field;
  bool quoted = false;     // inside a quoted field
  bool wasQuoted = false;  // the field began with a quote: keep its blanks
  // A field that is blank after trimming stores nothing and leaves `current` short. A later value
  // fills the gap with default cells through `resize(column)`, so ",,x" gives two default cells
  // and then "x". The stored text itself is not trimmed.
  auto endField = [&]() -> host::Result<void> {
    // The column limit is checked for every field, blank ones included, so a line with too many
    // separators fails even when its cells are empty.
    if (column >= SpreadsheetLimits::kMaxColumns)
      return host::fail(QStringLiteral("工作表「%1」超过 %2 列，无法导入")
                            .arg(sheetName)
                            .arg(SpreadsheetLimits::kMaxColumns));
    if (field.size() > SpreadsheetLimits::kMaxCellChars)
      return host::fail(tooLongCellMessage(sheetName, row, column));
    if (!field.trimmed().isEmpty()) {
      if (++filled > SpreadsheetLimits::kMaxCells)
        return host::fail(tooManyCellsMessage(sheetName));
      QString text = std::exchange(field, QString());
      text.squeeze();  // the field grew a character at a time: keep only what it holds
      current.resize(column);
      current.append(SheetCell::makeText(std::move(text)));
    }
    field.clear();
    wasQuoted = false;
    ++column;
    return {};
  };
  auto endRow = [&]() -> host::Result<void> {
    if (auto r = endField(); !r) return r;
    rows.append(std::exchange(current, {}));
    ++row;
    column = 0;
    // `row` has already been incremented, so kMaxRows + 1 rows in total are accepted and the next
    // row fails.
    if (row > SpreadsheetLimits::kMaxRows + 1)
      return host::fail(QStringLiteral("工作表「%1」超过 %2 行，无法导入")
                            .arg(sheetName)
                            .arg(SpreadsheetLimits::kMaxRows));
    return {};
  };

  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A doubled quote is one literal quote. A single quote ends the quoting, but the field goes on
    // unquoted, so "ab"cd reads as abcd. A bare "\n" inside quotes is kept as it is.
    if (quoted) {
      if (c == u'"') {
        if (i + 1 < text.size() && text[i + 1] == u'"') {
          field += u'"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == u'\r') {
        // Line breaks inside a field become "\n" whatever the file used.
        field += u'\n';
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        field += c;
        if (field.size() > SpreadsheetLimits::kMaxCellChars)
          return host::fail(tooLongCellMessage(sheetName, row, column));
      }
      continue;
    }
    // A quote opens a quoted field only at the start of the field, possibly after blanks, which it
    // discards: `  "x"` gives x. A quote later in the field is ordinary text.
    if (c == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
      field.clear();
      quoted = true;
      wasQuoted = true;
    } else if (c == separator) {
      if (auto r = endField(); !r) return host::fail(r.error());
    } else if (c == u'\r' || c == u'\n') {
      // CR LF counts as one line break. An empty line still adds an empty row, because `endRow`
      // appends `current` even when it holds nothing.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      if (auto r = endRow(); !r) return host::fail(r.error());
    } else {
      field += c;
      if (field.size() > SpreadsheetLimits::kMaxCellChars)
        return host::fail(tooLongCellMessage(sheetName, row, column));
    }
  }
  // A last line without a trailing break is still finished. A file that ends in a break adds no
  // extra row, because `field` and `column` were already reset.
  if (!field.isEmpty() || column > 0)
    if (auto r = endRow(); !r) return host::fail(r.error());

  auto sheet = buildWorksheet(sheetName, std::move(rows));
  if (!sheet) return host::fail(sheet.error());
  Workbook book;
  book.sheets.append(std::move(sheet).value());
  return book;
}

}  // namespace kestrel::data
