// The GS1 Application Identifier table, key completion and element-string reading and writing.
#include "data/gs1.h"

#include <algorithm>

namespace kestrel::data {

namespace {

// A run of identifiers of the same digit count sharing length and title (most runs are one AI).
struct AiRange {
  // The identifier's digit count; a match needs both this and the numeric range, so "001" (digits
  // 3, number 1) finds no entry.
  int digits;
  int first;
  int last;
  int fixedLength;  // 0: variable length
  int maxLength;
  // May be empty for identifiers that have no GS1 title.
  const char16_t* title;
};

// Data titles and lengths after the GS1 General Specs' AI table. Fixed lengths are the
// data lengths the readers rely on; for variable-length identifiers only the maximum is known.
// 04, 14, 18 and 19 carry no GS1 title; label printers still treat them as six- and sixteen-digit
// fields, so the readers do too.
constexpr AiRange kAiRanges[] = {
    {2, 0, 0, 18, 18, u"SSCC"},
    {2, 1, 1, 14, 14, u"GTIN"},
    {2, 2, 2, 14, 14, u"CONTENT"},
    {2, 3, 3, 14, 14, u"MTO GTIN"},
    {2, 4, 4, 16, 16, u""},
    {2, 10, 10, 0, 20, u"BATCH/LOT"},
    {2, 11, 11, 6, 6, u"PROD DATE"},
    {2, 12, 12, 6, 6, u"DUE DATE"},
    {2, 13, 13, 6, 6, u"PACK DATE"},
    {2, 14, 14, 6, 6, u""},
    {2, 15, 15, 6, 6, u"BEST BEFORE or BEST BY"},
    {2, 16, 16, 6, 6, u"SELL BY"},
    {2, 17, 17, 6, 6, u"USE BY OR EXPIRY"},
    {2, 18, 19, 6, 6, u""},
    {2, 20, 20, 2, 2, u"VARIANT"},
    {2, 21, 21, 0, 20, u"SERIAL"},
    {2, 22, 22, 0, 20, u"CPV"},
    {2, 30, 30, 0, 8, u"VAR. COUNT"},
    {2, 37, 37, 0, 8, u"COUNT"},
    {2, 90, 90, 0, 30, u"INTERNAL"},
    {2, 91, 99, 0, 90, u"INTERNAL"},
    {3, 240, 240, 0, 30, u"ADDITIONAL ID"},
    {3, 241, 241, 0, 30, u"CUST. PART No."},
    {3, 242, 242, 0, 6, u"MTO VARIANT"},
    {3, 243, 243, 0, 20, u"PCN"},
    {3, 250, 250, 0, 30, u"SECONDARY SERIAL"},
    {3, 251, 251, 0, 30, u"REF. TO SOURCE"},
    {3, 253, 253, 0, 30, u"GDTI"},
    {3, 254, 254, 0, 20, u"GLN EXTENSION COMPONENT"},
    {3, 255, 255, 0, 25, u"GCN"},
    {3, 400, 400, 0, 30, u"ORDER NUMBER"},
    {3, 401, 401, 0, 30, u"GINC"},
    {3, 402, 402, 0, 17, u"GSIN"},
    {3, 403, 403, 0, 30, u"ROUTE"},
    {3, 410, 410, 0, 13, u"SHIP TO LOC"},
    {3, 411, 411, 0, 13, u"BILL TO"},
    {3, 412, 412, 0, 13, u"PURCHASE FROM"},
    {3, 413, 413, 0, 13, u"SHIP FOR LOC"},
    {3, 414, 414, 0, 13, u"LOC No."},
    {3, 415, 415, 0, 13, u"PAY TO"},
    {3, 416, 416, 0, 13, u"PROD/SERV LOC"},
    {3, 417, 417, 0, 13, u"PARTY"},
    {3, 420, 420, 0, 20, u"SHIP TO POST"},
    {3, 421, 421, 0, 12, u"SHIP TO POST"},
    {3, 422, 422, 0, 3, u"ORIGIN"},
    {3, 423, 423, 0, 15, u"COUNTRY - INITIAL PROCESS."},
    {3, 424, 424, 0, 3, u"COUNTRY - PROCESS."},
    {3, 425, 425, 0, 15, u"COUNTRY - DISASSEMBLY"},
    {3, 426, 426, 0, 3, u"COUNTRY - FULL PROCESS"},
    {3, 427, 427, 0, 3, u"ORIGIN SUBDIVISION"},
    {3, 710, 714, 0, 20, u"NHRN"},
    {4, 3100, 3169, 6, 6, u"TRADE MEASURE (metric)"},
    {4, 3200, 3295, 6, 6, u"TRADE MEASURE (imperial)"},
    {4, 3300, 3375, 6, 6, u"LOGISTIC MEASURE (metric)"},
    {4, 3400, 3495, 6, 6, u"LOGISTIC MEASURE (imperial)"},
    {4, 3500, 3575, 6, 6, u"AREA OR VOLUME (imperial)"},
    {4, 3600, 3695, 6, 6, u"VOLUME (imperial)"},
    {4, 7001, 7001, 13, 13, u"NSN"},
    {4, 7002, 7002, 0, 30, u"MEAT CUT"},
    {4, 7003, 7003, 10, 10, u"EXPIRY TIME"},
    {4, 7004, 7004, 0, 4, u"ACTIVE POTENCY"},
    {4, 7005, 7005, 0, 12, u"CATCH AREA"},
    {4, 7006, 7006, 6, 6, u"FIRST FREEZE DATE"},
    {4, 7007, 7007, 0, 12, u"HARVEST DATE"},
    {4, 7008, 7008, 0, 3, u"AQUATIC SPECIES"},
    {4, 7009, 7009, 0, 10, u"FISHING GEAR TYPE"},
    {4, 7010, 7010, 0, 2, u"PROD METHOD"},
    {4, 7020, 7020, 0, 20, u"REFURB LOT"},
    {4, 7021, 7021, 0, 20, u"FUNC STAT"},
    {4, 7022, 7022, 0, 20, u"REV STAT"},
    {4, 7023, 7023, 0, 30, u"GIAI - ASSEMBLY"},
    {4, 7040, 7040, 4, 4, u"UIC+EXT"},
    {4, 8001, 8001, 14, 14, u"DIMENSIONS"},
    {4, 8002, 8002, 0, 20, u"CMT No."},
    {4, 8003, 8003, 0, 30, u"GRAI"},
    {4, 8004, 8004, 0, 30, u"GIAI"},
    {4, 8005, 8005, 6, 6, u"PRICE PER UNIT"},
    {4, 8006, 8006, 18, 18, u"ITIP"},
    {4, 8007, 8007, 0, 34, u"IBAN"},
    {4, 8008, 8008, 0, 12, u"PROD TIME"},
    {4, 8009, 8009, 0, 50, u"OPTSEN"},
    {4, 8010, 8010, 0, 30, u"CPID"},
    {4, 8011, 8011, 0, 12, u"CPID SERIAL"},
    {4, 8012, 8012, 0, 20, u"VERSION"},
    {4, 8013, 8013, 0, 25, u"GMN"},
    {4, 8017, 8017, 18, 18, u"GSRN - PROVIDER"},
    {4, 8018, 8018, 18, 18, u"GSRN - RECIPIENT"},
    {4, 8019, 8019, 0, 10, u"SRIN"},
    {4, 8020, 8020, 0, 25, u"REF No."},
    {4, 8026, 8026, 18, 18, u"ITIP CONTENT"},
    {4, 8110, 8110, 0, 70, u"COUPON"},
    {4, 8111, 8111, 4, 4, u"POINTS"},
    {4, 8112, 8112, 0, 70, u"COUPON"},
    {4, 8200, 8200, 0, 70, u"PRODUCT URL"},
};

// Element strings starting with these two digits have a predefined length, so no separator
// follows them in a symbol (GS1 General Specs, figure 5.10.1-2).
constexpr int kPredefinedPrefixes[] = {0,  1,  2,  3,  4,  11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 31, 32, 33, 34, 35, 36, 41};

// Compared by number and applied only to two-digit identifiers, as findGs1ApplicationIdentifier
// checks.
constexpr int kCoreTradeSet[] = {0, 1, 2, 10, 11, 12, 13, 15, 16, 17, 21, 30, 37};

bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}

// An empty view counts as all digits, so callers check length or emptiness first.
bool allAsciiDigits(QStringView text) {
  return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// The symbology identifiers a scanner may put in front of GS1 data (ISO/IEC 15424).
constexpr QStringView kSymbologyIdentifiers[] = {u"]C1", u"]e0", u"]d2", u"]d1", u"]Q3"};

}  // namespace

std::optional<Gs1ApplicationIdentifier> findGs1ApplicationIdentifier(QStringView ai) {
  // The syntax check runs first, so ai.toInt() only ever sees 2 to 4 ASCII digits.
  if (!isGs1AiSyntax(ai)) return std::nullopt;
  const int digits = int(ai.size());
  const int number = ai.toInt();
  // A linear scan; the first range with the same digit count that contains the number gives the
  // entry.
  for (const AiRange& range : kAiRanges) {
    if (range.digits != digits || number < range.first || number > range.last) continue;
    // The predefined-length flag follows the first two digits, not the full identifier: "3103"
    // (prefix 31) needs no separator, while "8005" (prefix 80) does even though its length is
    // fixed.
    const int prefix = ai.left(2).toInt();
    Gs1ApplicationIdentifier found;
    found.ai = ai.toString();
    found.fixedLength = range.fixedLength;
    found.maxLength = range.maxLength;
    found.title = QString::fromUtf16(range.title);
    found.predefinedLength =
        std::find(std::begin(kPredefinedPrefixes), std::end(kPredefinedPrefixes), prefix) !=
        std::end(kPredefinedPrefixes);
    found.coreTradeSet =
        digits == 2 && std::find(std::begin(kCoreTradeSet), std::end(kCoreTradeSet), number) !=
                           std::end(kCoreTradeSet);
    return found;
  }
  return std::nullopt;
}

bool isGs1AiSyntax(QStringView ai) {
  return ai.size() >= 2 && ai.size() <= 4 && allAsciiDigits(ai);
}

bool isGs1KeyAi(QStringView ai) {
  return gs1KeyLength(ai) > 0;
}

int gs1KeyLength(QStringView ai) {
  if (ai == u"00") return 18;
  if (ai == u"01" || ai == u"02") return 14;
  return 0;
}

bool isGs1DateAi(QStringView ai) {
  return ai == u"11" || ai == u"12" || ai == u"13" || ai == u"15" || ai == u"16" || ai == u"17";
}

QString withGs1CheckDigit(QStringView digits) {
  return digits.toString() + QString::number(gs1Mod10CheckDigit(digits));
}

std::optional<QString> completeGs1Key(QStringView ai, QStringView digits) {
  // Non-digit or empty input never reaches the check-digit computation.
  if (digits.isEmpty() || !allAsciiDigits(digits)) return std::nullopt;
  const int length = gs1KeyLength(ai);
  const qsizetype n = digits.size();
  // For an SSCC, 18 digits have their last digit replaced by a freshly computed check, and 17
  // digits have one appended.
  if (length == 18) {
    if (n == 18) return withGs1CheckDigit(digits.left(17));
    if (n == 17) return withGs1CheckDigit(digits);
    return std::nullopt;
  }
  // Any AI other than 00, 01 or 02 has key length 0 and ends here.
  if (length != 14) return std::nullopt;
  switch (n) {
    case 14:
      return withGs1CheckDigit(digits.left(13));
    case 13:
      // A valid check makes the 13 digits a GTIN-13; only when the check does not match are they
      // taken as the first 13 digits of a GTIN-14.
      if (hasValidGs1Mod10CheckDigit(digits)) {
        return withGs1CheckDigit(QStringLiteral("0") + digits.left(12).toString());
      }
      return withGs1CheckDigit(digits);
    case 12:
      if (hasValidGs1Mod10CheckDigit(digits)) {
        return withGs1CheckDigit(QStringLiteral("00") + digits.left(11).toString());
      }
      return withGs1CheckDigit(QStringLiteral("0") + digits.toString());
    case 11:
      return withGs1CheckDigit(QStringLiteral("00") + digits.toString());
    case 8:
      // A GTIN-8 drops its own check and is padded to 13 data digits before the new check is
      // added.
      return withGs1CheckDigit(QStringLiteral("000000") + digits.left(7).toString());
    default:
      return std::nullopt;
  }
}

host::Result<QString> gtin14FromTradeItem(const QString& code, const QString& indicator) {
  const QString digits = asciiDigitsOf(code);
  const QString indicatorDigits = asciiDigitsOf(indicator);
  // Only the last indicator digit is used: indicator "12" gives lead "2", and an indicator with no
  // digits gives "1".
  const QString lead = indicatorDigits.isEmpty() ? QStringLiteral("1") : indicatorDigits.right(1);
  QString body;
  switch (digits.size()) {
    case 14:
      // A 14-digit code keeps its own first digit, and the indicator is ignored.
      body = digits.left(13);
      break;
    case 13:
      // The old check digit is dropped each time and the body is always 13 digits before
      // withGs1CheckDigit adds the fourteenth.
      body = lead + digits.left(12);
      break;
    case 12:
      body = lead + u'0' + digits.left(11);
      break;
    case 8:
      body = lead + QStringLiteral("00000") + digits.left(7);
      break;
    default:
      return host::fail(QStringLiteral("GTIN14 需要 8、12、13 或 14 位数字，收到 ") +
                        QString::number(digits.size()) + QStringLiteral(" 位"));
  }
  return withGs1CheckDigit(body);
}

QString gs1BracketedText(const QList<Gs1Element>& elements) {
  QString text;
  for (const Gs1Element& element : elements) {
    // The data is written as it is, without any escaping of brackets.
    text += u'(' + element.ai + u')' + element.data;
  }
  return text;
}

QString gs1RawText(const QList<Gs1Element>& elements, QChar separator) {
  QString text;
  for (qsizetype i = 0; i < elements.size(); ++i) {
    text += elements[i].ai + elements[i].data;
    if (i + 1 == elements.size()) break;
    // Identifiers missing from the table are also followed by a separator. For example, 01, 10 and
    // 21 elements give "01…10A1" + GS + "21X": no separator after 01, whose prefix is predefined,
    // and none after the last element.
    const std::optional<Gs1ApplicationIdentifier> ai = findGs1ApplicationIdentifier(elements[i].ai);
    if (!ai || !ai->predefinedLength) text += separator;
  }
  return text;
}

std::optional<QList<Gs1Element>> parseGs1Bracketed(QStringView text) {
  // Start of every "(" + 2 to 4 digits + ")" and the length of that identifier.
  QList<std::pair<qsizetype, qsizetype>> identifiers;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'(') continue;
    qsizetype j = i + 1;
    while (j < text.size() && j - i - 1 < 5 && isAsciiDigit(text[j])) ++j;
    const qsizetype digits = j - i - 1;
    if (digits >= 2 && digits <= 4 && j < text.size() && text[j] == u')') {
      // Identifiers are checked for syntax only, so "(99)" or "(0000)" are accepted here without a
      // table lookup.
      identifiers.append({i, digits});
    }
  }
  if (identifiers.isEmpty()) return std::nullopt;
  // Text before the first identifier must be blank: "x(01)…" fails, and the raw reading is tried
  // instead.
  if (!text.left(identifiers.front().first).trimmed().isEmpty()) return std::nullopt;

  QList<Gs1Element> elements;
  for (qsizetype k = 0; k < identifiers.size(); ++k) {
    const auto [start, digits] = identifiers[k];
    // The data runs to the start of the next identifier, so brackets that do not form one stay in
    // it: "(10)A(B)" gives data "A(B)".
    const qsizetype end = k + 1 < identifiers.size() ? identifiers[k + 1].first : text.size();
    const qsizetype dataStart = start + digits + 2;
    elements.append({text.mid(start + 1, digits).toString(),
                     text.mid(dataStart, end - dataStart).trimmed().toString()});
  }
  return elements;
}

std::optional<QList<Gs1Element>> parseGs1Raw(QStringView input) {
  // Trimming comes first, so leading spaces before a symbology identifier do not stop it being
  // removed.
  QString text = input.trimmed().toString();
  for (QStringView identifier : kSymbologyIdentifiers) {
    // At most one symbology identifier is removed.
    if (text.startsWith(identifier)) {
      text.remove(0, identifier.size());
      break;
    }
  }
  text.replace(QStringLiteral("<GS>"), QString(kGs1GroupSeparator), Qt::CaseInsensitive);
  text.replace(QStringLiteral("~d029"), QString(kGs1GroupSeparator), Qt::CaseInsensitive);

  QList<Gs1Element> elements;
  // Empty segments, from doubled or trailing separators, are skipped by the while loop.
  for (QStringView segment : QStringView(text).split(kGs1GroupSeparator)) {
    while (!segment.isEmpty()) {
      std::optional<Gs1ApplicationIdentifier> ai;
      // The longest identifier is tried first: "2112345" finds no 4- or 3-digit entry, so it reads
      // AI 21 with data "12345", while "3103000250" reads AI 3103 with data "000250".
      for (qsizetype digits = 4; digits >= 2 && !ai; --digits) {
        if (segment.size() >= digits) ai = findGs1ApplicationIdentifier(segment.left(digits));
      }
      if (!ai) return std::nullopt;
      segment = segment.mid(ai->ai.size());
      if (ai->isFixed()) {
        // A fixed-length element takes exactly its length, and whatever follows in the segment is
        // read as the next element without a separator.
        if (segment.size() < ai->fixedLength) return std::nullopt;
        elements.append({ai->ai, segment.left(ai->fixedLength).toString()});
        segment = segment.mid(ai->fixedLength);
      } else {
        // A variable-length element takes the rest of the segment, up to the next separator.
        elements.append({ai->ai, segment.toString()});
        segment = {};
      }
    }
  }
  // Input with no elements, such as only separators or an empty string, yields nothing.
  if (elements.isEmpty()) return std::nullopt;
  return elements;
}

std::optional<QList<Gs1Element>> parseGs1ElementString(QStringView text) {
  // Any text with a well-formed bracketed identifier and nothing but blanks before it is read as
  // the bracketed form.
  if (auto elements = parseGs1Bracketed(text)) return elements;
  return parseGs1Raw(text);
}

}  // namespace kestrel::data
