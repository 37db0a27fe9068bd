// The formatting patterns shared by FORMAT, TEXT, DECIMAL, THOUSANDS and JULIAN: date patterns
// (YYYY, MM, DD, HH:mm:ss, E for the weekday, W for the ISO week …) and spreadsheet-style number
// patterns (0, #, grouping commas, decimals, a trailing %).
#pragma once

#include "data/formula_date.h"

#include <QString>

namespace kestrel::data {

// Date pattern: at each position the first of YYYY, YY, MMMM, MMM, MM, M, DDD, DD, D, HH, H, mm,
// m, ss, s, E…EEEE (the longest run of E up to four), W is replaced; every other character is
// copied. There is no escape, so token letters inside words are replaced too.
QString formatFormulaDate(const FormulaDate& date, const QString& pattern);

// Number pattern: a trailing % multiplies by 100; a comma anywhere turns on grouping; the
// characters after the first point count the decimals; the 0s before it the minimum integer
// digits (none: "0" before decimals is dropped, so "#.00" gives .50). Halves are rounded away from
// zero on the exact binary value after the rounding step (1.005 → 1.00, 2.5 → 3).
// Throws FormulaError when the number overflows or the result would be too long.
QString formatFormulaNumberPattern(double number, const QString& pattern);

// True when a pattern contains 0 or # and none of the date letters Y M D H m s E: FORMAT then
// formats its argument as a number.
bool isFormulaNumberPattern(const QString& pattern);

}  // namespace kestrel::data
