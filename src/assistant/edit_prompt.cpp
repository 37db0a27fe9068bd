// The edit assistant's messages.
#include "assistant/edit_prompt.h"

#include "document/json_number.h"
#include "document/template_codec.h"

namespace kestrel::assistant {

using document::LabelElement;
using document::LabelTemplate;
using document::numberJson;
using document::toStd;

namespace {

// A compact element view for the model. The id, type, name and box are always present; rotation,
// locked, visible and showIf appear only when they differ from 0, false, true and blank. An
// image's content is replaced by a note.
host::Json elementSummary(const LabelElement& e) {
  host::Json out = host::Json::object();
  out["id"] = toStd(e.id);
  out["type"] = toStd(e.typeName());
  out["name"] = toStd(e.name);
  out["x"] = numberJson(e.x);
  out["y"] = numberJson(e.y);
  out["w"] = numberJson(e.w);
  out["h"] = numberJson(e.h);
  if (e.rotation != 0) out["rotation"] = numberJson(e.rotation);
  if (e.locked) out["locked"] = true;
  if (!e.visible) out["visible"] = false;
  if (!e.showIf.trimmed().isEmpty()) out["showIf"] = toStd(e.showIf);
  if (const auto* t = e.text()) {
    out["text"] = toStd(t->text);
    out["fontFamily"] = toStd(t->fontFamily);
    out["fontSize"] = numberJson(t->fontSize);
    out["bold"] = t->bold;
    out["align"] = toStd(t->align);
    out["vAlign"] = toStd(t->vAlign);
    if (t->italic) out["italic"] = true;
    if (t->underline) out["underline"] = true;
    // Black is left out as the default colour, and so is wrap when it is on, keeping the summary
    // short.
    if (t->color != QStringLiteral("#000000")) out["color"] = toStd(t->color);
    if (!t->wrap) out["wrap"] = false;
  } else if (const auto* b = e.barcode()) {
    out["kind"] = toStd(b->kind);
    out["value"] = toStd(b->value);
    out["showText"] = b->showText;
    out["textSize"] = numberJson(b->textSize);
  } else if (const auto* l = e.line()) {
    out["strokeWidth"] = numberJson(l->strokeWidth);
    out["dash"] = l->dash;
  } else if (const auto* r = e.rect()) {
    out["strokeWidth"] = numberJson(r->strokeWidth);
    out["stroke"] = toStd(r->stroke);
    out["fill"] = toStd(r->fill);
    out["cornerRadius"] = numberJson(r->cornerRadius);
  } else if (const auto* c = e.ellipse()) {
    out["strokeWidth"] = numberJson(c->strokeWidth);
    out["stroke"] = toStd(c->stroke);
    out["fill"] = toStd(c->fill);
    out["circle"] = c->circle;
  } else if (const auto* s = e.symbol()) {
    out["symbolId"] = toStd(s->symbolId);
  } else if (e.image()) {
    out["note"] = "图片（内容省略）";
  }
  return out;
}

// `meaning` is written in parentheses after the id in the prompt's symbol list.
struct OfferedSymbol {
  const char* id;
  const char* meaning;  // empty when the id says enough
};

// The order here is the order the ids are offered to the model, both in the prompt and in
// offeredSymbolIdList.
constexpr OfferedSymbol kOfferedSymbols[] = {
    {"ce", ""},
    {"ukca", ""},
    {"ccc", ""},
    {"weee", ""},
    {"mfr", "制造商"},
    {"mfg-date", "生产日期"},
    {"expiry", "有效期"},
    {"lot", "批号"},
    {"sn", "序列号"},
    {"ref", "货号"},
    {"ec-rep", "欧代"},
    {"importer", "进口商"},
    {"md", ""},
    {"udi", ""},
    {"ivd", ""},
    {"sterile", "无菌"},
    {"single-use", "一次性"},
    {"ifu", "说明书"},
    {"temp", "温度"},
    {"pao", "开封期限"},
    {"best-before", ""},
    {"food-contact", "食品接触"},
    {"estimate", "℮"},
    {"mobius", "可回收"},
    {"fragile", "易碎"},
    {"this-way-up", "向上"},
    {"keep-dry", "防潮"},
};

}  // namespace

// The name, label size and variable defaults are always present; formulas appear only if there are
// any, and counters only as their names.
host::Json templateSummary(const LabelTemplate& tpl) {
  host::Json out = host::Json::object();
  out["name"] = toStd(tpl.name);
  out["label"] = {{"widthMm", numberJson(tpl.label.widthMm)},
                  {"heightMm", numberJson(tpl.label.heightMm)}};
  out["variableDefaults"] = document::stringMapToJson(tpl.variableDefaults);
  if (!tpl.formulas.isEmpty()) {
    host::Json formulas = host::Json::array();
    for (const auto& f : tpl.formulas)
      formulas.push_back({{"name", toStd(f.name)}, {"expr", toStd(f.expr)}});
    out["formulas"] = std::move(formulas);
  }
  if (!tpl.counters.isEmpty()) {
    host::Json counters = host::Json::array();
    for (const auto& c : tpl.counters) counters.push_back(toStd(c.name));
    out["counters"] = std::move(counters);
  }
  host::Json elements = host::Json::array();
  for (const auto& e : tpl.elements) elements.push_back(elementSummary(e));
  out["elements"] = std::move(elements);
  return out;
}

const QStringList& offeredSymbolIdList() {
  // Built once on the first call as a function-local static, so every caller shares the same list.
  static const QStringList ids = [] {
    QStringList list;
    for (const auto& s : kOfferedSymbols) list.append(QString::fromUtf8(s.id));
    return list;
  }();
  return ids;
}

// Gives text like "ce, ukca, …, mfr(制造商), …"; an empty meaning adds nothing after the id.
QString offeredSymbolIds() {
  QStringList parts;
  for (const auto& s : kOfferedSymbols) {
    QString part = QString::fromUtf8(s.id);
    if (*s.meaning) part += u'(' + QString::fromUtf8(s.meaning) + u')';
    parts.append(part);
  }
  return parts.join(QStringLiteral(", "));
}

// Joined with "|" into the barcode line of the system message, so this list is the set of kinds
// the model is told about.
const QStringList& barcodeKindNames() {
  static const QStringList kinds = {QStringLiteral("code128"),    QStringLiteral("gs1-128"),
                                    QStringLiteral("ean13"),      QStringLiteral("ean8"),
                                    QStringLiteral("upca"),       QStringLiteral("code39"),
                                    QStringLiteral("code93"),     QStringLiteral("interleaved2of5"),
                                    QStringLiteral("itf14"),      QStringLiteral("qrcode"),
                                    QStringLiteral("datamatrix"), QStringLiteral("pdf417"),
                                    QStringLiteral("azteccode")};
  return kinds;
}

// The operation names written here are exactly the ones Applier::run dispatches on; a new
// operation needs both places changed.
QString editSystemMessage() {
  const QStringList lines = {
      QStringLiteral("你是标签排版软件里的改稿助手。用户会用自然语言描述修改意图，你根据给出的模板 "
                     "JSON 生成修改指令。"),
      QStringLiteral("坐标单位毫米，原点在标签左上角，x 向右 y 向下；字号单位 "
                     "pt；旋转为角度。每个组件是一个外接框 (x,y,w,h)。"),
      QStringLiteral("可用指令（放在 \"ops\" 数组里）："),
      QStringLiteral(
          "- {\"op\":\"update\",\"id\":\"组件id\",\"patch\":{...}}  修改已有组件的字段。"),
      QStringLiteral("- {\"op\":\"add\",\"element\":{\"type\":\"text|barcode|line|rect|ellipse|"
                     "symbol\", ...字段}}  新增组件。"),
      QStringLiteral("- {\"op\":\"remove\",\"id\":\"组件id\"}  删除组件。"),
      QStringLiteral("- {\"op\":\"label\",\"widthMm\":60,\"heightMm\":40}  改标签尺寸。"),
      QStringLiteral("- {\"op\":\"rename_variable\",\"from\":\"旧变量名\",\"to\":\"新变量名\"}  "
                     "重命名变量（会连带改所有 {{旧变量名}}）。"),
      QStringLiteral("- {\"op\":\"set_default\",\"name\":\"变量名\",\"value\":\"示例值\"}  "
                     "改变量的预览默认值。"),
      QStringLiteral("- {\"op\":\"rename_template\",\"name\":\"模板名\"}"),
      QStringLiteral("各类型可改字段："),
      QStringLiteral(
          "- 公共：name, x, y, w, h, rotation(0/90/180/270), locked, visible, "
          "showIf（显示条件公式，为真才打印，如 数量 > 1 或 易碎 = \"是\"；留空总是显示）"),
      QStringLiteral(
          "- text：text（可含 {{变量}}）, fontFamily, fontSize, bold, italic, underline, "
          "align(left|center|right), vAlign(top|middle|bottom), lineHeight, "
          "letterSpacing, color(#rrggbb), autoShrink, wrap"),
      QStringLiteral("- barcode：kind(") + barcodeKindNames().join(u'|') +
          QStringLiteral("), value（可含 {{变量}}）, showText, textSize, color, eclevel(L|M|Q|H)"),
      QStringLiteral("- line：strokeWidth, color, dash（横线 w 为长度、h 等于 strokeWidth；竖线用 "
                     "rotation 90）"),
      QStringLiteral("- rect：strokeWidth, stroke, fill(#rrggbb 或 transparent), cornerRadius"),
      QStringLiteral(
          "- ellipse：strokeWidth, stroke, fill(#rrggbb 或 transparent), circle（true 时 "
          "w 与 h 相等，是正圆；要椭圆就设 circle 为 false 并给出不同的 w、h）"),
      QStringLiteral("- symbol：symbolId（只能用列表里的）, color"),
      QStringLiteral("要求："),
      QStringLiteral("1. 只做用户要求的改动，不要顺手改别的；不确定就少改。"),
      QStringLiteral("2. 保持组件在标签范围内，不要重叠到别的组件上（必要时顺带微调位置并在 note "
                     "里说明）。"),
      QStringLiteral("3. 字体默认 微软雅黑；中文标签加粗标题常用 12～16 pt，正文 7～9 pt。"),
      QStringLiteral("4. 新增文本如果要跟数据变化，用 {{变量名}} 并用 set_default 给示例值。"),
      QStringLiteral("5. 删除、移动要用准确的 id。"),
      QStringLiteral(
          "只输出 JSON：{\"ops\":[...],\"note\":\"一两句话说明做了什么、有什么没法做\"}。"),
  };
  // Each entry becomes one line of the system message.
  return lines.join(u'\n');
}

QString editUserMessage(const LabelTemplate& tpl, const QString& instruction,
                        const QList<EditRound>& rounds) {
  QStringList parts;
  // The template goes in as one compact JSON dump from templateSummary.
  parts.append(QStringLiteral("当前模板 JSON：\n") +
               QString::fromStdString(templateSummary(tpl).dump()));
  parts.append(QStringLiteral("可用符号 symbolId（括号里是含义，填 id 即可）：") +
               offeredSymbolIds());
  if (!rounds.isEmpty()) {
    QStringList lines;
    // Only the latest kRoundsSent rounds are sent, renumbered from 1. With 5 rounds and a limit of
    // 3, first is 2, and rounds 2–4 are shown as 1–3.
    const qsizetype first = std::max<qsizetype>(0, rounds.size() - kRoundsSent);
    for (qsizetype i = first; i < rounds.size(); ++i) {
      lines.append(QString::number(i - first + 1) + QStringLiteral(". 用户：") +
                   rounds[i].instruction + QStringLiteral("\n   结果：") + rounds[i].note);
    }
    parts.append(QStringLiteral("之前几轮修改：\n") + lines.join(u'\n'));
  }
  // The instruction is trimmed; an all-blank instruction still leaves the heading line.
  const QString trimmed = instruction.trimmed();
  parts.append(QStringLiteral("用户这次的要求：") + trimmed);
  parts.removeIf([](const QString& p) { return p.isEmpty(); });
  return parts.join(QStringLiteral("\n\n"));
}

}  // namespace kestrel::assistant
