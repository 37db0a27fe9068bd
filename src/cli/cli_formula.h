// `kestrel-cli formula EXPR [--row JSON]`: evaluates one formula and prints its value as text.
#pragma once

#include <QStringList>

namespace kestrel::cli {

// `args` are the words after "formula": the formula text and options. Prints the value as text
// on standard output and returns 0, or prints the formula error message on standard error and
// returns 1; a usage mistake prints the usage on standard error and returns 2.
//
// The scope: --row gives a JSON object of column name to cell text (numbers, booleans and null
// are taken as their text); system variables 今天/today and 现在/now come from the clock and
// 序号/index, 总数/total, 行号/row, 份数序号/copy, 份数/copies are 1; any other name is undefined.
int runFormulaCli(const QStringList& args);

}  // namespace kestrel::cli
