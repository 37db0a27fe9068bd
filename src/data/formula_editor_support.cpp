// Examples, function search and the live preview of the calculated-field editor.
#include "data/formula_editor_support.h"

#include "data/formula_language.h"
#include "data/resolution_context.h"

namespace kestrel::data {

const QList<FormulaExample>& formulaExamples() {
  // Built once on first use and returned by reference. Each entry holds a title, an expression and
  // a note, and some notes are empty.
  static const QList<FormulaExample> examples = {
      {QStringLiteral("到期日 = 生产日期 + 保质期"), QStringLiteral("DATEADD(生产日期, 12, \"M\")"),
       QStringLiteral("单位 D 天 / W 周 / M 月 / Y 年；月末自动截到当月最后一天")},
      {QStringLiteral("到期日按天数列计算"),
       QStringLiteral("FORMAT(DATEADD(生产日期, 保质期天数, \"D\"), \"YYYY/MM/DD\")"),
       QStringLiteral("保质期天数来自数据列")},
      {QStringLiteral("总价 = 单价 × 数量，保留两位"), QStringLiteral("DECIMAL(单价 * 数量, 2)"),
       QStringLiteral("0.1 + 0.2 得 0.3，不会出现 0.30000000000000004")},
      {QStringLiteral("金额大写"), QStringLiteral("RMB(金额)"),
       QStringLiteral("壹万贰仟叁佰肆拾伍元陆角柒分")},
      {QStringLiteral("批号 = 日期 + 流水"),
       QStringLiteral("FORMAT(今天, \"YYMMDD\") & PAD(序号, 4)"),
       QStringLiteral("打印第 7 张得 2610250007")},
      {QStringLiteral("流水号 / 总数"), QStringLiteral("PAD(序号, 5) & \" / \" & 总数"),
       QStringLiteral("00007 / 00020 这类成对编号")},
      {QStringLiteral("EAN-13 补校验位"), QStringLiteral("ADDCHECK(条码)"),
       QStringLiteral("12 位商品码自动补第 13 位")},
      {QStringLiteral("GTIN-14 箱码"), QStringLiteral("GTIN14(条码, \"1\")"),
       QStringLiteral("单品条码 → 箱码（含校验位）")},
      {QStringLiteral("GS1-128 应用标识拼接"),
       QStringLiteral("GS1(\"01\", GTIN14(条码), \"17\", 到期日, \"10\", 批号)"),
       QStringLiteral("日期自动转 YYMMDD；打印时放进 Code128 / GS1 条码")},
      {QStringLiteral("有空值时显示替代文字"), QStringLiteral("IFBLANK(有效期, \"见包装\")"),
       QString()},
      {QStringLiteral("按等级显示文字"),
       QStringLiteral("SWITCH(等级, \"A\", \"一级品\", \"B\", \"二级品\", \"合格品\")"),
       QStringLiteral("最后一个是默认值")},
      {QStringLiteral("取批号中的第二段"), QStringLiteral("FIELD(批号, 2, \"-\")"),
       QStringLiteral("LOT-20261025-A1 → 20261025")},
      {QStringLiteral("身份证 / 手机号打码"),
       QStringLiteral("LEFT(手机, 3) & \"****\" & RIGHT(手机, 4)"), QString()},
      {QStringLiteral("重量单位换算"), QStringLiteral("DECIMAL(净重克 / 1000, 3) & \" kg\""),
       QString()},
  };
  return examples;
}

QString exampleFieldName(const QString& title) {
  qsizetype end = title.size();
  // The name runs up to the earliest " =", full-width "（" or "(". "总价 = 单价 × 数量，保留两位" gives "总价",
  // while "金额大写", having none of these, is kept whole.
  for (const QString& stop : {QStringLiteral(" ="), QStringLiteral("（"), QStringLiteral("(")}) {
    const qsizetype at = title.indexOf(stop);
    if (at >= 0) end = std::min(end, at);
  }
  return title.left(end).trimmed();
}

std::vector<std::shared_ptr<const FormulaFunction>> searchFormulaFunctions(const QString& query) {
  // An empty query matches every function. Otherwise name, description, signature and each alias
  // are searched case-insensitively, and results keep the registry's order.
  const QString q = query.trimmed();
  std::vector<std::shared_ptr<const FormulaFunction>> out;
  for (const auto& f : standardFormulaFunctions().functions()) {
    bool match = q.isEmpty() || f->name.contains(q, Qt::CaseInsensitive) ||
                 f->description.contains(q, Qt::CaseInsensitive) ||
                 f->signature.contains(q, Qt::CaseInsensitive);
    for (const QString& alias : f->aliases) match = match || alias.contains(q, Qt::CaseInsensitive);
    if (match) out.push_back(f);
  }
  return out;
}

std::vector<std::shared_ptr<const FormulaFunction>> formulaFunctionsInGroup(const QString& group) {
  std::vector<std::shared_ptr<const FormulaFunction>> out;
  // Groups are compared exactly and case-sensitively.
  for (const auto& f : standardFormulaFunctions().functions())
    if (f->group == group) out.push_back(f);
  return out;
}

TextSpan signatureFirstArgument(const QString& signature) {
  // The span runs from just after "(" to the first "," or ")", or to the end of the text if
  // neither follows. "ADD(a, b)" gives {4, 1}; without "(" the span is empty and sits at the end.
  const qsizetype open = signature.indexOf(u'(');
  if (open < 0) return {signature.size(), 0};
  qsizetype end = open + 1;
  while (end < signature.size() && signature[end] != u',' && signature[end] != u')') ++end;
  return {open + 1, end - open - 1};
}

QString storedFormulaExpression(const QString& text) {
  QString expr = text.trimmed();
  // Only one leading "=" is removed, along with the whitespace around it, so " = A+1 " gives
  // "A+1".
  if (expr.startsWith(u'=')) expr = expr.mid(1).trimmed();
  return expr;
}

std::optional<FormulaResult> previewCalculatedField(const document::LabelTemplate& tpl,
                                                    const QString& editedName,
                                                    const QString& expression,
                                                    const std::optional<LabelRowRecord>& row,
                                                    const document::Json& counterStates) {
  // A blank expression gives nothing rather than an evaluation error.
  if (expression.trimmed().isEmpty()) return std::nullopt;
  // The field under edit is removed from a copy of the template, so the draft expression is
  // evaluated against the other fields and a reference to its own name does not reach its stored
  // definition. An empty name, as for a new field, removes nothing.
  document::LabelTemplate others = tpl;
  if (!editedName.isEmpty())
    others.formulas.removeIf([&](const document::Formula& f) { return f.name == editedName; });
  ResolutionContext context(others, row, {counterStates, true, QDateTime()});
  return evaluateFormula(expression, context);
}

}  // namespace kestrel::data
