// The formula lexer: splits formula text into numbers, strings, names and operators. It accepts
// what a Chinese input method types (full-width operators, curly quotes), names with spaces in
// square brackets or double braces, and reports problems with the character position.
//
// Tokens keep their exact source span so that tools can rewrite one token (a renamed variable)
// and leave every other character of the formula as written.
#pragma once

#include "data/formula_error.h"

#include <QList>
#include <QString>

namespace kestrel::data {

enum class FormulaTokenKind { Number, String, Identifier, Operator };

// How an identifier was written: 批号, [批 号] or {{批 号}}.
enum class FormulaNameForm { Bare, Bracket, Brace };

struct FormulaToken {
  FormulaTokenKind kind = FormulaTokenKind::Operator;
  // The token exactly as written: text.mid(start, end - start) of the lexed text.
  QString text;
  // Operator: the canonical operator ("(" for "（", "<>" for "!=", "=" for "=="). String: the
  // content without quotes, doubled quotes undone. Identifier: the name (trimmed inside
  // brackets and braces). Number: the digits as written.
  QString value;
  qsizetype start = 0;  // UTF-16 offset of the first code unit in the lexed text
  qsizetype end = 0;    // one past the last code unit
  int position = 1;     // 1-based character position used in messages
  double number = 0;    // Number only
  FormulaNameForm form = FormulaNameForm::Bare;  // Identifier only

  const QString& name() const { return value; }
  bool isOperator(QStringView op) const {
    return kind == FormulaTokenKind::Operator && value == op;
  }
};

// The formula body: the text with blanks trimmed and one leading "=" dropped, and where that body
// starts in the original text. Message positions count within the body.
struct FormulaBody {
  QString text;
  qsizetype offset = 0;
};
FormulaBody formulaBody(const QString& formulaText);

// Tokenizes `text` exactly as given (no trimming, no "=" handling); spans and positions are
// relative to it. Fails with the lexer's message for an unclosed string, bracket or braces, or an
// unrecognised character.
FormulaExpected<QList<FormulaToken>> tokenizeFormula(const QString& text);

// A name that can be written without brackets: a letter or "_" followed by letters, digits and
// "_" (the lexer's bare names). Function names and TRUE/FALSE are checked by the caller
// (see isValidBareFormulaName in formula_language.h).
bool isBareFormulaIdentifier(const QString& name);

}  // namespace kestrel::data
