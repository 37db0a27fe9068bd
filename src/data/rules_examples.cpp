// Display-rule help texts and examples.
#include "data/rules_examples.h"

namespace kestrel::data {

using namespace Qt::StringLiterals;

// This is the title of the help window.
QString ruleHelpTitle() {
  return u"显示规则语法说明"_s;
}

// The window shows the pieces one after another, and the pieces marked true show the syntax, the
// text keywords and the template characters as code. The list is built once on the first call, and
// every caller gets the same list by reference.
const QList<RuleHelpTextPiece>& ruleHelpIntroduction() {
  static const QList<RuleHelpTextPiece> pieces = {
      {u"规则只改变条码、二维码旁边的识读文字，扫码结果仍是原始内容。写法是 "_s, false},
      {u"动作:参数:内容"_s, true},
      {u"，多条用分号或换行按顺序执行。"_s, false},
      {u"space"_s, true},
      {u"、"_s, false},
      {u"newline"_s, true},
      {u"、"_s, false},
      {u"tab"_s, true},
      {u"、"_s, false},
      {u"none"_s, true},
      {u" 分别表示空格、换行、制表符和空。字符模板里 "_s, false},
      {u"?"_s, true},
      {u" 取下一字，"_s, false},
      {u"%"_s, true},
      {u" 取剩余，"_s, false},
      {u"~?"_s, true},
      {u" 跳过一字。"_s, false},
  };
  return pieces;
}

QString ruleHelpExamplesHeading() {
  return u"规则示例"_s;
}

QString ruleHelpUseButton() {
  return u"使用此规则"_s;
}

QString ruleHelpCloseButton() {
  return u"关闭"_s;
}

// The examples have no output field because the window applies each rule to its input. For
// example, "group:3:," on "1234567" shows "1,234,567", and "decimal:3" on "001234" shows "1.234".
// The first twelve examples carry an empty group, so they appear before any heading.
const QList<RuleHelpExample>& ruleHelpExamples() {
  static const QString cut = u"字符模板、截取与清理"_s;
  static const QString numbers = u"数字、小数与校验位"_s;
  static const QString gs1 = u"GS1 人读的几种排法"_s;
  static const QList<RuleHelpExample> examples = {
      {u"每 3 个字符后插入空格"_s, u"insert:*3:space"_s, u"123456789"_s, {}},
      {u"在第 4 个字符后插入横线"_s, u"insert:4:-"_s, u"123456789"_s, {}},
      {u"在每个「(」前换行"_s, u"before:(:newline"_s, u"(01)123(8200)ABC"_s, {}},
      {u"将「(」替换为换行"_s, u"replace:(:newline"_s, u"(01)123(8200)ABC"_s, {}},
      {u"在每个「)」后插入空格"_s, u"after:):space"_s, u"(01)06901234567892(10)A1"_s, {}},
      {u"GS1 人读：括号、空格，每项一行"_s, u"gs1"_s, u"01069012345678921726102110BATCH"_s, {}},
      {u"去掉横线后每 4 位分组"_s, u"remove:-;insert:*4:space"_s, u"6901-2345-6789"_s, {}},
      {u"校验位前加横线"_s, u"insert:-1:-"_s, u"6901234567892"_s, {}},
      {u"日期改成 YYYY-MM-DD"_s, u"date:YYYYMMDD:YYYY-MM-DD"_s, u"20261021"_s, {}},
      {u"左侧补零到 14 位"_s, u"pad:left:14:0"_s, u"6901234567892"_s, {}},
      {u"只保留前 13 位"_s, u"keep:1:13"_s, u"069012345678923"_s, {}},
      {u"中间打码"_s, u"mask:3:4"_s, u"6901234567892"_s, {}},
      {u"按模板插入括号和横线"_s, u"template:(\?\?\?)\?\?\?-\?\?\?\?"_s, u"5980395957"_s, cut},
      {u"只留前 4 位"_s, u"left:4"_s, u"123456789"_s, cut},
      {u"只留后 4 位"_s, u"right:4"_s, u"123456789"_s, cut},
      {u"丢掉开头 3 位"_s, u"skip:3"_s, u"ABC123456"_s, cut},
      {u"取出括号里的内容"_s, u"between:(:)"_s, u"(01)06901234567892"_s, cut},
      {u"取分段中的第 2 段"_s, u"field:2:-"_s, u"LOT-20261021-A1"_s, cut},
      {u"只保留数字"_s, u"digits"_s, u"SN-690 123"_s, cut},
      {u"转成大写"_s, u"upper"_s, u"lot-a12"_s, cut},
      {u"只替换第一处"_s, u"replace1:-:/"_s, u"2026-10-21"_s, cut},
      {u"从右侧每 3 位加千分位"_s, u"group:3:,"_s, u"1234567"_s, numbers},
      {u"末尾 3 位作为小数"_s, u"decimal:3"_s, u"001234"_s, numbers},
      {u"补上 GS1 校验位"_s, u"check:mod10"_s, u"690123456789"_s, numbers},
      {u"GS1 只加括号，排成一行"_s, u"gs1:paren"_s, u"010690123456789217261021"_s, gs1},
      {u"GS1 括号加空格，排成一行"_s, u"gs1:space"_s, u"010690123456789217261021"_s, gs1},
      {u"SSCC 按位拆开"_s, u"gs1:split"_s, u"00123456789123456789"_s, gs1},
  };
  return examples;
}

}  // namespace kestrel::data
