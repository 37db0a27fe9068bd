// The texts and examples of the display-rule help window ("语法说明" beside a barcode's display
// rule). The window shows each example's output by applying its rule to its input, so the
// outputs are never written down here and always match what the rules do.
#pragma once

#include <QList>
#include <QString>

namespace kestrel::data {

struct RuleHelpExample {
  QString title;
  QString rule;
  QString input;
  QString group;  // heading shown when it changes; the first examples have none
};

// One piece of the introduction: plain text, or a keyword / pattern character shown as code.
struct RuleHelpTextPiece {
  QString text;
  bool code = false;
};

// "显示规则语法说明"
QString ruleHelpTitle();
// The introduction, in order, with the rule syntax, keywords and template characters as code.
const QList<RuleHelpTextPiece>& ruleHelpIntroduction();
// "规则示例"
QString ruleHelpExamplesHeading();
// "使用此规则" and "关闭".
QString ruleHelpUseButton();
QString ruleHelpCloseButton();

// The examples in display order.
const QList<RuleHelpExample>& ruleHelpExamples();

}  // namespace kestrel::data
