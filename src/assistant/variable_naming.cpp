// Variable naming.
#include "assistant/variable_naming.h"

#include "assistant/edit_cleaning.h"
#include "assistant/json_extraction.h"
#include "data/placeholder.h"
#include "data/system_variables.h"
#include "document/json_number.h"
#include "document/template_codec.h"
#include "render/code_kinds.h"

#include <QSet>

namespace kestrel::assistant {

using document::LabelTemplate;

namespace {

// Proposals whose target is longer than 16 characters after cleaning are dropped.
constexpr qsizetype kMaxProposedName = 16;
// Limits the reason text to 80 characters after trimming.
constexpr qsizetype kMaxReason = 80;
// At most 30 fixed texts are listed, so a template with many texts does not make the message grow
// without bound.
constexpr int kMaxFixedTexts = 30;

// For example, 12.345 gives "12.3" and 5 gives "5.0".
QString oneDecimal(double value) {
  return QString::number(value, 'f', 1);
}

// Names a rename must not land on unless it renames them away: the variables, the calculated
// fields and the counters (system variables can never be freed).
QSet<QString> namesInUse(const LabelTemplate& tpl, const QStringList& variables) {
  QSet<QString> names(variables.begin(), variables.end());
  for (const auto& f : tpl.formulas) names.insert(f.name);
  for (const auto& c : tpl.counters) names.insert(c.name);
  return names;
}

// The shared rules of the model's list and of the table: kept in order, then pruned until
// every target that is in use is freed by a kept rename.
QList<NamingProposal> keepApplicable(const QList<NamingProposal>& entries,
                                     const LabelTemplate& tpl) {
  // Only variables that appear in text or bar-code contents can be renamed. A name used only
  // elsewhere, such as a calculated field, never counts as a valid from.
  const QStringList variables = contentVariables(tpl);
  const QSet<QString> inUse = namesInUse(tpl, variables);
  QSet<QString> allFroms;
  // This collects the froms of all entries, including ones the first pass will skip. That makes
  // the first pass lenient about taken targets; the loop below checks again using only the kept
  // entries.
  for (const auto& e : entries) allFroms.insert(e.from);
  QList<NamingProposal> kept;
  QSet<QString> keptFroms;
  QSet<QString> keptTos;
  for (const NamingProposal& e : entries) {
    // Drops entries with an empty name on either side and renames that would not change anything.
    if (e.from.isEmpty() || e.to.isEmpty() || e.from == e.to) continue;
    // A from must be a content variable, and when one variable has several proposals, the first
    // one wins.
    if (!variables.contains(e.from) || keptFroms.contains(e.from)) continue;
    // When two proposals want the same target, the first one keeps it.
    if (e.to.size() > kMaxProposedName || keptTos.contains(e.to)) continue;
    // A target is rejected if it contains "|", starts with "=" or is a system variable.
    if (e.to.contains(u'|') || e.to.startsWith(u'=') || data::isSystemVariable(e.to)) continue;
    // A target that is already in use is allowed only if some proposal renames that name away.
    if (inUse.contains(e.to) && !allFroms.contains(e.to)) continue;
    kept.append(e);
    keptFroms.insert(e.from);
    keptTos.insert(e.to);
  }
  // Repeats until a whole pass drops nothing. Example: A→B and B→C, where C is a counter. The
  // first pass keeps A→B (B is a from) and skips B→C (C is in use). Then froms is {A}, B is still
  // in use, so A→B is dropped and the next pass ends the loop with an empty list.
  for (bool dropped = true; dropped;) {
    dropped = false;
    QSet<QString> froms;
    for (const auto& e : kept) froms.insert(e.from);
    // Walking backwards lets removeAt() run without shifting entries that have not been visited
    // yet.
    for (qsizetype i = kept.size() - 1; i >= 0; --i) {
      if (inUse.contains(kept[i].to) && !froms.contains(kept[i].to)) {
        kept.removeAt(i);
        dropped = true;
      }
    }
  }
  return kept;
}

QString useOf(const document::LabelElement& e) {
  QString kind;
  if (const auto* b = e.barcode()) {
    // A kind containing qrcode, datamatrix, pdf417 or aztec is called a 2D code; any other kind is
    // shown as a 1D barcode with its kind name.
    const bool twoD = b->kind.contains(u"qrcode") || b->kind.contains(u"datamatrix") ||
                      b->kind.contains(u"pdf417") || b->kind.contains(u"aztec");
    kind = twoD ? QStringLiteral("二维码")
                : QStringLiteral("一维条码(") + b->kind + QStringLiteral(")");
  } else {
    kind = QStringLiteral("文本");
  }
  // For example, a text element named 名称 at (10, 5) gives 文本「名称」内容="{{品名}}" 位置(10.0,5.0).
  return kind + QStringLiteral("「") + e.name + QStringLiteral("」内容=\"") +
         e.content().value_or(QString()) + QStringLiteral("\" 位置(") + oneDecimal(e.x) + u',' +
         oneDecimal(e.y) + u')';
}

}  // namespace

QStringList contentVariables(const LabelTemplate& tpl) {
  QStringList names;
  for (const auto& e : tpl.elements) {
    // Only text and bar-code elements are looked at; every other element is skipped.
    if (!(e.text() || e.barcode())) continue;
    // A name seen again is skipped, so the list keeps the order in which names first appear.
    for (const QString& name : data::namesUsed(e.content().value_or(QString())))
      if (!names.contains(name)) names.append(name);
  }
  return names;
}

QString cleanProposedName(const QString& name) {
  QString clean;
  for (const QChar c : name) {
    // For example, " 生产 日期：\n" becomes "生产日期": braces, line breaks, white space and both ASCII and
    // full-width colons are all removed.
    if (c == u'{' || c == u'}' || c == u'\r' || c == u'\n') continue;
    if (c.isSpace() || c == u':' || c == u'：') continue;
    clean.append(c);
  }
  return clean;
}

QString namingSystemMessage() {
  const QStringList lines = {
      QStringLiteral("你是标签排版软件里的助手。模板里的变量名是占位符（写成 "
                     "{{变量名}}），很多是导入时自动起的，如「文本2」「字段3」。"),
      QStringLiteral(
          "请根据每个变量所在的文字内容、示例值、组件类型，给变量起一个简短、有业务含义的"
          "中文名（2～6 个汉字，可带少量字母，如 UDI、SKU）。"),
      QStringLiteral("规则："),
      QStringLiteral("1. 已经有明确含义的变量名不要改（只输出需要改的）。"),
      QStringLiteral("2. 同一模板内名字不能重复；不要和列表里其他已有变量重名。"),
      QStringLiteral("3. 名字里不能有空格、冒号、花括号。"),
      QStringLiteral("4. 一维条码的变量通常叫「条码」或「商品条码」，二维码叫「二维码」或按内容命名"
                     "（如「UDI」「追溯码」）。"),
      QStringLiteral(
          "5. 日期类用「生产日期」「有效期」「失效日期」这类标准叫法；数量用「数量」，批次"
          "用「批号」，序列号用「序列号」。"),
      QStringLiteral("只输出 JSON：{\"renames\":[{\"from\":\"原名\",\"to\":\"新名\",\"reason\":"
                     "\"一句话理由\"}]}。没有需要改的就输出 {\"renames\":[]}。"),
  };
  return lines.join(u'\n');
}

QString namingUserMessage(const LabelTemplate& tpl) {
  QString message = QStringLiteral("模板「") + tpl.name + QStringLiteral("」，") +
                    document::numberText(tpl.label.widthMm) + QStringLiteral("×") +
                    document::numberText(tpl.label.heightMm) +
                    QStringLiteral(" mm。\n变量列表：\n");
  QStringList lines;
  // One line per variable: its default as the sample value, then each text or bar-code element
  // that uses it, joined by "；".
  for (const QString& name : contentVariables(tpl)) {
    QStringList uses;
    for (const auto& e : tpl.elements) {
      if (!(e.text() || e.barcode())) continue;
      if (data::namesUsed(e.content().value_or(QString())).contains(name)) uses.append(useOf(e));
    }
    lines.append(QStringLiteral("- 变量「") + name + QStringLiteral("」 示例值=\"") +
                 tpl.variableDefaults.value(name) + QStringLiteral("\" 用在：") +
                 uses.join(QStringLiteral("；")));
  }
  message += lines.join(u'\n');
  QStringList fixed;
  for (const auto& e : tpl.elements) {
    const auto* t = e.text();
    // Texts with no placeholders are listed as fixed texts, each squeezed to single spaces, cut to
    // 40 characters and followed by its position.
    if (!t || !data::parsePlaceholders(t->text).isEmpty()) continue;
    if (fixed.size() >= kMaxFixedTexts) break;
    fixed.append(QStringLiteral("「") + t->text.simplified().left(40) + QStringLiteral("」(") +
                 oneDecimal(e.x) + u',' + oneDecimal(e.y) + u')');
  }
  message +=
      QStringLiteral("\n固定文字：") + (fixed.isEmpty() ? QStringLiteral("无") : fixed.join(u' '));
  return message;
}

QList<NamingProposal> filterNamingProposals(const host::Json& renames, const LabelTemplate& tpl) {
  QList<NamingProposal> entries;
  // Anything other than an array gives an empty list.
  if (!renames.is_array()) return entries;
  for (const host::Json& entry : renames) {
    // Entries that are not objects are skipped. Missing or non-string members read as empty, and
    // keepApplicable then drops those entries.
    if (!entry.is_object()) continue;
    const auto text = [&entry](const char* key) {
      const auto it = entry.find(key);
      return it != entry.end() && it->is_string() ? document::toQString(*it) : QString();
    };
    // The from is only trimmed, because it has to match an existing variable exactly. The to is
    // cleaned like a name typed into the table.
    entries.append({text("from").trimmed(), cleanProposedName(text("to")),
                    text("reason").trimmed().left(kMaxReason)});
  }
  return keepApplicable(entries, tpl);
}

host::Result<QList<NamingProposal>> suggestNames(const host::CommandTable& host,
                                                 const ConnectionSettings& settings,
                                                 const LabelTemplate& tpl) {
  // A template with no content variables gets an empty list without contacting the model.
  if (contentVariables(tpl).isEmpty()) return QList<NamingProposal>{};
  ChatOptions options;
  options.json = true;
  options.temperature = 0.1;
  auto answer = chat(host, settings,
                     {{QStringLiteral("system"), namingSystemMessage()},
                      {QStringLiteral("user"), namingUserMessage(tpl)}},
                     options);
  if (!answer) return host::Failure{answer.error()};
  auto json = extractJson(answer.value().content);
  if (!json) return host::Failure{json.error()};
  const host::Json& reply = json.value();
  const auto renames = reply.is_object() ? reply.find("renames") : reply.end();
  // A reply without a "renames" member gives an empty list, not an error.
  if (!reply.is_object() || renames == reply.end()) return QList<NamingProposal>{};
  return filterNamingProposals(*renames, tpl);
}

data::RenamePairs chosenRenames(const QList<NamingRow>& rows, const LabelTemplate& tpl) {
  QList<NamingProposal> chosen;
  QSet<QString> targets;
  for (const NamingRow& row : rows) {
    if (!row.ticked) continue;
    // The name is cleaned again because the user may have edited it in the table.
    const QString to = cleanProposedName(row.proposal.to);
    // When several ticked rows want the same target, only the first keeps it.
    if (to.isEmpty() || to == row.proposal.from || targets.contains(to)) continue;
    targets.insert(to);
    chosen.append({row.proposal.from, to, row.proposal.reason});
  }
  data::RenamePairs pairs;
  // The same filter as for the model's proposals is applied again, so edited names cannot make two
  // variables merge.
  for (const NamingProposal& p : keepApplicable(chosen, tpl)) pairs.append({p.from, p.to});
  return pairs;
}

}  // namespace kestrel::assistant
