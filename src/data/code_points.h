// Positions in user text count Unicode code points, so a CJK character or an emoji is one
// position whatever its UTF-16 length. CodePointText indexes a string by code points and slices
// it without re-encoding, so an unpaired surrogate survives as one position of its own.
#pragma once

#include <QList>
#include <QString>

namespace kestrel::data {

class CodePointText {
 public:
  explicit CodePointText(QString text);

  const QString& text() const { return text_; }
  // Number of code points.
  qsizetype size() const { return offsets_.size(); }
  // The code point at a position (0-based); an unpaired surrogate is returned as it is.
  char32_t at(qsizetype position) const;
  // The UTF-16 offset of a position; size() gives the text's length.
  qsizetype offset(qsizetype position) const;
  // `count` code points from `start` (both clamped to the text); a negative count means the rest.
  QString mid(qsizetype start, qsizetype count = -1) const;
  QString left(qsizetype count) const { return mid(0, count); }
  QString right(qsizetype count) const;
  // The code point position of a UTF-16 offset that starts a code point.
  qsizetype positionOfOffset(qsizetype utf16Offset) const;

 private:
  QString text_;
  QList<qsizetype> offsets_;  // UTF-16 offset of each code point
};

// Number of code points of a text.
qsizetype codePointCount(const QString& text);

// Appends one code point to a string.
void appendCodePoint(QString& out, char32_t codePoint);

}  // namespace kestrel::data
