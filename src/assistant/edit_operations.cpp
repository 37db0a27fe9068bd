// The edit operations: update, add, remove, label, rename_variable, set_default and
// rename_template, each checked, cleaned and described.
#include "assistant/edit_operations.h"

#include "assistant/edit_cleaning.h"
#include "assistant/json_extraction.h"
#include "assistant/variable_naming.h"
#include "data/placeholder.h"
#include "data/system_variables.h"
#include "data/variable_rename.h"
#include "document/element_factory.h"
#include "document/json_number.h"
#include "document/template_codec.h"
#include "render/symbol_library.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kestrel::assistant {

using document::ElementType;
using document::LabelElement;
using document::LabelTemplate;
using document::toQString;
using document::toStd;

namespace {

// How many refused field names one skipped line lists before it stops.
constexpr int kListedFields = 20;

// Wraps a name in 「」 corner brackets for change and skipped lines; an empty name still shows as
// 「」, so the line stays readable.
QString quoted(const QString& name) {
  return QStringLiteral("「") + name + QStringLiteral("」");
}

// Shows at most kListedFields names, each cut to 40 characters and joined by 、. With 23 refused
// fields, the first 20 are listed and "…" marks the other three.
QString joinedFieldNames(const QStringList& names) {
  QStringList shown;
  for (const QString& name : names.mid(0, kListedFields)) shown.append(name.left(40));
  QString text = shown.join(QStringLiteral("、"));
  if (names.size() > kListedFields) text += QStringLiteral("…");
  return text;
}

// Returns null when `object` is not an object or lacks `key`, so callers can pass any part of a
// reply without checking its shape. The pointer points into `object` and is valid only while it
// lives.
const host::Json* member(const host::Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A missing member gives an empty string; any other value goes through jsonText, so the number 5
// reads as "5" and true as "true".
QString memberText(const host::Json& object, const char* key) {
  const host::Json* value = member(object, key);
  return value ? jsonText(*value) : QString();
}

// A name a rename may not land on: a variable in use, a calculated field, a counter or a
// system variable.
bool nameTaken(const LabelTemplate& tpl, const QString& name) {
  // Checks the variables used in content and the system variables first, then the formulas and
  // counters by exact name.
  if (contentVariables(tpl).contains(name) || data::isSystemVariable(name)) return true;
  for (const auto& f : tpl.formulas)
    if (f.name == name) return true;
  for (const auto& c : tpl.counters)
    if (c.name == name) return true;
  return false;
}

// Numbers are compared as doubles, so an integer 3 and a float 3.0 count as equal. When either
// side counts as empty (null, or an empty string per the check), both must be empty. Otherwise
// plain JSON equality decides.
bool sameValue(const host::Json& current, const host::Json& cleaned) {
  if (current.is_number() && cleaned.is_number())
    return current.get<double>() == cleaned.get<double>();
  const bool currentEmpty = current.is_null() || (current.is_string() && current.empty());
  const bool cleanedEmpty = cleaned.is_null() || (cleaned.is_string() && cleaned.empty());
  if (currentEmpty || cleanedEmpty) return currentEmpty && cleanedEmpty;
  return current == cleaned;
}

// `values` holds the cleaned fields keyed by name, ready to patch or build an element with.
// `dropped` holds the refused names for one skipped line.
struct CleanedFields {
  host::Json values = host::Json::object();
  QStringList dropped;
};

// Clamping uses the working label's current size, so a `label` operation earlier in the same reply
// changes the bounds that later fields are cleaned against.
CleanedFields cleanFields(const host::Json& fields, ElementType type, const LabelTemplate& work) {
  CleanedFields out;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    const std::string& key = it.key();
    // `id` and `type` are passed over silently and never reported as dropped, because an element's
    // identity and kind are not patched.
    if (key == "id" || key == "type") continue;
    if (!fieldAllowed(type, key)) {
      out.dropped.append(QString::fromStdString(key));
      continue;
    }
    auto value = cleanField(key, it.value(), work.label.widthMm, work.label.heightMm);
    if (!value) {
      out.dropped.append(QString::fromStdString(key));
      continue;
    }
    out.values[key] = std::move(*value);
  }
  return out;
}

// Runs operations one by one against its own copy of the template held in `result_`. Each
// operation sees what the earlier ones did: after a `remove`, an `update` naming the same id is
// skipped as not found.
class Applier {
 public:
  explicit Applier(const LabelTemplate& tpl) { result_.tpl = tpl; }

  // Dispatches on the `op` text. An unknown kind becomes a skipped line showing its first 40
  // characters. Any std::exception thrown by a handler is turned into a skipped line as well, so
  // the remaining operations still run.
  void run(const host::Json& op) {
    const QString kind = memberText(op, "op");
    try {
      if (kind == u"update") return update(op);
      if (kind == u"add") return add(op);
      if (kind == u"remove") return remove(op);
      if (kind == u"label") return label(op);
      if (kind == u"rename_variable") return renameVariable(op);
      if (kind == u"set_default") return setDefault(op);
      if (kind == u"rename_template") return renameTemplate(op);
      skip(QStringLiteral("不认识的指令 ") + kind.left(40));
    } catch (const std::exception& error) {
      skip(QStringLiteral("执行 ") + kind.left(40) + QStringLiteral(" 出错：") +
           QString::fromUtf8(error.what()));
    }
  }

  // Moves the result out; the Applier holds nothing useful afterwards.
  EditResult take() { return std::move(result_); }
  // Lets applyOperations append the over-limit line before take().
  EditResult& result() { return result_; }

 private:
  LabelTemplate& work() { return result_.tpl; }
  void change(const QString& line) { result_.changes.append(line); }
  void skip(const QString& line) { result_.skipped.append(line); }

  // Fields that were refused are reported but do not stop the rest. Each kept value is compared
  // with the element's JSON form, and only differing fields are patched and described. For
  // example, fontSize 9 patched to 12 gives "修改「name」：<label> 9 → 12".
  void update(const host::Json& op) {
    const QString id = memberText(op, "id");
    const qsizetype index = work().indexOf(id);
    if (id.isEmpty() || index < 0) return skip(QStringLiteral("修改：找不到组件 ") + id.left(40));
    // The reference is read by applyElementPatch before the slot it refers to is overwritten.
    const LabelElement& element = work().elements[index];
    const QString name = quoted(element.name);
    const host::Json* patch = member(op, "patch");
    if (!patch || !patch->is_object())
      return skip(QStringLiteral("修改") + name + QStringLiteral("：没有给出字段"));
    const CleanedFields fields = cleanFields(*patch, element.type(), work());
    if (!fields.dropped.isEmpty())
      skip(QStringLiteral("修改") + name + QStringLiteral("：忽略不支持的字段 ") +
           joinedFieldNames(fields.dropped));
    const host::Json current = document::elementToJson(element);
    host::Json differing = host::Json::object();
    QStringList description;
    for (auto it = fields.values.begin(); it != fields.values.end(); ++it) {
      const auto found = current.find(it.key());
      // A field absent from the element's JSON counts as null, so setting it to an empty value is
      // no change.
      const host::Json before = found == current.end() ? host::Json(nullptr) : *found;
      if (sameValue(before, it.value())) continue;
      differing[it.key()] = it.value();
      description.append(fieldLabel(it.key()) + u' ' + changeValueText(before) +
                         QStringLiteral(" → ") + changeValueText(it.value()));
    }
    // A patch that matches the element field for field rewrites nothing and adds no change line.
    if (differing.empty()) return;
    work().elements[index] = document::applyElementPatch(element, differing);
    change(QStringLiteral("修改") + name + QStringLiteral("：") +
           description.join(QStringLiteral("，")));
  }

  void add(const host::Json& op) {
    const host::Json* given = member(op, "element");
    // A missing or non-object `element` becomes an empty object; its empty type then fails the
    // check below and is shown as "(空)".
    const host::Json fields = given && given->is_object() ? *given : host::Json::object();
    const QString typeName = memberText(fields, "type").left(40);
    const ElementType type = document::elementTypeFromName(typeName);
    // Only these six types can be added; an image or any other type is refused here.
    const bool supported = type == ElementType::Text || type == ElementType::Barcode ||
                           type == ElementType::Line || type == ElementType::Rect ||
                           type == ElementType::Ellipse || type == ElementType::Symbol;
    if (!supported) {
      return skip(QStringLiteral("新增：不支持的类型 ") +
                  (typeName.isEmpty() ? QStringLiteral("(空)") : typeName));
    }
    const CleanedFields cleaned = cleanFields(fields, type, work());
    if (!cleaned.dropped.isEmpty())
      skip(QStringLiteral("新增 ") + typeName + QStringLiteral("：忽略字段 ") +
           joinedFieldNames(cleaned.dropped));
    const host::Json& values = cleaned.values;

    std::optional<document::SymbolInfo> symbolInfo;
    // Without a symbolId the symbol defaults to "ce". An id the library does not know leaves
    // symbolInfo empty for makeElement to handle.
    if (type == ElementType::Symbol) {
      const QString id =
          values.contains("symbolId") ? toQString(values.at("symbolId")) : QStringLiteral("ce");
      if (const render::SymbolDef* def = render::getSymbol(id))
        symbolInfo = document::SymbolInfo{def->name, def->aspect(), def->h};
    }
    LabelElement element = document::makeElement(type, values, symbolInfo);
    // For a line, an explicit `h` is written back after makeElement, so the given value wins over
    // whatever makeElement set.
    if (auto* line = element.line(); line && values.contains("h"))
      element.h = values.at("h").get<double>();
    if (auto* text = element.text()) {
      if (!values.contains("name")) {
        // Without a given name, a text is named from its text: braces stripped, whitespace
        // collapsed, first 10 characters. "{{批号}}  A1" becomes "批号 A1"; if that is empty, the
        // type's default name is used.
        QString fromText = text->text;
        fromText.remove(QStringLiteral("{{")).remove(QStringLiteral("}}"));
        fromText = fromText.simplified().left(10);
        element.name = fromText.isEmpty() ? document::makeElement(type).name : fromText;
      }
      if (!values.contains("h")) {
        // Height estimate: points × 0.3528 mm/pt × lineHeight × lines + 1, at least 3 mm. At 9 pt,
        // lineHeight 1.2 and two lines: 3.1752 × 1.2 × 2 + 1 = 8.62048, stored as 8.62.
        const qsizetype lines = text->text.count(u'\n') + 1;
        element.h = document::roundTo100th(
            std::max(3.0, text->fontSize * 0.3528 * text->lineHeight * lines + 1));
      }
    }
    // Made unique only after the name is final, so a derived or default name cannot repeat an
    // existing one.
    element.name = document::uniqueElementName(work(), element.name);
    work().elements.append(element);

    QString word;
    // Only supported types reach this point, so `default` stands for Symbol.
    switch (type) {
      case ElementType::Text:
        word = QStringLiteral("文本");
        break;
      case ElementType::Barcode:
        word = QStringLiteral("条码");
        break;
      case ElementType::Line:
        word = QStringLiteral("线条");
        break;
      case ElementType::Rect:
        word = QStringLiteral("矩形");
        break;
      case ElementType::Ellipse:
        word = element.ellipse()->circle ? QStringLiteral("圆") : QStringLiteral("椭圆");
        break;
      default:
        word = QStringLiteral("符号");
        break;
    }
    QString line = QStringLiteral("新增") + word + quoted(element.name);
    // Only texts and barcodes show their content, cut to 30 characters.
    if (const auto content = element.content(); content && (element.text() || element.barcode()))
      line += QStringLiteral("：") + content->left(30);
    change(line);
  }

  void remove(const host::Json& op) {
    const QString id = memberText(op, "id");
    const qsizetype index = work().indexOf(id);
    if (id.isEmpty() || index < 0) return skip(QStringLiteral("删除：找不到组件 ") + id.left(40));
    // The name is copied before removal because the element is gone afterwards.
    const QString name = work().elements[index].name;
    work().elements.removeAt(index);
    change(QStringLiteral("删除") + quoted(name));
  }

  void label(const host::Json& op) {
    // A missing, unreadable or non-finite size keeps the current value. Otherwise it is clamped to
    // 5–1000 mm and rounded to 0.01: 2000 becomes 1000, 3.456 becomes 3.46.
    const auto sizeOf = [&op](const char* key, double current) {
      const host::Json* value = member(op, key);
      const std::optional<double> n = value ? document::readNumeric(*value) : std::nullopt;
      if (!n || !std::isfinite(*n)) return current;
      return document::roundTo100th(std::clamp(*n, 5.0, 1000.0));
    };
    const double oldW = work().label.widthMm;
    const double oldH = work().label.heightMm;
    const double newW = sizeOf("widthMm", oldW);
    const double newH = sizeOf("heightMm", oldH);
    // Resizing the label never moves or clamps any element.
    if (newW == oldW && newH == oldH) return;
    work().label.widthMm = newW;
    work().label.heightMm = newH;
    using document::numberText;
    change(QStringLiteral("标签尺寸 ") + numberText(oldW) + QStringLiteral("×") + numberText(oldH) +
           QStringLiteral(" → ") + numberText(newW) + QStringLiteral("×") + numberText(newH) +
           QStringLiteral(" mm"));
  }

  void renameVariable(const host::Json& op) {
    const QString from = memberText(op, "from").trimmed().left(kMaxNameLength);
    const QString rawTo = memberText(op, "to");
    // `from` must be a variable used in content; formulas, counters and defaults alone do not
    // count.
    if (!contentVariables(work()).contains(from))
      return skip(QStringLiteral("重命名变量：没有变量") + quoted(from));
    const QString to = cleanNewVariableName(rawTo);
    // Renaming to the same name is refused too, because `from` is already in use and so counts as
    // taken. The skipped line shows the requested name as cleanVariableName leaves it, capped,
    // even where cleanNewVariableName emptied it.
    if (to.isEmpty() || nameTaken(work(), to)) {
      return skip(QStringLiteral("重命名变量") + quoted(from) + QStringLiteral("：新名字") +
                  quoted(data::cleanVariableName(rawTo).left(kMaxNameLength)) +
                  QStringLiteral("为空或已存在"));
    }
    // renameVariables returns a whole new template, which replaces the working copy.
    work() = data::renameVariables(work(), {{from, to}});
    change(QStringLiteral("变量") + quoted(from) + QStringLiteral("改名为") + quoted(to));
  }

  void setDefault(const host::Json& op) {
    // A name that cleans to empty is ignored without any skipped line. The name does not have to
    // be a variable used in the template.
    const QString name = cleanNewVariableName(memberText(op, "name"));
    if (name.isEmpty()) return;
    const host::Json* given = member(op, "value");
    // A missing or null value sets an empty default; a number or boolean is stored as its text,
    // capped to kMaxContentLength.
    const QString value = (given ? jsonText(*given) : QString()).left(kMaxContentLength);
    if (const auto current = work().variableDefaults.get(name); current && *current == value)
      return;
    work().variableDefaults.set(name, value);
    change(QStringLiteral("变量") + quoted(name) + QStringLiteral("示例值设为") +
           quoted(value.left(30)));
  }

  void renameTemplate(const host::Json& op) {
    // Trimmed again after the cut, because capping can leave trailing spaces. An empty name or the
    // current name is ignored without a skipped line.
    const QString name = memberText(op, "name").trimmed().left(kMaxTemplateNameLength).trimmed();
    if (name.isEmpty() || name == work().name) return;
    const QString old = work().name;
    work().name = name;
    change(QStringLiteral("模板名") + quoted(old) + QStringLiteral("→") + quoted(name));
  }

  EditResult result_;
};

}  // namespace

EditReply readEditReply(const host::Json& reply) {
  EditReply out;
  if (const host::Json* ops = member(reply, "ops"); ops && ops->is_array()) {
    for (const host::Json& op : *ops) {
      if (!op.is_object()) continue;
      // Non-objects are dropped before counting, so they appear in neither `ops` nor
      // `beyondLimit`.
      if (out.ops.size() < static_cast<std::size_t>(kMaxOperations))
        out.ops.push_back(op);
      else
        ++out.beyondLimit;
    }
  }
  if (const host::Json* note = member(reply, "note"); note && note->is_string())
    out.note = toQString(*note).left(kMaxNoteLength);
  return out;
}

host::Result<EditReply> parseEditReply(const QString& replyText) {
  auto json = extractJson(replyText);
  // A reply with no extractable JSON fails with the extraction's own message.
  if (!json) return host::Failure{json.error()};
  return readEditReply(json.value());
}

EditResult applyOperations(const LabelTemplate& tpl, const EditReply& reply) {
  Applier applier(tpl);
  // The limit is applied again here because an EditReply may be built without readEditReply. With
  // 503 object operations read by readEditReply, `ops` holds 500, `beyondLimit` is 3, and the
  // skipped line reads "指令超过 500 条，其余 3 条没有执行".
  const std::size_t count = reply.ops.is_array() ? reply.ops.size() : 0;
  const std::size_t applied = std::min<std::size_t>(count, kMaxOperations);
  for (std::size_t i = 0; i < applied; ++i) applier.run(reply.ops[i]);
  const std::size_t beyond = count - applied + reply.beyondLimit;
  if (beyond > 0) {
    applier.result().skipped.append(
        QStringLiteral("指令超过 %1 条，其余 %2 条没有执行").arg(kMaxOperations).arg(beyond));
  }
  EditResult result = applier.take();
  result.note = reply.note;
  return result;
}

QString roundNote(const EditResult& result) {
  // With neither a note nor any change, the round's note is empty.
  if (!result.note.isEmpty()) return result.note;
  return result.changes.join(QStringLiteral("；"));
}

}  // namespace kestrel::assistant
