// GS1-128 normalisation. Run-together input is read strictly first (every key must already be
// right); failing that, leniently, where a key may lack or carry a wrong check digit, which is
// how such strings usually arrive from spreadsheets.
#include "render/gs1_normalize.h"

#include "render/gs1_interim.h"

#include <QRegularExpression>

#include <optional>

namespace kestrel::render {

namespace {

using interim::gs1CheckDigit;
using interim::gs1FixedLength;
using interim::gs1IsVariable;

bool allDigits(QStringView s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

bool hasCorrectCheckDigit(QStringView digits) {
  return digits.size() >= 2 && allDigits(digits) &&
         digits.back() == gs1CheckDigit(digits.first(digits.size() - 1));
}

QString withCheckDigit(const QString& body) {
  return body + gs1CheckDigit(body);
}

QString withoutSeparators(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s)
    if (!c.isSpace() && c != u'-') out.append(c);
  return out;
}

bool isKnownAi(QStringView ai) {
  return gs1FixedLength(ai) > 0 || gs1IsVariable(ai);
}

bool startsWithKnownAi(QStringView s) {
  return s.size() >= 2 && isKnownAi(s.first(2));
}

int keyLength(QStringView ai) {
  if (ai == u"00") return 18;
  if (ai == u"01" || ai == u"02") return 14;
  return 0;
}

// Reads the run-together element string; nullopt when it does not parse.
std::optional<QString> parseRunTogether(QStringView s, bool lenient) {
  if (!startsWithKnownAi(s)) return std::nullopt;
  QString out;
  qsizetype pos = 0;
  while (pos < s.size()) {
    if (pos + 2 > s.size()) return std::nullopt;
    const QStringView ai = s.sliced(pos, 2);
    const QString aiText = ai.toString();
    pos += 2;
    const QStringView rest = s.sliced(pos);
    if (gs1IsVariable(ai)) {
      if (rest.isEmpty()) return std::nullopt;
      return out + u'(' + aiText + u')' + rest.toString();
    }
    const int length = gs1FixedLength(ai);
    if (!length) return std::nullopt;
    const int keyLen = keyLength(ai);
    const bool fullFits = rest.size() >= length && allDigits(rest.first(length));
    const auto endsWell = [&](qsizetype taken) {
      return taken == rest.size() || startsWithKnownAi(rest.sliced(taken));
    };
    if (!keyLen || !lenient) {
      if (!fullFits) return std::nullopt;
      const QStringView value = rest.first(length);
      if (keyLen && !hasCorrectCheckDigit(value)) return std::nullopt;
      out += u'(' + aiText + u')' + value.toString();
      pos += length;
      continue;
    }
    // Lenient reading of a key: as written, then without its check digit, then with a wrong one.
    const bool fullEndsWell = fullFits && endsWell(length);
    if (fullEndsWell && hasCorrectCheckDigit(rest.first(length))) {
      out += u'(' + aiText + u')' + rest.first(length).toString();
      pos += length;
      continue;
    }
    const qsizetype shortLen = length - 1;
    if (rest.size() >= shortLen && allDigits(rest.first(shortLen)) && endsWell(shortLen) &&
        !fullEndsWell) {
      const QString key = completeGs1Key(aiText, rest.first(shortLen).toString());
      if (key.isEmpty()) return std::nullopt;
      out += u'(' + aiText + u')' + key;
      pos += shortLen;
      continue;
    }
    if (fullEndsWell) {
      const QString key = completeGs1Key(aiText, rest.first(length).toString());
      if (key.isEmpty()) return std::nullopt;
      out += u'(' + aiText + u')' + key;
      pos += length;
      continue;
    }
    return std::nullopt;
  }
  return out;
}

}  // namespace

QString completeGs1Key(const QString& ai, const QString& data) {
  const QString digits = withoutSeparators(data);
  if (digits.isEmpty() || !allDigits(digits)) return {};
  const qsizetype n = digits.size();
  if (ai == u"00") {
    if (n == 18) return withCheckDigit(digits.left(17));
    if (n == 17) return withCheckDigit(digits);
    return {};
  }
  if (ai != u"01" && ai != u"02") return {};
  switch (n) {
    case 14:
      return withCheckDigit(digits.left(13));
    case 13:  // a GTIN-13, or a GTIN-14 without its check digit
      if (hasCorrectCheckDigit(digits))
        return withCheckDigit(QStringLiteral("0") + digits.left(12));
      return withCheckDigit(digits);
    case 12:  // a GTIN-12, or eleven digits and a check digit still to come
      if (hasCorrectCheckDigit(digits))
        return withCheckDigit(QStringLiteral("00") + digits.left(11));
      return withCheckDigit(QStringLiteral("0") + digits);
    case 11:
      return withCheckDigit(QStringLiteral("00") + digits);
    case 8:  // a GTIN-8
      return withCheckDigit(QStringLiteral("000000") + digits.left(7));
    default:
      return {};
  }
}

QString normalizeGs1(const QString& content) {
  const QString s = content.trimmed();
  if (s.isEmpty() || s.contains(u"{{")) return content;

  if (s.contains(u'(')) {
    static const QRegularExpression group(QStringLiteral("\\((\\d{2,4})\\)([^()]*)"));
    QString out;
    qsizetype last = 0;
    for (auto it = group.globalMatch(s); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      out += s.mid(last, m.capturedStart() - last);
      const QString ai = m.captured(1);
      QString value = m.captured(2);
      if (ai == u"00" || ai == u"01" || ai == u"02") {
        const QString key = completeGs1Key(ai, value);
        if (!key.isEmpty()) value = key;
      }
      out += u'(' + ai + u')' + value;
      last = m.capturedEnd();
    }
    return out + s.mid(last);
  }

  const QString clean = withoutSeparators(s);
  for (QChar c : clean) {
    const bool asciiAlnum =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if (!asciiAlnum) return s;
  }
  if (std::optional<QString> strict = parseRunTogether(clean, false)) return *strict;
  if (std::optional<QString> lenient = parseRunTogether(clean, true)) return *lenient;
  if (const QString key = completeGs1Key(QStringLiteral("01"), clean); !key.isEmpty())
    return QStringLiteral("(01)") + key;
  if (const QString key = completeGs1Key(QStringLiteral("00"), clean); !key.isEmpty())
    return QStringLiteral("(00)") + key;
  return s;
}

}  // namespace kestrel::render
