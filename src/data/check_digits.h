// Check characters for the codes printed on labels: GS1 mod 10 (EAN/UPC/ITF-14/SSCC, GS1 General
// Specs 7.9.1), Luhn (ISO/IEC 7812-1 annex B), Code 39 mod 43 (ISO/IEC 16388 annex A),
// mod 11 with weights 2…7 and a plain digit sum. The raw algorithms work on prepared input; the
// named entry points pick the algorithm by a user-typed name, prepare the input the way the
// algorithm wants it and fail with the sentence the user sees.
#pragma once

#include "host/result.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace kestrel::data {

enum class CheckDigitAlgorithm { Mod10, Luhn, Mod43, Mod11, DigitSum };

// The ASCII digits 0–9 of the text, in order; everything else is dropped.
QString asciiDigitsOf(QStringView text);

// GS1 mod 10 over ASCII digits (other characters are ignored): weights 3, 1, 3 … from the
// rightmost digit; check = (10 − sum mod 10) mod 10.
int gs1Mod10CheckDigit(QStringView digits);
// True when the last of the digits is the GS1 mod 10 check of the others (at least two digits).
bool hasValidGs1Mod10CheckDigit(QStringView digits);

// Luhn over ASCII digits: from the right the rightmost digit and every second one are doubled
// (minus 9 above 9); check = (10 − sum mod 10) mod 10.
int luhnCheckDigit(QStringView digits);

// Code 39 mod 43 over the text as given (callers upper-case it). Returns the check character, or
// the first character outside the Code 39 set in `offending`.
std::optional<QChar> code39Mod43CheckCharacter(QStringView text, QChar* offending = nullptr);

// Mod 11 over ASCII digits: weights 2, 3, 4, 5, 6, 7, 2, 3 … from the rightmost digit;
// r = (11 − sum mod 11) mod 11, so 0…10 (10 is written "X").
int mod11CheckValue(QStringView digits);

// Sum of the ASCII digits mod 10.
int digitSumCheckDigit(QStringView digits);

// The algorithm a user-typed name stands for: trimmed, lower-cased and stripped of blanks,
// underscores and hyphens before matching; "" is mod10.
std::optional<CheckDigitAlgorithm> checkDigitAlgorithmByName(const QString& name);

// The name used in messages: "mod10", "luhn", "mod43", "mod11", "求和取余".
QString checkDigitAlgorithmLabel(CheckDigitAlgorithm algorithm);

// The check character of `content` by the algorithm, with the input prepared as that algorithm
// wants it: digits only for mod10, luhn, mod11 and digitsum ("mod10需要数字内容，收到「abc」" when
// there are none), the whole text upper-cased for mod43.
host::Result<QString> checkCharacter(const QString& content, CheckDigitAlgorithm algorithm);

// As above, choosing the algorithm by a user-typed name; an unknown name fails with
// "不支持的校验位算法「name」，可用 …".
host::Result<QString> checkCharacter(const QString& content, const QString& algorithmName);

// True when the trimmed content has at least two characters and its last one equals (in capitals)
// the check character computed over the others; any failure is false.
bool verifyCheckCharacter(const QString& content, const QString& algorithmName);

}  // namespace kestrel::data
