// Chinese numerals: integers in Chinese digits with the units 十 百 千 and the group units 万 亿,
// RMB amounts in capital characters (the form written on invoices and cheques, 壹万贰仟…元…角…分)
// and numbers in ordinary Chinese digits with a decimal part read digit by digit (十点五).
#pragma once

#include "host/result.h"

#include <QString>

namespace kestrel::data {

// One set of characters: ten digits (zero first) and the units for tens, hundreds, thousands and
// ten thousands.
struct ChineseDigitSet {
  QStringView digits;  // 10 characters
  QStringView units;   // 十百千万 or 拾佰仟万
};

// 零一二三四五六七八九 / 十百千万
const ChineseDigitSet& chineseLowerDigits();
// 零壹贰叁肆伍陆柒捌玖 / 拾佰仟万
const ChineseDigitSet& chineseCapitalDigits();

// The largest integer the group units (万, 亿, 万亿, 亿亿) can write has 20 digits.
inline constexpr int kMaxChineseNumeralDigits = 20;

// A non-negative integer given as ASCII digits (leading zeros allowed, at most 20 significant
// digits) in Chinese numerals, grouped by four from the right with the group units, zeros
// collapsed as they are read aloud: 10010001 gives 一千零一万零一.
QString chineseIntegerNumerals(const QString& digits, const ChineseDigitSet& set);

// RMB amount in words, rounded to whole fen: 12345.67 gives 壹万贰仟叁佰肆拾伍元陆角柒分, 100.05
// 壹佰元零伍分, 0.5 伍角整, 0 零元整, -3 负叁元整. A non-finite amount fails with "金额无效"; one
// with more than 20 integer digits with "数字太大，无法写成中文".
host::Result<QString> rmbAmountInWords(double amount);

// Number in Chinese digits: the integer part (a leading 一十 written 十), then 点 and each digit of
// the fraction of the number's text form; 负 in front of a negative number. 1234 gives
// 一千二百三十四, 10.5 十点五, 0.25 零点二五.
host::Result<QString> chineseNumber(double number);

}  // namespace kestrel::data
