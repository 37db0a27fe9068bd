// Words from the characters an engine found on one line. Tesseract's word boxes are good for
// Latin text but not for Chinese (one or two characters per "word", boxes that overlap), so
// words are rebuilt from the character boxes: Latin words keep the engine's boundaries, and
// Chinese characters join up unless a real gap separates them.
#pragma once

#include "host/ocr/ocr_backend.h"

namespace kestrel::host::ocr {

struct OcrSymbol {
  QString text;
  QRect box;
  bool startsWord = false;  // the engine begins a word here
};

// Chinese, Japanese and full-width characters: ideographs, CJK punctuation, full-width forms.
bool isCjkCharacter(uint c);

QList<OcrWord> wordsFromSymbols(const QList<OcrSymbol>& symbols, int lineHeight);

// The line's text: words joined with a space, except between two CJK characters.
QString lineText(const QList<OcrWord>& words);

}  // namespace kestrel::host::ocr
