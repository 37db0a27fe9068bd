// The formula lexer.
#include "data/formula_lexer.h"

#include <QStringView>

namespace kestrel::data {

namespace {

bool isAsciiDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Works on a whole code point, so letters outside the Basic Multilingual Plane also start and
// continue names.
bool isNameStart(char32_t c) {
  return c == U'_' || QChar::isLetter(c);
}
bool isNamePart(char32_t c) {
  return c == U'_' || QChar::isLetter(c) || QChar::isDigit(c);
}

// Full-width and typographic forms a Chinese input method produces, read as ASCII operators.
// Mapped one character at a time, so ＜＝ stays two operators.
QChar singleOperator(char32_t c) {
  // A null QChar means "not an operator"; readOperator turns that into the unrecognised-character
  // error. A lone "!" is therefore rejected; only "!=" is accepted, as a pair.
  switch (c) {
    case U'（':
      return u'(';
    case U'）':
      return u')';
    case U'，':
      return u',';
    case U'＆':
      return u'&';
    case U'＋':
      return u'+';
    case U'－':
      return u'-';
    case U'×':
      return u'*';
    case U'÷':
      return u'/';
    case U'＊':
      return u'*';
    case U'／':
      return u'/';
    case U'＝':
      return u'=';
    case U'＜':
      return u'<';
    case U'＞':
      return u'>';
    case U'(':
    case U')':
    case U'+':
    case U'-':
    case U'*':
    case U'/':
    case U'^':
    case U'%':
    case U'&':
    case U'=':
    case U'<':
    case U'>':
    case U',':
      return QChar(char16_t(c));
    default:
      return QChar();
  }
}

// One pass over a borrowed string: text_ is a reference, so the lexed text must outlive the Lexer.
// run moves tokens_ out, so it is called once per instance.
class Lexer {
 public:
  explicit Lexer(const QString& text) : text_(text) {}

  // The branch order matters. A "." followed by a digit counts as a number, so ".5" reads as 0.5.
  // A single "{" without a second one reaches readOperator and fails. Skipped blanks still advance
  // position_, so later message positions count them.
  QList<FormulaToken> run() {
    while (index_ < text_.size()) {
      const char32_t c = current();
      if (QChar::isSpace(c)) {
        advance();
      } else if (c == U'"' || c == U'\'' || c == U'“' || c == U'‘') {
        readString(c);
      } else if (isAsciiDigit(c) || (c == U'.' && isAsciiDigit(peekAfter()))) {
        readNumber();
      } else if (c == U'[') {
        readEnclosed(u"]", FormulaNameForm::Bracket, QStringLiteral("方括号没有闭合"));
      } else if (c == U'{' && QStringView(text_).mid(index_).startsWith(u"{{")) {
        readEnclosed(u"}}", FormulaNameForm::Brace, QStringLiteral("{{ 没有对应的 }}"));
      } else if (isNameStart(c)) {
        readName();
      } else {
        readOperator(c);
      }
    }
    return std::move(tokens_);
  }

 private:
  // Returns 0 past the end, so look-ahead near the end never matches a digit or quote. A valid
  // surrogate pair is combined into one code point; a lone surrogate comes back as its own unit.
  char32_t codePointAt(qsizetype i) const {
    if (i >= text_.size()) return 0;
    const QChar c = text_[i];
    if (c.isHighSurrogate() && i + 1 < text_.size() && text_[i + 1].isLowSurrogate()) {
      return QChar::surrogateToUcs4(c, text_[i + 1]);
    }
    return c.unicode();
  }
  char32_t current() const { return codePointAt(index_); }
  // index_ moves in UTF-16 units (2 for a supplementary character) while position_ moves by one
  // character. In "𠀀+1" the "+" token has start 2 but position 2 as well, since position starts at
  // 1.
  qsizetype width(qsizetype i) const { return codePointAt(i) > 0xffff ? 2 : 1; }
  char32_t peekAfter() const { return codePointAt(index_ + width(index_)); }
  void advance() {
    index_ += width(index_);
    ++position_;
  }

  FormulaToken startToken(FormulaTokenKind kind) const {
    FormulaToken token;
    token.kind = kind;
    token.start = index_;
    token.position = position_;
    return token;
  }
  // Takes text from the source span, so a token's text keeps quotes, brackets and full-width forms
  // exactly as typed.
  void finish(FormulaToken& token) {
    token.end = index_;
    token.text = text_.mid(token.start, token.end - token.start);
    tokens_.append(std::move(token));
  }

  // A curly opening quote only closes on its matching curly closing quote. Only straight quotes
  // undo doubling: 'it''s' gives it's. Running out of text reports the position of the opening
  // quote.
  void readString(char32_t open) {
    FormulaToken token = startToken(FormulaTokenKind::String);
    const char32_t close = open == U'“' ? U'”' : open == U'‘' ? U'’' : open;
    const bool straight = open == U'"' || open == U'\'';
    advance();
    QString content;
    while (true) {
      if (index_ >= text_.size()) {
        throw FormulaError(
            QStringLiteral("第 %1 个字符开始的字符串没有结束引号").arg(token.position));
      }
      const char32_t c = current();
      if (c == close) {
        if (straight && peekAfter() == close) {
          content.append(QChar(char16_t(c)));
          advance();
          advance();
          continue;
        }
        advance();
        break;
      }
      // Appends the full code-point width so surrogate pairs stay intact in the content.
      content.append(QStringView(text_).mid(index_, width(index_)));
      advance();
    }
    token.value = std::move(content);
    finish(token);
  }

  void skipDigits() {
    while (isAsciiDigit(current())) advance();
  }

  // In "1.5e3" the whole span is one number, 1500. In "2ex" the number is "2" and "ex" becomes a
  // name. In "1." the "." is not followed by a digit, so it is left for the next token.
  void readNumber() {
    FormulaToken token = startToken(FormulaTokenKind::Number);
    skipDigits();
    if (current() == U'.' && isAsciiDigit(peekAfter())) {
      advance();
      skipDigits();
    }
    if (current() == U'e' || current() == U'E') {
      // An exponent only when digits follow; otherwise "e" starts the next token.
      qsizetype look = index_ + 1;
      // The offsets step by one because "e" and the sign are single UTF-16 units.
      if (codePointAt(look) == U'+' || codePointAt(look) == U'-') ++look;
      if (isAsciiDigit(codePointAt(look))) {
        while (index_ < look) advance();
        skipDigits();
      }
    }
    token.end = index_;
    token.value = text_.mid(token.start, token.end - token.start);
    token.number = token.value.toDouble();  // C locale; overflow gives infinity
    finish(token);
  }

  // There is no nesting or escaping: the first closing sequence ends the name, which is why a name
  // holding "]" needs double braces. "[ 批 号 ]" gives 批 号, and "[]" gives an empty name.
  void readEnclosed(QStringView close, FormulaNameForm form, const QString& unclosedMessage) {
    FormulaToken token = startToken(FormulaTokenKind::Identifier);
    token.form = form;
    const qsizetype open = form == FormulaNameForm::Brace ? 2 : 1;
    const qsizetype closeAt = text_.indexOf(close, index_ + open);
    if (closeAt < 0) throw FormulaError(unclosedMessage);
    token.value = text_.mid(index_ + open, closeAt - index_ - open).trimmed();
    while (index_ < closeAt + close.size()) advance();
    finish(token);
  }

  void readName() {
    FormulaToken token = startToken(FormulaTokenKind::Identifier);
    advance();
    while (index_ < text_.size() && isNamePart(current())) advance();
    token.value = text_.mid(token.start, index_ - token.start);
    finish(token);
  }

  // The two-character forms are tried first so "<=" is not read as "<" then "=". "!=" is stored as
  // "<>" and "==" as "=". Full-width pairs are matched per character, so ＜＝ becomes "<" and "=".
  void readOperator(char32_t c) {
    FormulaToken token = startToken(FormulaTokenKind::Operator);
    static const QStringView kPairs[][2] = {
        {u"<=", u"<="}, {u">=", u">="}, {u"<>", u"<>"}, {u"!=", u"<>"}, {u"==", u"="}};
    for (const auto& pair : kPairs) {
      if (QStringView(text_).mid(index_).startsWith(pair[0])) {
        advance();
        advance();
        token.value = pair[1].toString();
        finish(token);
        return;
      }
    }
    const QChar op = singleOperator(c);
    if (op.isNull()) {
      const QString character = QStringView(text_).mid(index_, width(index_)).toString();
      throw FormulaError(
          QStringLiteral("第 %1 个字符「%2」无法识别").arg(QString::number(position_), character));
    }
    advance();
    token.value = QString(op);
    finish(token);
  }

  const QString& text_;
  qsizetype index_ = 0;
  int position_ = 1;
  QList<FormulaToken> tokens_;
};

}  // namespace

// "  =A+1 " gives text "A+1" with offset 3, the offset letting callers map token spans back into
// the original text. Only one "=" is dropped: "==1" leaves "=1".
FormulaBody formulaBody(const QString& formulaText) {
  qsizetype start = 0;
  qsizetype end = formulaText.size();
  while (start < end && formulaText[start].isSpace()) ++start;
  while (end > start && formulaText[end - 1].isSpace()) --end;
  if (start < end && formulaText[start] == u'=') ++start;
  return {formulaText.mid(start, end - start), start};
}

// A thrown FormulaError becomes the error side of the result; no partial token list is returned.
FormulaExpected<QList<FormulaToken>> tokenizeFormula(const QString& text) {
  try {
    return Lexer(text).run();
  } catch (const FormulaError& error) {
    return error;
  }
}

// Uses the same per-code-point rules as readName. TRUE, FALSE and function names still pass here.
bool isBareFormulaIdentifier(const QString& name) {
  if (name.isEmpty()) return false;
  bool first = true;
  for (const char32_t c : name.toUcs4()) {
    if (first ? !isNameStart(c) : !isNamePart(c)) return false;
    first = false;
  }
  return true;
}

}  // namespace kestrel::data
