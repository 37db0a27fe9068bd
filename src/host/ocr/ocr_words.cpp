/*
 * Rebuilds words from one line's character boxes and joins them into the line's text.
 * wordsFromSymbols produces the words that lineText joins, and both use isCjkCharacter to keep CJK
 * neighbours together.
 */
#include "host/ocr/ocr_words.h"

#include <algorithm>

namespace kestrel::host::ocr {

namespace {

uint firstChar(const QString& s) {
  const QList<uint> u = s.toUcs4();
  // An empty string yields 0, which isCjkCharacter rejects.
  return u.isEmpty() ? 0 : u.first();
}

uint lastChar(const QString& s) {
  const QList<uint> u = s.toUcs4();
  return u.isEmpty() ? 0 : u.last();
}

}  // namespace

bool isCjkCharacter(uint c) {
  return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x20000 && c <= 0x2FFFF);
}

QList<OcrWord> wordsFromSymbols(const QList<OcrSymbol>& symbols, int lineHeight) {
  QList<OcrWord> words;
  // Half the line height, at least 1 pixel: a 30-pixel line lets CJK characters 15 pixels apart
  // stay one word.
  const int gapLimit = std::max(1, lineHeight / 2);
  for (const OcrSymbol& s : symbols) {
    if (s.text.trimmed().isEmpty() || s.box.isEmpty()) continue;
    bool newWord = words.isEmpty();
    if (!newWord && s.startsWord) {
      const OcrWord& last = words.last();
      const bool bothCjk = isCjkCharacter(lastChar(last.text)) && isCjkCharacter(firstChar(s.text));
      // Negative when boxes overlap, which still merges.
      const int gap = s.box.left() - (last.box.right() + 1);
      newWord = !bothCjk || gap > gapLimit;
    }
    if (newWord) {
      words.append({s.text, s.box});
    } else {
      words.last().text += s.text;
      words.last().box = words.last().box.united(s.box);
    }
  }
  return words;
}

QString lineText(const QList<OcrWord>& words) {
  QString text;
  for (const OcrWord& w : words) {
    if (!text.isEmpty() && !(isCjkCharacter(lastChar(text)) && isCjkCharacter(firstChar(w.text))))
      text += u' ';
    text += w.text;
  }
  return text;
}

}  // namespace kestrel::host::ocr
