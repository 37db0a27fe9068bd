// Interim GS1 helpers for the barcode code until the function library's GS1 module lands;
// replace every use with data/gs1.h and data/check_digits.h and delete this file.
#pragma once

#include <QChar>
#include <QString>

namespace kestrel::render::interim {

// GS1 mod-10 check digit of a string of data digits (weights 3, 1, ... from the right).
inline QChar gs1CheckDigit(QStringView digits) {
  int sum = 0;
  int weight = 3;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    sum += (digits[i].unicode() - u'0') * weight;
    weight = 4 - weight;
  }
  return QChar(u'0' + (10 - sum % 10) % 10);
}

}  // namespace kestrel::render::interim

namespace kestrel::render::interim {

// Data length of a fixed-length numeric AI among those the GS1-128 normalisation knows, or 0.
inline int gs1FixedLength(QStringView ai) {
  if (ai == u"00") return 18;
  if (ai == u"01" || ai == u"02") return 14;
  if (ai == u"11" || ai == u"12" || ai == u"13" || ai == u"15" || ai == u"16" || ai == u"17")
    return 6;
  return 0;
}

// AIs whose data runs to the end of a run-together element string.
inline bool gs1IsVariable(QStringView ai) {
  return ai == u"10" || ai == u"21" || ai == u"30" || ai == u"37";
}

}  // namespace kestrel::render::interim
