// Formula drafting.
#include "assistant/formula_assist.h"

#include "assistant/json_extraction.h"
#include "assistant/variable_naming.h"
#include "data/data_variables.h"
#include "data/formula_editor_support.h"
#include "data/formula_parser.h"
#include "data/label_row.h"
#include "data/system_variables.h"
#include "document/template_codec.h"

namespace kestrel::assistant {

namespace {

// Limits the proposed field name to 12 characters, counted after cleanProposedName has removed
// spaces, colons and braces.
constexpr qsizetype kMaxFieldName = 12;
// Limits each of the formula and the explanation to 4000 characters, counted after trimming.
constexpr qsizetype kMaxAnswerText = 4000;

// Builds one block per function group: a heading such as "【日期】", then one line per function in the
// form "- signature：description". When the function has an example, "  例：example" is added to that
// line. Blocks are joined by single line breaks, so a group with two functions gives three lines.
QString catalogue() {
  QStringList blocks;
  for (const QString& group : data::formulaFunctionGroups()) {
    QStringList lines = {QStringLiteral("【") + group + QStringLiteral("】")};
    for (const auto& f : data::formulaFunctionsInGroup(group)) {
      QString line = QStringLiteral("- ") + f->signature + QStringLiteral("：") + f->description;
      if (!f->example.isEmpty()) line += QStringLiteral("  例：") + f->example;
      lines.append(line);
    }
    blocks.append(lines.join(u'\n'));
  }
  return blocks.join(u'\n');
}

// Every formula except the one named editedName. When editedName is empty, only a formula whose
// own name is empty would be left out.
QList<document::Formula> otherFields(const FormulaContext& context) {
  QList<document::Formula> fields;
  for (const auto& f : context.tpl.formulas)
    if (f.name != context.editedName) fields.append(f);
  return fields;
}

// A reply that is not an object, a missing key and a non-string value all read as an empty string,
// so a malformed answer yields empty members instead of an error.
QString textMember(const host::Json& reply, const char* key) {
  if (!reply.is_object()) return {};
  const auto it = reply.find(key);
  return it != reply.end() && it->is_string() ? document::toQString(*it) : QString();
}

}  // namespace

QString formulaSystemMessage() {
  const QStringList lines = {
      QStringLiteral("你是标签排版软件里的公式助手。用户用一句话描述想算出什么，你写出一条公式。"),
      QStringLiteral("公式语法（类 Excel）："),
      QStringLiteral("- 变量直接写名字（中文可以），名字里有空格或符号时用方括号 [名 "
                     "字]；文字必须加双引号；数字直接写。"),
      QStringLiteral("- 运算符：+ - * / ^ % 算术，& 拼接文字，= <> < > <= >= 比较。"),
      QStringLiteral(
          "- 系统变量（不用引号、不用括号）：今天、现在、序号（本次打印第几张）、总数、行号"
          "、份数序号、份数。"),
      QStringLiteral("- 日期文本会自动识别（2026-10-25、2026/10/25、20261025、2026年10月25日 "
                     "等）；日期加减用 DATEADD，格式化用 FORMAT。"),
      QStringLiteral("- 只能用下面列出的函数，不要发明函数，不要用 Excel 里有但这里没有的函数。"),
      QStringLiteral("可用函数："),
      catalogue(),
      QStringLiteral("要求："),
      QStringLiteral("1. 只引用用户提供的变量 / 计算字段 / "
                     "流水号名字和系统变量，不要编造名字。用户没说清楚引用哪个变量时，选名字最贴近"
                     "的那个。"),
      QStringLiteral("2. 公式要能直接算出用户要的最终文字（该补零补零、该保留两位保留两位）。"),
      QStringLiteral("3. 若用户的描述无法用现有函数实现，expr 留空并在 explanation 说明原因。"),
      QStringLiteral("只输出 JSON：{\"expr\":\"公式\",\"name\":\"建议的字段名(2~6个汉字)\","
                     "\"explanation\":\"一句话说明每一步在做什么\"}。"),
  };
  return lines.join(u'\n');
}

QString formulaUserMessage(const FormulaContext& context, const QString& description) {
  const document::LabelTemplate& tpl = context.tpl;
  // When this gives no row, the samples come only from the template's variable defaults.
  const std::optional<data::LabelRowRecord> row =
      data::previewRowRecord(context.dataset, context.previewRow);
  QStringList variables;
  for (const QString& name : data::dataVariables(tpl)) {
    QString sample;
    // The column is found through the mapping, and the variable's own name is used when it has no
    // mapping entry.
    if (row) sample = row->value(tpl.mapping.value(name, name));
    // An empty value in the row also falls back to the default. A variable with no sample at all
    // is listed by its name alone.
    if (sample.isEmpty()) sample = tpl.variableDefaults.value(name);
    QString line = QStringLiteral("- ") + name;
    if (!sample.isEmpty())
      line += QStringLiteral("（示例：") + sample.left(40) + QStringLiteral("）");
    variables.append(line);
  }
  QStringList fields;
  for (const auto& f : otherFields(context))
    fields.append(QStringLiteral("- ") + f.name + QStringLiteral(" = ") + f.expr);
  QStringList counters;
  for (const auto& c : tpl.counters) counters.append(QStringLiteral("- ") + c.name);
  // An empty section shows "（无）" under its heading instead of leaving the heading with nothing
  // below it.
  const auto listOrNone = [](const QStringList& list) {
    return list.isEmpty() ? QStringLiteral("（无）") : list.join(u'\n');
  };
  QString message = QStringLiteral("可用的数据变量：\n") + listOrNone(variables) +
                    QStringLiteral("\n已有计算字段：\n") + listOrNone(fields) +
                    QStringLiteral("\n已有流水号：\n") + listOrNone(counters) + u'\n';
  // The current field name is sent only when an existing field is being edited.
  if (!context.editedName.isEmpty())
    message += QStringLiteral("当前字段名：") + context.editedName + u'\n';
  // The trimmed description always comes last, after every list.
  return message + QStringLiteral("需求：") + description.trimmed();
}

FormulaAnswer readFormulaAnswer(const host::Json& reply, const FormulaContext& context) {
  FormulaAnswer answer;
  // The text is trimmed before it is cut, so leading spaces do not use up the 4000-character
  // limit.
  answer.expr = textMember(reply, "expr").trimmed().left(kMaxAnswerText);
  // One leading "=" is dropped, so "=A&B" becomes "A&B"; "==A" would keep one "=".
  if (answer.expr.startsWith(u'=')) answer.expr = answer.expr.mid(1);
  answer.name = cleanProposedName(textMember(reply, "name").trimmed()).left(kMaxFieldName);
  answer.explanation = textMember(reply, "explanation").trimmed().left(kMaxAnswerText);
  // An empty formula is returned without any checks, together with the explanation. The system
  // message asks for exactly this when the request cannot be met.
  if (answer.expr.isEmpty()) return answer;
  const auto parsed = data::parseFormula(answer.expr);
  // A syntax error gives a single warning and stops the checks, because an unparsed formula has no
  // references to test.
  if (!parsed) {
    answer.warnings.append(QStringLiteral("公式有语法问题：") + parsed.error().message());
    return answer;
  }
  const QStringList variables = data::dataVariables(context.tpl);
  const QList<document::Formula> fields = otherFields(context);
  // A name counts as known when it is a data variable, a system variable, another calculated field
  // or a counter. The edited field itself is excluded, so a formula that refers to its own field
  // is flagged.
  const auto known = [&](const QString& name) {
    if (variables.contains(name) || data::isSystemVariable(name)) return true;
    for (const auto& f : fields)
      if (f.name == name) return true;
    for (const auto& c : context.tpl.counters)
      if (c.name == name) return true;
    return false;
  };
  // Every unknown reference adds its own warning, but the formula is still returned. Warnings
  // inform the user and never block the answer.
  for (const QString& name : parsed.value().references()) {
    if (!known(name))
      answer.warnings.append(QStringLiteral("「") + name +
                             QStringLiteral("」不是模板里的变量，请改成实际的变量名"));
  }
  return answer;
}

host::Result<FormulaAnswer> writeFormula(const host::CommandTable& host,
                                         const ConnectionSettings& settings,
                                         const FormulaContext& context,
                                         const QString& description) {
  ChatOptions options;
  options.json = true;
  options.temperature = 0.1;
  auto answer = chat(host, settings,
                     {{QStringLiteral("system"), formulaSystemMessage()},
                      {QStringLiteral("user"), formulaUserMessage(context, description)}},
                     options);
  if (!answer) return host::Failure{answer.error()};
  // extractJson accepts a fenced block, a bare object, or the text between the outer braces. When
  // none of these parses, its error (kNotJson) is returned as the failure.
  auto json = extractJson(answer.value().content);
  if (!json) return host::Failure{json.error()};
  return readFormulaAnswer(json.value(), context);
}

}  // namespace kestrel::assistant
