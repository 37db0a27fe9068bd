// GS1 Application Identifiers and element strings (GS1 General Specs, section 3 for the
// identifiers, 5.4 and 7.8 for element strings and FNC1): the one identifier table of the
// program, completion of GS1 keys with their mod-10 check digit (7.9.1), GTIN-14 from a trade
// item code, and building and reading element strings in the bracketed human form "(01)…(10)…"
// and the raw form where a group separator (FNC1, code 29) ends each element of variable length.
//
// Used by the formula functions (GS1, GTIN14), the display rules' human-readable layout and the
// GS1-128 content normalisation of barcodes.
#pragma once

#include "data/check_digits.h"
#include "host/result.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace kestrel::data {

// The group separator that stands for FNC1 between elements of the raw form.
inline constexpr QChar kGs1GroupSeparator = QChar(0x1d);

struct Gs1ApplicationIdentifier {
  QString ai;                     // as looked up: "01", "3103"
  int fixedLength = 0;            // data characters of a fixed-length identifier; 0 when variable
  int maxLength = 0;              // the most data characters the identifier allows
  QString title;                  // the GS1 data title: "GTIN", "BATCH/LOT", "USE BY OR EXPIRY"
  bool predefinedLength = false;  // first two digits in the GS1 predefined-length table: no
                                  // separator is needed after the element in the raw form
  bool coreTradeSet = false;  // one of 00, 01, 02, 11, 12, 13, 15, 16, 17 (fixed) and 10, 21, 30,
                              // 37 (variable): what GS1-128 content normalisation reads from
                              // run-together text

  bool isFixed() const { return fixedLength > 0; }
};

// The table entry for an identifier (2 to 4 ASCII digits), or nothing when it is not one we know.
std::optional<Gs1ApplicationIdentifier> findGs1ApplicationIdentifier(QStringView ai);

// 2 to 4 ASCII digits: what may stand between the brackets of the human form.
bool isGs1AiSyntax(QStringView ai);

// AIs 00 (SSCC, 18 digits), 01 and 02 (GTIN, 14 digits): keys that end in a mod-10 check digit.
bool isGs1KeyAi(QStringView ai);
// 18 for 00, 14 for 01 and 02, 0 for anything else.
int gs1KeyLength(QStringView ai);
// AIs 11, 12, 13, 15, 16 and 17: dates written YYMMDD.
bool isGs1DateAi(QStringView ai);

// The digits followed by their GS1 mod-10 check digit.
QString withGs1CheckDigit(QStringView digits);

// Completes a key for AI 00, 01 or 02 from ASCII digits, recomputing or appending the check digit:
// AI 01/02: 14 digits keep the first 13; 13 digits with a valid check (a GTIN-13) become "0" +
// the first 12, otherwise the 13 digits are the start of a GTIN-14; 12 digits with a valid check
// (a GTIN-12) become "00" + the first 11, otherwise "0" + the 12; 11 digits get "00" in front; 8
// digits (a GTIN-8) become "000000" + the first 7. AI 00: 18 digits keep the first 17; 17 digits
// get the check appended. Anything else (other lengths, non-digits, other AIs): nothing.
std::optional<QString> completeGs1Key(QStringView ai, QStringView digits);

// GTIN-14 from an EAN-13, UPC-A, EAN-8 or GTIN-14 (only its digits count) and an indicator (the
// last of its digits, 1 when it has none). Other digit counts fail with
// "GTIN14 需要 8、12、13 或 14 位数字，收到 N 位".
host::Result<QString> gtin14FromTradeItem(const QString& code, const QString& indicator);

struct Gs1Element {
  QString ai;
  QString data;

  bool operator==(const Gs1Element&) const = default;
};

// "(" AI ")" data for each element, concatenated: (01)06901234567892(10)A1.
QString gs1BracketedText(const QList<Gs1Element>& elements);

// The raw form for a symbol's data: AI and data run together, with `separator` after every
// element whose identifier has no predefined length, except the last.
QString gs1RawText(const QList<Gs1Element>& elements, QChar separator = kGs1GroupSeparator);

// Reads the bracketed form. The text must contain at least one "(" + 2 to 4 digits + ")"; it is
// split before each such identifier and every trimmed non-empty piece must be "(" AI ")" and
// data (trimmed), so nothing but blanks may stand before the first identifier.
std::optional<QList<Gs1Element>> parseGs1Bracketed(QStringView text);

// Reads the raw form: trimmed; a leading symbology identifier ("]C1", "]e0", "]d2", "]d1",
// "]Q3") removed; "<GS>", "~d029" (any letter case) and the group separator itself split the
// text into segments; in each segment an identifier is recognised at the start by trying 4, then
// 3, then 2 characters against the table: a fixed-length one takes exactly its length (too few
// characters fail), a variable-length one the rest of the segment. An unknown identifier fails.
std::optional<QList<Gs1Element>> parseGs1Raw(QStringView text);

// The bracketed reading, else the raw one; nothing when both fail or nothing was read.
std::optional<QList<Gs1Element>> parseGs1ElementString(QStringView text);

}  // namespace kestrel::data
