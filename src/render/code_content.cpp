// Per-symbology content rules. EAN-13, EAN-8, UPC-A and ITF-14 carry the GS1 mod-10 check digit
// (GS1 General Specs 7.9); the short form gets it computed, the full form must carry
// the right one. The encoder is always given the short form: zint mistakes eight digits for an
// EAN-13 and rejects a 14-digit ITF-14 outright.
#include "render/code_content.h"

#include "data/check_digits.h"

namespace kestrel::render {

namespace {

bool allDigits(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A GTIN-style number of `shortLength` digits (check digit computed) or one digit longer (check
// digit verified).
PreparedCodeData checkedNumber(const QString& data, qsizetype shortLength,
                               const QString& lengthError) {
  if (!allDigits(data) || (data.size() != shortLength && data.size() != shortLength + 1))
    return {{}, lengthError};
  if (data.size() == shortLength) return {data, {}};
  const QString body = data.left(shortLength);
  if (!data::hasValidGs1Mod10CheckDigit(data)) return {{}, QStringLiteral("校验位不正确")};
  return {body, {}};
}

bool isCode39Character(QChar c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) return true;
  return QStringView(u" -.$/+%").contains(c);
}

}  // namespace

PreparedCodeData prepareCodeData(const QString& kind, const QString& data) {
  if (kind == u"ean13") return checkedNumber(data, 12, QStringLiteral("EAN-13 需 12 或 13 位数字"));
  if (kind == u"ean8") return checkedNumber(data, 7, QStringLiteral("EAN-8 需 7 或 8 位数字"));
  if (kind == u"upca") return checkedNumber(data, 11, QStringLiteral("UPC-A 需 11 或 12 位数字"));
  if (kind == u"itf14") return checkedNumber(data, 13, QStringLiteral("ITF-14 需 13 或 14 位数字"));
  if (kind == u"interleaved2of5") {
    if (!allDigits(data)) return {{}, QStringLiteral("ITF 只能包含数字")};
    // The symbology encodes digit pairs; a leading zero keeps the value and evens the count.
    return {data.size() % 2 ? QStringLiteral("0") + data : data, {}};
  }
  if (kind == u"code39") {
    for (QChar c : data) {
      // Lower case is outside the set; upper-casing silently would print other data.
      if (!isCode39Character(c))
        return {{}, QStringLiteral("Code 39 不支持字符「") + c + QStringLiteral("」")};
    }
    return {data, {}};
  }
  return {data, {}};
}

}  // namespace kestrel::render
