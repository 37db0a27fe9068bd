// Bounds of the formula language. The language itself sets none, but a formula comes from a
// template file or a user's typing, so no text may exhaust memory or the stack:
//  - kMaxFormulaLength: characters of formula text (after trimming and the leading "="). Real
//    label formulas are a line or two; 10 000 characters is far beyond any of them.
//  - kMaxFormulaDepth: nesting of parentheses, function calls, prefix signs and powers. Excel
//    allows 64 nested functions; 100 keeps the parser's and evaluator's recursion (a handful of
//    frames per level) far from any thread's stack limit, including small worker stacks.
//    Operators chained on one level (a & b & c …) do not nest: the tree keeps them flat.
//  - kMaxFormulaTextLength: characters of any text a formula produces (concatenation and the
//    text functions that grow text, such as repeats and padding). One million characters is
//    about 2 MB per value, far more than a label can show.
// Exceeding a bound is an ordinary formula error with one of the messages below.
#pragma once

#include "data/formula_error.h"

#include <QString>

namespace kestrel::data {

inline constexpr qsizetype kMaxFormulaLength = 10000;
inline constexpr int kMaxFormulaDepth = 100;
inline constexpr qsizetype kMaxFormulaTextLength = 1000000;

inline QString formulaTooLongMessage() {
  return QStringLiteral("公式太长，最多 %1 个字符").arg(kMaxFormulaLength);
}
inline QString formulaTooDeepMessage() {
  return QStringLiteral("公式嵌套太深，最多 %1 层").arg(kMaxFormulaDepth);
}
inline QString formulaTextTooLongMessage() {
  return QStringLiteral("结果文本太长，最多 %1 个字符").arg(kMaxFormulaTextLength);
}

// Function implementations that grow text call this before building it, with the length the
// result would have (computed in 64 bits so a huge repeat count cannot overflow first).
inline void ensureFormulaTextLength(qint64 length) {
  if (length > kMaxFormulaTextLength) throw FormulaError(formulaTextTooLongMessage());
}

}  // namespace kestrel::data
