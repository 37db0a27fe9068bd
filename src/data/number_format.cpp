// Number display rules for spreadsheet cells.
#include "data/number_format.h"

#include <QStringList>

#include <cmath>
#include <cstdio>

namespace kestrel::data {

namespace {

// Mantissa digits (no trailing zeros) and decimal exponent of a value rounded to 15
// significant digits.
struct Digits {
  // Turns spreadsheet numbers into the text a cell shows. formatNumber trims the code and picks
  // the positive, negative or zero section from formatSections. parseSection strips colours,
  // conditions and padding from that section, and applySection lays the digits into its
  // placeholders. Anything it cannot apply falls back to generalNumberText, which rounds to 15
  // significant digits through significantDigits and fixedText. In a parsed pattern each literal
  // is marked by a \x01 ahead of it, and the placeholder scans step over the character after that
  // mark. dateFromSerial and isDateNumberFormat cover dates separately.
  QString digits;
  // Power of ten of the first digit: 1234.5 has digits "12345" and exponent 3.
  int exponent = 0;
};

Digits significantDigits(double magnitude) {
  char buf[64];
  // %.14e prints one digit before the point and 14 after, so 15 significant digits; 0.1 prints
  // 1.00000000000000e-01, giving digits "1" and exponent -1.
  std::snprintf(buf, sizeof buf, "%.14e", magnitude);
  const QString text = QString::fromLatin1(buf);
  const qsizetype e = text.indexOf(u'e');
  QString digits = text.left(e).remove(u'.');
  while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
  return {digits, text.mid(e + 1).toInt()};
}

// Fixed-point text of digits with the given exponent.
QString fixedText(const Digits& d) {
  // A negative exponent puts zeros after the point: digits "15" with exponent -3 give 0.0015.
  if (d.exponent < 0) return QStringLiteral("0.") + QString(-d.exponent - 1, u'0') + d.digits;
  const qsizetype intLength = d.exponent + 1;
  // A whole number is padded with zeros: digits "69" with exponent 4 give 69000.
  if (d.digits.size() <= intLength) return d.digits + QString(intLength - d.digits.size(), u'0');
  // Otherwise the point goes inside the digits: "12345" with exponent 1 gives 12.345.
  return d.digits.left(intLength) + u'.' + d.digits.mid(intLength);
}

// Removes what a format section shows but does not affect the number: colours and
// conditions in brackets, padding (_x), fills (*x).
struct Section {
  QString pattern;  // digit placeholders and literals, literals marked by a leading \x01
  // When set, applySection multiplies the value by 100 before rounding.
  bool percent = false;
  // Set by E, e, /, @ or any other letter; formatNumber then falls back to General text.
  bool unsupported = false;
};

Section parseSection(const QString& code) {
  Section s;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == u'"') {
      const qsizetype end = code.indexOf(u'"', i + 1);
      // An unclosed quote takes the rest of the code as literal text.
      const QString literal = code.mid(i + 1, end < 0 ? -1 : end - i - 1);
      for (QChar l : literal) s.pattern += QChar(1) + QString(l);
      i = end < 0 ? code.size() : end;
    } else if (c == u'[') {
      const qsizetype end = code.indexOf(u']', i);
      i = end < 0 ? code.size() : end;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // A backslash makes the next character a literal; after _ or * the next character is
      // swallowed and shows nothing.
      if (c == u'\\' && i + 1 < code.size()) s.pattern += QChar(1) + QString(code[i + 1]);
      ++i;
    } else if (c == u'0' || c == u'#' || c == u'?' || c == u'.' || c == u',') {
      s.pattern += c;
    } else if (c == u'%') {
      s.percent = true;
      s.pattern += QChar(1) + QStringLiteral("%");
    } else if (c == u'E' || c == u'e' || c == u'/' || c == u'@') {
      s.unsupported = true;
    } else if (c.isLetter()) {
      s.unsupported = true;  // dates and General are handled elsewhere
    } else {
      // Any other character, such as a space, dash or parenthesis, is kept as a literal.
      s.pattern += QChar(1) + QString(c);
    }
  }
  return s;
}

QString applySection(double value, const Section& s) {
  // Split the pattern at the decimal point into placeholder runs with literals in place.
  qsizetype point = -1;
  // The first unmarked '.' is the decimal point; a quoted or escaped '.' stays literal.
  for (qsizetype i = 0; i < s.pattern.size() && point < 0; ++i) {
    if (s.pattern[i] == QChar(1))
      ++i;
    else if (s.pattern[i] == u'.')
      point = i;
  }
  const QString intPattern = point < 0 ? s.pattern : s.pattern.left(point);
  const QString fracPattern = point < 0 ? QString() : s.pattern.mid(point + 1);
  int decimals = 0;
  for (qsizetype i = 0; i < fracPattern.size(); ++i) {
    if (fracPattern[i] == QChar(1)) {
      ++i;
      continue;
    }
    if (fracPattern[i] == u'0' || fracPattern[i] == u'#' || fracPattern[i] == u'?') ++decimals;
  }
  bool grouping = false;
  int minIntDigits = 0;
  for (qsizetype i = 0; i < intPattern.size(); ++i) {
    if (intPattern[i] == QChar(1)) {
      ++i;
      continue;
    }
    if (intPattern[i] == u',') grouping = true;
    if (intPattern[i] == u'0') ++minIntDigits;
  }
  double scaled = std::fabs(value) * (s.percent ? 100.0 : 1.0);
  // Values from 1e15 up, and non-finite ones, are shown as General text with their original sign.
  if (!std::isfinite(scaled) || scaled >= 1e15) return generalNumberText(value);
  // Rounds to the counted decimals: 1234.5 with "#,##0.00" gives "1234.50" before grouping.
  QString number = QString::number(scaled, 'f', decimals);
  QString intDigits = number.section(u'.', 0, 0);
  QString fracDigits = number.section(u'.', 1, 1);
  // Without required integer digits, as in "#.00", 0.5 shows as ".50".
  if (intDigits == u"0" && minIntDigits == 0) intDigits.clear();
  if (intDigits.size() < minIntDigits)
    intDigits.prepend(QString(minIntDigits - intDigits.size(), u'0'));
  // Trailing optional decimals (#) drop their zeros.
  int required = 0;
  // Only '0' places are required: "0.0#" with 1.50 rounds to "1.50", then drops one zero to show
  // "1.5".
  for (QChar c : fracPattern)
    if (c == u'0') ++required;
  while (fracDigits.size() > required && fracDigits.endsWith(u'0')) fracDigits.chop(1);
  // Literals before, between and after the placeholders keep their places; digits beyond the
  // placeholders go to the leftmost one.
  QStringList pieces;
  QList<bool> isLiteral;
  // Commas are left out of the pieces; they only switch grouping on.
  for (qsizetype i = 0; i < intPattern.size(); ++i) {
    if (intPattern[i] == QChar(1) && i + 1 < intPattern.size()) {
      pieces.append(QString(intPattern[i + 1]));
      isLiteral.append(true);
      ++i;
    } else if (intPattern[i] != u',') {
      pieces.append(QString(intPattern[i]));
      isLiteral.append(false);
    }
  }
  qsizetype firstPlaceholder = -1;
  qsizetype lastPlaceholder = -1;
  for (qsizetype i = 0; i < pieces.size(); ++i)
    if (!isLiteral[i]) {
      if (firstPlaceholder < 0) firstPlaceholder = i;
      lastPlaceholder = i;
    }
  QString out;
  if (grouping) {
    // Thousands separators: the digits form one run where the placeholders are.
    QString grouped = intDigits;
    // Inserts commas every three digits from the right, so 1234567 becomes 1,234,567. The whole
    // run goes at the last placeholder, and the other placeholders print nothing.
    for (qsizetype i = grouped.size() - 3; i > 0; i -= 3) grouped.insert(i, u',');
    for (qsizetype i = 0; i < pieces.size(); ++i) {
      if (isLiteral[i])
        out += pieces[i];
      else if (i == lastPlaceholder)
        out += grouped;
    }
  } else {
    QStringList filled(pieces.size());
    qsizetype next = intDigits.size();
    // Fills from the right, one digit per placeholder, and the leftmost placeholder takes every
    // digit left over: "0-00" with 12345 gives "123-45".
    for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
      if (isLiteral[i]) {
        filled[i] = pieces[i];
      } else if (i == firstPlaceholder) {
        filled[i] = intDigits.left(next);
        next = 0;
      } else if (next > 0) {
        filled[i] = intDigits.mid(--next, 1);
      }
    }
    out = filled.join(QString());
  }
  // A section with no integer placeholder, such as ".00", still prints the integer digits after
  // its literals: 3.5 gives "3.50".
  if (firstPlaceholder < 0) out += intDigits;
  if (decimals > 0 && !fracDigits.isEmpty()) out += u'.' + fracDigits;
  for (qsizetype i = 0; i < fracPattern.size(); ++i)
    if (fracPattern[i] == QChar(1) && i + 1 < fracPattern.size()) out += fracPattern[++i];
  return out;
}

// Splits at semicolons outside quotes and brackets.
QStringList formatSections(const QString& code) {
  QStringList sections;
  QString current;
  QChar closing;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    // Inside quotes or brackets every character, ';' included, is copied into the current section.
    if (!closing.isNull()) {
      if (c == closing) closing = QChar();
    } else if (c == u'"') {
      closing = u'"';
    } else if (c == u'[') {
      closing = u']';
    } else if (c == u'\\') {
      current += c;
      if (i + 1 < code.size()) current += code[++i];
      continue;
    } else if (c == u';') {
      sections.append(current);
      current.clear();
      continue;
    }
    current += c;
  }
  sections.append(current);
  return sections;
}

}  // namespace

QString generalNumberText(double value) {
  // Infinity and NaN show as #NUM!.
  if (!std::isfinite(value)) return QStringLiteral("#NUM!");
  if (value == 0) return QStringLiteral("0");
  const Digits d = significantDigits(std::fabs(value));
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  const bool whole = d.exponent >= 0 && d.digits.size() <= d.exponent + 1;
  // The fixed form covers whole numbers below 1e21 and values whose first digit lies between 1e-9
  // and 1e14; 1.5e-12 has exponent -12 and takes the exponent form.
  if ((whole && d.exponent < 21) || (d.exponent >= -9 && d.exponent < 15))
    return sign + fixedText(d);
  QString mantissa = d.digits.left(1);
  if (d.digits.size() > 1) mantissa += u'.' + d.digits.mid(1);
  // The exponent is signed and at least two digits long: 1.5e-12 gives 1.5E-12 and 1e100 gives
  // 1E+100.
  const QString exp = QString(QChar(d.exponent < 0 ? u'-' : u'+')) +
                      QStringLiteral("%1").arg(std::abs(d.exponent), 2, 10, QLatin1Char('0'));
  return sign + mantissa + u'E' + exp;
}

std::optional<QString> builtInNumberFormat(int id) {
  // Ids not listed, the date ids among them, give nothing; id 0 yields General, which formatNumber
  // handles before parsing.
  switch (id) {
    case 0:
      return QStringLiteral("General");
    case 1:
      return QStringLiteral("0");
    case 2:
      return QStringLiteral("0.00");
    case 3:
      return QStringLiteral("#,##0");
    case 4:
      return QStringLiteral("#,##0.00");
    case 9:
      return QStringLiteral("0%");
    case 10:
      return QStringLiteral("0.00%");
    case 37:
      return QStringLiteral("#,##0 ;(#,##0)");
    case 38:
      return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39:
      return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40:
      return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 49:
      return QStringLiteral("@");
    default:
      return std::nullopt;
  }
}

bool isDateNumberFormat(int id, const QString& code) {
  // These ids count as dates by number alone, whatever code comes with them.
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
      (id >= 50 && id <= 58))
    return true;
  QChar closing;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (!closing.isNull()) {
      if (c == closing) closing = QChar();
      // Letters inside quotes or brackets do not count, so [Red] is not read as a date; the
      // character after \, _ or * is skipped too.
      continue;
    }
    if (c == u'"') {
      closing = u'"';
    } else if (c == u'[') {
      closing = u']';
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else {
      const QChar l = c.toLower();
      // One such letter anywhere else marks a date or time code, as in "yyyy-mm-dd" or "hh:mm".
      if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') return true;
    }
  }
  return false;
}

QString formatNumber(double value, const QString& code) {
  const QString trimmed = code.trimmed();
  if (trimmed.isEmpty() || trimmed.compare(u"General", Qt::CaseInsensitive) == 0)
    return generalNumberText(value);
  const QStringList sections = formatSections(trimmed);
  // formatSections returns at least one section even for a code without semicolons, so index 0
  // exists.
  QString chosen = sections[0];
  double shown = value;
  // The negative section receives the absolute value. With no second section, or an empty one, the
  // first section is used, and the minus sign is added at the end.
  if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
    chosen = sections[1];  // the negative section writes its own sign, if any
    shown = -value;
  } else if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
    chosen = sections[2];
  }
  // General inside a section uses the value that section receives, so a negative section of
  // General shows -5 as 5.
  if (chosen.compare(u"General", Qt::CaseInsensitive) == 0) return generalNumberText(shown);
  const Section s = parseSection(chosen);
  bool hasPlaceholder = false;
  for (qsizetype i = 0; i < s.pattern.size(); ++i) {
    if (s.pattern[i] == QChar(1)) {
      ++i;
      continue;
    }
    if (s.pattern[i] == u'0' || s.pattern[i] == u'#' || s.pattern[i] == u'?') hasPlaceholder = true;
  }
  // Unsupported sections fall back using the original signed value, not the one the section
  // receives.
  if (s.unsupported) return generalNumberText(value);
  if (!hasPlaceholder) {
    // A section of literal text alone ("零" for zero) shows that text.
    QString literal;
    // The text section's literals are joined, dropping the \x01 marks.
    for (qsizetype i = 0; i + 1 < s.pattern.size(); ++i)
      if (s.pattern[i] == QChar(1)) literal += s.pattern[++i];
    return literal.isEmpty() ? generalNumberText(value) : literal;
  }
  QString text = applySection(shown, s);
  // A negative reaches here only through the first section; an empty result gets no sign.
  if (shown < 0 && !text.isEmpty()) text.prepend(u'-');
  return text;
}

std::optional<QDate> dateFromSerial(double serial, bool date1904) {
  // Negative and non-finite serials, and any from 2958466 up, give nothing.
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return std::nullopt;
  // The floor drops the time of day: 45000.75 is day 45000.
  const qint64 days = qint64(std::floor(serial));
  if (date1904) return QDate(1904, 1, 1).addDays(days);
  // The 1900 system counts a 29 February 1900 that never was: serial 60. Serials after it
  // are one day too high; day 0 is shown as 1900-01-00, which we read as 1899-12-31.
  if (days == 60) return QDate(1900, 2, 28);
  // Below the phantom day the offset is one less: serial 1 is 1900-01-01.
  if (days < 60) return QDate(1899, 12, 31).addDays(days);
  // Serial 61 is 1899-12-30 plus 61 days, which is 1 March 1900.
  return QDate(1899, 12, 30).addDays(days);
}

}  // namespace kestrel::data
