// Code point indexing of strings.
#include "data/code_points.h"

#include <algorithm>

namespace kestrel::data {

// One entry is stored per code point. A valid surrogate pair takes a single entry at its high
// half, and an unpaired surrogate gets its own. The offsets therefore rise strictly, which
// positionOfOffset's binary search relies on.
CodePointText::CodePointText(QString text) : text_(std::move(text)) {
  offsets_.reserve(text_.size());
  for (qsizetype i = 0; i < text_.size(); ++i) {
    offsets_.append(i);
    if (text_[i].isHighSurrogate() && i + 1 < text_.size() && text_[i + 1].isLowSurrogate()) ++i;
  }
}

char32_t CodePointText::at(qsizetype position) const {
  // The position must lie in [0, size()); it is not checked here.
  const qsizetype i = offsets_[position];
  const QChar c = text_[i];
  if (c.isHighSurrogate() && i + 1 < text_.size() && text_[i + 1].isLowSurrogate()) {
    return QChar::surrogateToUcs4(c, text_[i + 1]);
  }
  return c.unicode();
}

qsizetype CodePointText::offset(qsizetype position) const {
  // Positions at or past the end give the text's length and negative ones give 0. This lets mid
  // convert an end position of size() without a special case.
  return position >= size() ? text_.size() : offsets_[std::max<qsizetype>(position, 0)];
}

QString CodePointText::mid(qsizetype start, qsizetype count) const {
  start = std::clamp<qsizetype>(start, 0, size());
  // Example: "a😀b" has offsets [0, 1, 3]. mid(1, 1) gives end 2, so it takes UTF-16 offsets 1 up
  // to 3, the whole emoji.
  const qsizetype end = count < 0 ? size() : start + std::min(count, size() - start);
  return text_.mid(offset(start), offset(end) - offset(start));
}

QString CodePointText::right(qsizetype count) const {
  if (count <= 0) return {};
  return mid(std::max<qsizetype>(size() - count, 0));
}

qsizetype CodePointText::positionOfOffset(qsizetype utf16Offset) const {
  // For an offset inside a surrogate pair, the lower bound is the next code point's position.
  return std::lower_bound(offsets_.begin(), offsets_.end(), utf16Offset) - offsets_.begin();
}

qsizetype codePointCount(const QString& text) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < text.size(); ++i, ++count) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return count;
}

void appendCodePoint(QString& out, char32_t codePoint) {
  if (QChar::requiresSurrogates(codePoint)) {
    out.append(QChar(QChar::highSurrogate(codePoint)));
    out.append(QChar(QChar::lowSurrogate(codePoint)));
  } else {
    out.append(QChar(char16_t(codePoint)));
  }
}

}  // namespace kestrel::data
