// Group "文本": cutting, padding, searching, splitting and joining text, character filters,
// full-width to half-width, and Chinese numerals (RMB, CNNUM). Positions and lengths count
// characters as users see them: Unicode code points, so 中 and 😀 are one character each.
#include "data/chinese_numerals.h"
#include "data/code_points.h"
#include "data/formula_functions.h"
#include "data/formula_limits.h"
#include "data/formula_value.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace kestrel::data {

using namespace Qt::StringLiterals;

namespace {

// An integer argument as a count, clamped far beyond any text length (texts are bounded), so huge
// counts cannot overflow.
qint64 integerArgument(FormulaCall& call, int index, const QString& label, double fallback) {
  const FormulaValue value = call.argument(index);
  const double number = value.isEmpty() ? fallback : formulaToInteger(value, label);
  // An empty argument takes the fallback. The clamp to ±1e15 keeps the qint64 conversion in range
  // while still being far beyond any allowed text length.
  return qint64(std::clamp(number, -1e15, 1e15));
}

FormulaValue text(QString s) {
  return FormulaValue::text(std::move(s));
}

FormulaValue left(FormulaCall& call) {
  const CodePointText s(call.argument(0).toText());
  const qint64 n = integerArgument(call, 1, u"位数"_s, 1);
  // A negative count drops that many characters from the end: LEFT("ABC123", -2) keeps 6 - 2 = 4,
  // giving "ABC1". A count larger than the text gives an empty result, not an error.
  return text(n >= 0 ? s.left(n) : s.left(std::max<qint64>(s.size() + n, 0)));
}

FormulaValue right(FormulaCall& call) {
  const CodePointText s(call.argument(0).toText());
  // The count is in code points and defaults to 1 when the argument is empty.
  return text(s.right(integerArgument(call, 1, u"位数"_s, 1)));
}

FormulaValue mid(FormulaCall& call) {
  const CodePointText s(call.argument(0).toText());
  qint64 start = integerArgument(call, 1, u"起点"_s, 1);
  // A positive start is 1-based and becomes 0-based; 0 acts like 1; a negative start counts from
  // the end. MID("20261025A1", -2) starts at 10 - 2 = 8 and gives "A1". MID("20261025A1", 5, 4)
  // starts at 4 and gives "1025".
  start = start > 0 ? start - 1 : start == 0 ? 0 : std::max<qint64>(s.size() + start, 0);
  // A missing or empty length takes the rest of the text.
  if (call.count() < 3 || call.argument(2).isEmpty()) return text(s.mid(start));
  const qint64 length = integerArgument(call, 2, u"长度"_s, 0);
  // A negative length is treated as zero.
  return text(s.mid(start, std::max<qint64>(length, 0)));
}

FormulaValue len(FormulaCall& call) {
  // An emoji counts as one, although it is two UTF-16 units.
  return FormulaValue::number(double(codePointCount(call.argument(0).toText())));
}

// The fill repeated and cut to exactly `missing` code points.
QString fillText(const QString& fill, qint64 missing) {
  const CodePointText unit(fill);
  // Whole copies first, then a partial copy cut at code points. Fill "ab" with 5 missing gives
  // "abab" + "a". Both callers replace an empty fill, so unit.size() is at least 1.
  QString out = fill.repeated(qsizetype(missing / unit.size()));
  out += unit.left(missing % unit.size());
  return out;
}

FormulaValue padText(const QString& value, qint64 width, const QString& fill, bool onRight) {
  // Width is measured in code points. Text already at or beyond the width is returned unchanged
  // and never cut.
  const qint64 missing = width - codePointCount(value);
  if (missing <= 0) return text(value);
  // The length limit is checked before the padding is built.
  ensureFormulaTextLength(value.size() + missing);
  const QString padding = fillText(fill, missing);
  return text(onRight ? value + padding : padding + value);
}

FormulaValue pad(FormulaCall& call) {
  const QString value = call.argument(0).toText();
  const qint64 width = integerArgument(call, 1, u"位数"_s, 0);
  QString fill = call.argument(2).toText();
  if (fill.isEmpty()) fill = u"0"_s;
  // Any fourth argument other than "right" (in any case) pads on the left, and so does a missing
  // one. PAD(42, 5) is "000" + "42", giving "00042".
  const bool onRight = call.argument(3).toText().compare(u"right"_s, Qt::CaseInsensitive) == 0;
  return padText(value, width, fill, onRight);
}

FormulaValue rpad(FormulaCall& call) {
  const QString value = call.argument(0).toText();
  const qint64 width = integerArgument(call, 1, u"位数"_s, 0);
  QString fill = call.argument(2).toText();
  if (fill.isEmpty()) fill = u" "_s;
  return padText(value, width, fill, true);
}

FormulaValue replace(FormulaCall& call) {
  QString value = call.argument(0).toText();
  const QString old = call.argument(1).toText();
  const QString replacement = call.argument(2).toText();
  // An empty old text leaves the value unchanged rather than inserting the replacement between
  // characters.
  if (old.isEmpty()) return text(value);
  const qint64 count = value.count(old);
  // The resulting length is projected from the occurrence count and checked against the limit
  // before anything is replaced.
  ensureFormulaTextLength(value.size() + count * (qint64(replacement.size()) - old.size()));
  return text(value.replace(old, replacement));
}

FormulaValue find(FormulaCall& call) {
  const QString needle = call.argument(0).toText();
  const QString haystack = call.argument(1).toText();
  const qsizetype at = haystack.indexOf(needle);
  if (at < 0) return FormulaValue::number(0);
  // indexOf returns a UTF-16 offset, which is converted to a code-point position and made 1-based.
  // The search is case-sensitive, and an empty needle is found at position 1.
  return FormulaValue::number(double(CodePointText(haystack).positionOfOffset(at) + 1));
}

FormulaValue contains(FormulaCall& call) {
  // CONTAINS, STARTSWITH and ENDSWITH use QString's default case-sensitive comparison.
  return FormulaValue::boolean(call.argument(0).toText().contains(call.argument(1).toText()));
}

FormulaValue startsWith(FormulaCall& call) {
  return FormulaValue::boolean(call.argument(0).toText().startsWith(call.argument(1).toText()));
}

FormulaValue endsWith(FormulaCall& call) {
  return FormulaValue::boolean(call.argument(0).toText().endsWith(call.argument(1).toText()));
}

FormulaValue field(FormulaCall& call) {
  const QString value = call.argument(0).toText();
  const qint64 n = integerArgument(call, 1, u"段号"_s, 0);
  const QString separator = call.argument(2).toText();
  // Without a separator there is nothing to split at: the whole text is the one piece.
  const QStringList pieces = separator.isEmpty() ? QStringList{value} : value.split(separator);
  // A negative n counts from the end. FIELD("LOT-20261025-A1", -1, "-") has 3 pieces and takes
  // index 2, giving "A1"; n = 2 gives "20261025". Empty pieces between adjacent separators are
  // kept and counted.
  const qint64 index = n > 0 ? n - 1 : pieces.size() + n;
  // Zero or an out-of-range piece number yields empty text, not an error.
  if (n == 0 || index < 0 || index >= pieces.size()) return text({});
  return text(pieces[qsizetype(index)]);
}

FormulaValue concat(FormulaCall& call) {
  QString out;
  for (int i = 0; i < call.count(); ++i) {
    const QString piece = call.argument(i).toText();
    // The limit is checked before each append, so an oversized result stops before it is built.
    ensureFormulaTextLength(qint64(out.size()) + piece.size());
    out += piece;
  }
  return text(out);
}

FormulaValue textJoin(FormulaCall& call) {
  const QString separator = call.argument(0).toText();
  QString out;
  bool first = true;
  for (int i = 1; i < call.count(); ++i) {
    const FormulaValue value = call.argument(i);
    // Values reported blank are skipped before the separator is added, so TEXTJOIN("/", "A", "",
    // "B") gives "A/B" with no doubled separator.
    if (isFormulaBlank(value)) continue;
    const QString piece = value.toText();
    // The separator is counted even before the first piece, so this check never underestimates the
    // length.
    ensureFormulaTextLength(qint64(out.size()) + separator.size() + piece.size());
    if (!first) out += separator;
    out += piece;
    first = false;
  }
  return text(out);
}

FormulaValue rept(FormulaCall& call) {
  const QString value = call.argument(0).toText();
  const qint64 times = integerArgument(call, 1, u"次数"_s, 0);
  if (times <= 0 || value.isEmpty()) return text({});
  ensureFormulaTextLength(
      double(value.size()) * double(times) > 1e15 ? qint64(1e15) : qint64(value.size()) * times);
  return text(value.repeated(qsizetype(times)));
}

// Keeps the code points for which keep(codePoint) is true.
template <typename Keep>
QString filtered(const QString& value, Keep keep) {
  const CodePointText s(value);
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    // The loop works over code points, so a surrogate pair is kept or dropped as a whole.
    if (keep(s.at(i))) appendCodePoint(out, s.at(i));
  }
  return out;
}

FormulaValue digits(FormulaCall& call) {
  // Only ASCII 0–9 pass; full-width digits are dropped, and HALFWIDTH would have to come first to
  // keep them.
  return text(
      filtered(call.argument(0).toText(), [](char32_t c) { return c >= U'0' && c <= U'9'; }));
}

FormulaValue alnum(FormulaCall& call) {
  // Letters and digits in the Unicode sense, so Chinese characters and full-width letters are
  // kept.
  return text(filtered(call.argument(0).toText(),
                       [](char32_t c) { return QChar::isLetter(c) || QChar::isDigit(c); }));
}

FormulaValue halfWidth(FormulaCall& call) {
  QString value = call.argument(0).toText();
  for (QChar& c : value) {
    // U+FF01–U+FF5E are the full-width forms of ASCII 0x21–0x7E. Subtracting 0xFEE0 maps Ａ
    // (U+FF21) to A (U+0041). Working per UTF-16 unit is enough because every code point mapped
    // here is a single unit.
    if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) {
      c = QChar(char16_t(c.unicode() - 0xFEE0));
    } else if (c.unicode() == 0x3000) {
      c = u' ';
    }
  }
  return text(value);
}

FormulaValue rmb(FormulaCall& call) {
  const host::Result<QString> words =
      rmbAmountInWords(formulaToNumber(call.argument(0), u"金额"_s));
  // A failed conversion raises its own message as a formula error.
  if (!words) throw FormulaError(words.error());
  return text(words.value());
}

FormulaValue cnnum(FormulaCall& call) {
  const host::Result<QString> words = chineseNumber(formulaToNumber(call.argument(0)));
  // Same error handling as RMB, with chineseNumber doing the conversion.
  if (!words) throw FormulaError(words.error());
  return text(words.value());
}

}  // namespace

void registerTextFunctions(FormulaFunctionTable& table) {
  const FormulaGroupRegistrar add(table, u"文本"_s);
  constexpr int kMany = kFormulaUnlimitedArguments;
  add(u"LEFT"_s, {}, u"LEFT(文本, 位数)"_s, 1, 2, u"取左边几个字符。"_s, u"LEFT(\"ABC123\", 3)"_s,
      u"ABC"_s, left);
  add(u"RIGHT"_s, {}, u"RIGHT(文本, 位数)"_s, 1, 2, u"取右边几个字符。"_s,
      u"RIGHT(\"ABC123\", 3)"_s, u"123"_s, right);
  add(u"MID"_s, {}, u"MID(文本, 起点, 长度)"_s, 2, 3, u"从第几个字符开始取几个（起点从 1 数）。"_s,
      u"MID(\"20261025A1\", 5, 4)"_s, u"1025"_s, mid);
  add(u"LEN"_s, {}, u"LEN(文本)"_s, 1, 1, u"字符数。"_s, {}, {}, len);
  add(u"UPPER"_s, {}, u"UPPER(文本)"_s, 1, 1, u"转大写。"_s, {}, {},
      [](FormulaCall& call) { return text(call.argument(0).toText().toUpper()); });
  add(u"LOWER"_s, {}, u"LOWER(文本)"_s, 1, 1, u"转小写。"_s, {}, {},
      [](FormulaCall& call) { return text(call.argument(0).toText().toLower()); });
  add(u"TRIM"_s, {}, u"TRIM(文本)"_s, 1, 1, u"去掉首尾空格。"_s, {}, {},
      [](FormulaCall& call) { return text(call.argument(0).toText().trimmed()); });
  add(u"PAD"_s, {u"LPAD"_s}, u"PAD(文本, 位数, [\"补什么\"], [\"left|right\"])"_s, 2, 4,
      u"补齐到指定位数，默认左补 0。流水号补零：PAD(序号, 5)。"_s, u"PAD(42, 5)"_s, u"00042"_s,
      pad);
  add(u"RPAD"_s, {}, u"RPAD(文本, 位数, [\"补什么\"])"_s, 2, 3, u"右侧补齐。"_s, {}, {}, rpad);
  add(u"REPLACE"_s, {u"SUBSTITUTE"_s}, u"REPLACE(文本, 旧, 新)"_s, 3, 3,
      u"把所有「旧」换成「新」。"_s, u"REPLACE(\"2026-10-25\", \"-\", \"\")"_s, u"20261025"_s,
      replace);
  add(u"FIND"_s, {}, u"FIND(要找的, 文本)"_s, 2, 2, u"位置（从 1 数），找不到为 0。"_s, {}, {},
      find);
  add(u"CONTAINS"_s, {}, u"CONTAINS(文本, 要找的)"_s, 2, 2, u"是否包含。"_s, {}, {}, contains);
  add(u"STARTSWITH"_s, {}, u"STARTSWITH(文本, 开头)"_s, 2, 2, u"是否以某段开头。"_s, {}, {},
      startsWith);
  add(u"ENDSWITH"_s, {}, u"ENDSWITH(文本, 结尾)"_s, 2, 2, u"是否以某段结尾。"_s, {}, {}, endsWith);
  add(u"FIELD"_s, {u"SPLIT"_s}, u"FIELD(文本, 第几段, \"分隔符\")"_s, 3, 3,
      u"按分隔符拆开后取第几段（负数从后数）。"_s, u"FIELD(\"LOT-20261025-A1\", 2, \"-\")"_s,
      u"20261025"_s, field);
  add(u"CONCAT"_s, {u"CONCATENATE"_s}, u"CONCAT(a, b, …)"_s, 0, kMany, u"拼接，等同于 a & b。"_s,
      {}, {}, concat);
  add(u"TEXTJOIN"_s, {}, u"TEXTJOIN(\"分隔符\", a, b, …)"_s, 1, kMany,
      u"用分隔符拼接，空值跳过。"_s, u"TEXTJOIN(\"/\", 品名, \"\", 规格)"_s, {}, textJoin);
  add(u"REPT"_s, {}, u"REPT(文本, 次数)"_s, 2, 2, u"重复若干次。"_s, {}, {}, rept);
  add(u"DIGITS"_s, {}, u"DIGITS(文本)"_s, 1, 1, u"只保留数字。"_s, u"DIGITS(\"SN-690 123\")"_s,
      u"690123"_s, digits);
  add(u"ALNUM"_s, {}, u"ALNUM(文本)"_s, 1, 1, u"只保留字母和数字。"_s, {}, {}, alnum);
  add(u"HALFWIDTH"_s, {}, u"HALFWIDTH(文本)"_s, 1, 1, u"全角字符转半角（条码内容常需要）。"_s,
      u"HALFWIDTH(\"ＡＢＣ１２３\")"_s, u"ABC123"_s, halfWidth);
  add(u"RMB"_s, {u"CNUPPER"_s}, u"RMB(金额)"_s, 1, 1, u"人民币大写。"_s, u"RMB(12345.67)"_s,
      u"壹万贰仟叁佰肆拾伍元陆角柒分"_s, rmb);
  add(u"CNNUM"_s, {}, u"CNNUM(数字)"_s, 1, 1, u"中文数字。"_s, u"CNNUM(1234)"_s,
      u"一千二百三十四"_s, cnnum);
}

}  // namespace kestrel::data
