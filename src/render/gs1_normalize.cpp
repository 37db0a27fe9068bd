// GS1-128 normalisation. Run-together input is read strictly first (every key must already be
// right); failing that, leniently, where a key may lack or carry a wrong check digit, which is
// how such strings usually arrive from spreadsheets.
#include "render/gs1_normalize.h"

#include "data/check_digits.h"
#include "data/gs1.h"

#include <QRegularExpression>

#include <optional>

namespace kestrel::render {

namespace {

bool allDigits(QStringView s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

QString withoutSeparators(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s)
    if (!c.isSpace() && c != u'-') out.append(c);
  return out;
}

// The function library's check ignores non-digits; here anything else makes the key wrong.
bool hasCorrectCheckDigit(QStringView digits) {
  return allDigits(digits) && data::hasValidGs1Mod10CheckDigit(digits);
}

// The AIs the normalisation reads from run-together text.
std::optional<data::Gs1ApplicationIdentifier> knownAi(QStringView ai) {
  std::optional<data::Gs1ApplicationIdentifier> found = data::findGs1ApplicationIdentifier(ai);
  if (found && !found->coreTradeSet) return std::nullopt;
  return found;
}

bool startsWithKnownAi(QStringView s) {
  return s.size() >= 2 && knownAi(s.first(2));
}

// Key completion on digits typed with spaces or hyphens; empty when it does not complete.
QString completeKey(const QString& ai, QStringView data) {
  return data::completeGs1Key(ai, withoutSeparators(data.toString())).value_or(QString());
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
    const std::optional<data::Gs1ApplicationIdentifier> known = knownAi(ai);
    if (!known) return std::nullopt;
    if (!known->isFixed()) {
      if (rest.isEmpty()) return std::nullopt;
      return out + u'(' + aiText + u')' + rest.toString();
    }
    const int length = known->fixedLength;
    const int keyLen = data::gs1KeyLength(ai);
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
      const QString key = completeKey(aiText, rest.first(shortLen).toString());
      if (key.isEmpty()) return std::nullopt;
      out += u'(' + aiText + u')' + key;
      pos += shortLen;
      continue;
    }
    if (fullEndsWell) {
      const QString key = completeKey(aiText, rest.first(length).toString());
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
        const QString key = completeKey(ai, value);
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
  if (const QString key = completeKey(QStringLiteral("01"), clean); !key.isEmpty())
    return QStringLiteral("(01)") + key;
  if (const QString key = completeKey(QStringLiteral("00"), clean); !key.isEmpty())
    return QStringLiteral("(00)") + key;
  return s;
}

}  // namespace kestrel::render
