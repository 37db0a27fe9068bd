// Field cleaning for the edit assistant.
#include "assistant/edit_cleaning.h"

#include "data/formula_parser.h"
#include "document/json_number.h"
#include "document/template_codec.h"
#include "render/symbol_library.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrel::assistant {

using document::ElementType;

namespace {

// Fields every element type accepts, built once.
const std::set<std::string>& commonFields() {
  static const std::set<std::string> fields = {"name",     "x",      "y",       "w",     "h",
                                               "rotation", "locked", "visible", "showIf"};
  return fields;
}

// Each type's own fields. Unknown, and any type not listed in the switch, falls through to the
// empty set, so only the common fields pass for it.
const std::set<std::string>& typeFields(ElementType type) {
  static const std::set<std::string> text = {
      "text",   "fontFamily", "fontSize",      "bold",  "italic",     "underline", "align",
      "vAlign", "lineHeight", "letterSpacing", "color", "autoShrink", "wrap"};
  static const std::set<std::string> barcode = {"kind",  "value",   "showText",   "textSize",
                                                "color", "eclevel", "displayRule"};
  static const std::set<std::string> line = {"strokeWidth", "color", "dash"};
  static const std::set<std::string> rect = {"strokeWidth", "stroke", "fill", "cornerRadius"};
  static const std::set<std::string> ellipse = {"strokeWidth", "stroke", "fill", "circle"};
  static const std::set<std::string> symbol = {"symbolId", "color"};
  static const std::set<std::string> image = {"keepAspect", "ink"};
  static const std::set<std::string> none;
  switch (type) {
    case ElementType::Text:
      return text;
    case ElementType::Barcode:
      return barcode;
    case ElementType::Line:
      return line;
    case ElementType::Rect:
      return rect;
    case ElementType::Ellipse:
      return ellipse;
    case ElementType::Symbol:
      return symbol;
    case ElementType::Image:
      return image;
    case ElementType::Unknown:
      break;
  }
  return none;
}

// Bounds for std::clamp, both inclusive.
struct Range {
  double low;
  double high;
};

// Takes whatever readNumeric accepts and refuses NaN and infinity. It then clamps to the range, if
// one is given, and rounds to hundredths. For example, x = 123.456 on a 100 mm wide label becomes
// 100.
std::optional<host::Json> cleanNumber(const host::Json& value, std::optional<Range> range) {
  const std::optional<double> number = document::readNumeric(value);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  double n = *number;
  if (range) n = std::clamp(n, range->low, range->high);
  return document::numberJson(document::roundTo100th(n));
}

std::optional<host::Json> cleanRotation(const host::Json& value) {
  const std::optional<double> number = document::readNumeric(value);
  // Beyond this a quarter-turn count no longer fits a double exactly.
  if (!number || !std::isfinite(*number) || std::fabs(*number) > 1e15) return std::nullopt;
  // Snaps to the nearest quarter turn and folds the result into [0, 360). For example, -100 gives
  // round(-1.11) = -1 quarter, so -90, then 270 after adding 360.
  const double quarters = std::round(*number / 90.0);
  double degrees = std::fmod(quarters * 90.0, 360.0);
  if (degrees < 0) degrees += 360.0;
  // The test is also true for -0.0, so a negative zero leaves as plain 0.
  return document::numberJson(degrees == 0 ? 0.0 : degrees);  // never -0
}

// Only boolean true, the exact text "true", or a number equal to 1 count as true. "TRUE", "yes", 2
// and null are all false.
bool truthy(const host::Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) return value.get<std::string>() == "true";
  if (value.is_number()) return value.get<double>() == 1;
  return false;
}

// Non-strings are refused. The text is trimmed and case-folded before the membership test, and the
// normalised form is returned: " Center " gives "center", and with upper set "m" gives "M".
std::optional<host::Json> oneOf(const host::Json& value, const QStringList& allowed,
                                bool upper = false) {
  if (!value.is_string()) return std::nullopt;
  QString text = document::toQString(value).trimmed();
  text = upper ? text.toUpper() : text.toLower();
  if (!allowed.contains(text)) return std::nullopt;
  return document::toStd(text);
}

// Accepts lowercase digits only, so callers lower-case the text first. The callers check the
// length, so an empty view never reaches this.
bool isHex(QStringView digits) {
  return std::all_of(digits.begin(), digits.end(),
                     [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

// nullopt: refused; a null Json: "no colour" (an image's own colours).
std::optional<host::Json> cleanColour(const std::string& field, const host::Json& value) {
  // Non-strings are refused; everything else is trimmed and lower-cased before matching.
  if (!value.is_string()) return std::nullopt;
  const QString text = document::toQString(value).trimmed().toLower();
  // The three-digit form is expanded by doubling each digit: "#AbC" is lowered to "#abc" and
  // becomes "#aabbcc".
  if (text.size() == 4 && text.startsWith(u'#') && isHex(QStringView(text).mid(1))) {
    QString six = QStringLiteral("#");
    for (int i = 1; i < 4; ++i) six += QString(2, text[i]);
    return document::toStd(six);
  }
  if (text.size() == 7 && text.startsWith(u'#') && isHex(QStringView(text).mid(1)))
    return document::toStd(text);
  static const QHash<QString, QString> named = {
      {QStringLiteral("black"), QStringLiteral("#000000")},
      {QStringLiteral("黑"), QStringLiteral("#000000")},
      {QStringLiteral("黑色"), QStringLiteral("#000000")},
      {QStringLiteral("white"), QStringLiteral("#ffffff")},
      {QStringLiteral("白"), QStringLiteral("#ffffff")},
      {QStringLiteral("白色"), QStringLiteral("#ffffff")},
      {QStringLiteral("red"), QStringLiteral("#d4380d")},
      {QStringLiteral("红"), QStringLiteral("#d4380d")},
      {QStringLiteral("红色"), QStringLiteral("#d4380d")},
  };
  // English and Chinese colour names map to fixed hex values.
  if (const auto it = named.constFind(text); it != named.constEnd()) return document::toStd(*it);
  // An empty text counts as "none". Only fill and ink accept it, as "transparent" and null
  // respectively; every other colour field refuses it.
  const bool none = text.isEmpty() || text == u"transparent" || text == u"none";
  if (none && field == "fill") return host::Json("transparent");
  if (none && field == "ink") return host::Json(nullptr);
  return std::nullopt;
}

// Null or blank clears the condition as "". A leading '=' is dropped.
std::optional<host::Json> cleanCondition(const host::Json& value) {
  if (!value.is_string() && !value.is_null()) return std::nullopt;
  QString condition = value.is_null() ? QString() : document::toQString(value).trimmed();
  if (condition.startsWith(u'=')) condition = condition.mid(1).trimmed();
  // The condition is cut to kMaxContentLength before parsing, so a long condition is judged on its
  // shortened form. One that fails to parse is refused.
  condition = condition.left(kMaxContentLength);
  if (condition.isEmpty()) return host::Json("");
  if (!data::parseFormula(condition)) return std::nullopt;
  return document::toStd(condition);
}

}  // namespace

// Strings pass as they are, null becomes empty, and booleans become true or false. Unsigned is
// tested before signed, so integers above the qint64 range stay exact. Finite floats use
// numberText. Arrays, objects and non-finite floats fall through to a compact dump with invalid
// UTF-8 replaced.
QString jsonText(const host::Json& value) {
  if (value.is_string()) return document::toQString(value);
  if (value.is_null()) return {};
  if (value.is_boolean())
    return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.is_number_unsigned()) return QString::number(value.get<quint64>());
  if (value.is_number_integer()) return QString::number(value.get<qint64>());
  if (value.is_number_float() && std::isfinite(value.get<double>()))
    return document::numberText(value.get<double>());
  return QString::fromStdString(value.dump(-1, ' ', false, host::Json::error_handler_t::replace));
}

// A field passes if it is common or belongs to the element's type.
bool fieldAllowed(ElementType type, const std::string& field) {
  return commonFields().count(field) > 0 || typeFields(type).count(field) > 0;
}

// nullopt means the value is refused. x ranges over plus or minus the label width: a 60 mm wide
// label allows [-60, 60]. w and h range from 0.1 to twice the larger side: 60 × 40 gives at most
// 120.
std::optional<host::Json> cleanField(const std::string& field, const host::Json& value,
                                     double widthMm, double heightMm) {
  if (field == "x") return cleanNumber(value, Range{-widthMm, widthMm});
  if (field == "y") return cleanNumber(value, Range{-heightMm, heightMm});
  if (field == "w" || field == "h")
    return cleanNumber(value, Range{0.1, 2 * std::max(widthMm, heightMm)});
  if (field == "rotation") return cleanRotation(value);
  if (field == "fontSize" || field == "textSize") return cleanNumber(value, Range{2, 200});
  if (field == "strokeWidth") return cleanNumber(value, Range{0.05, 10});
  if (field == "lineHeight") return cleanNumber(value, Range{0.5, 3});
  // The ranges the properties panel offers; the renderer was never meant to see more.
  if (field == "letterSpacing") return cleanNumber(value, Range{-2, 10});
  if (field == "cornerRadius") return cleanNumber(value, Range{0, 50});
  // Flags are never refused; any value becomes a boolean through truthy.
  static const std::set<std::string> flags = {"locked",    "visible",    "bold",  "italic",
                                              "underline", "autoShrink", "wrap",  "showText",
                                              "dash",      "keepAspect", "circle"};
  if (flags.count(field)) return host::Json(truthy(value));
  if (field == "align")
    return oneOf(value,
                 {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")});
  if (field == "vAlign")
    return oneOf(value,
                 {QStringLiteral("top"), QStringLiteral("middle"), QStringLiteral("bottom")});
  if (field == "eclevel")
    return oneOf(
        value, {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("Q"), QStringLiteral("H")},
        true);
  // Barcode kinds are matched lower-cased against this fixed list.
  if (field == "kind") {
    static const QStringList kinds = {
        QStringLiteral("code128"),    QStringLiteral("gs1-128"),
        QStringLiteral("ean13"),      QStringLiteral("ean8"),
        QStringLiteral("upca"),       QStringLiteral("code39"),
        QStringLiteral("code93"),     QStringLiteral("interleaved2of5"),
        QStringLiteral("itf14"),      QStringLiteral("qrcode"),
        QStringLiteral("datamatrix"), QStringLiteral("pdf417"),
        QStringLiteral("azteccode")};
    return oneOf(value, kinds);
  }
  if (field == "color" || field == "stroke" || field == "fill" || field == "ink")
    return cleanColour(field, value);
  if (field == "symbolId") {
    // The trimmed id must name a symbol in the library; otherwise it is refused.
    if (!value.is_string()) return std::nullopt;
    const QString id = document::toQString(value).trimmed();
    if (!render::getSymbol(id)) return std::nullopt;
    return document::toStd(id);
  }
  if (field == "showIf") return cleanCondition(value);
  // Names and contents are never refused. Non-strings are converted through jsonText and cut to
  // their limits.
  if (field == "name" || field == "fontFamily")
    return document::toStd(jsonText(value).left(kMaxNameLength));
  if (field == "text" || field == "value" || field == "displayRule")
    return document::toStd(jsonText(value).left(kMaxContentLength));
  return std::nullopt;
}

QString cleanNewVariableName(const QString& name) {
  // Braces, CR and LF are removed anywhere in the name. The name is trimmed, cut, then trimmed
  // again so the cut cannot leave an edge space. For example, "{批号}\n" becomes "批号". An empty
  // result means the name is refused, which is also the outcome for a name containing '|' or
  // starting with '='.
  QString clean = name;
  for (QChar c : u"{}\r\n") clean.remove(c);
  clean = clean.trimmed().left(kMaxNameLength).trimmed();
  if (clean.contains(u'|') || clean.startsWith(u'=')) return {};
  return clean;
}

QString fieldLabel(const std::string& field) {
  // Each field's label for the change list. An unknown field is shown as its own key.
  static const QHash<QString, QString> labels = {
      {QStringLiteral("x"), QStringLiteral("左边")},
      {QStringLiteral("y"), QStringLiteral("上边")},
      {QStringLiteral("w"), QStringLiteral("宽")},
      {QStringLiteral("h"), QStringLiteral("高")},
      {QStringLiteral("rotation"), QStringLiteral("旋转")},
      {QStringLiteral("name"), QStringLiteral("名称")},
      {QStringLiteral("text"), QStringLiteral("文字")},
      {QStringLiteral("value"), QStringLiteral("内容")},
      {QStringLiteral("fontSize"), QStringLiteral("字号")},
      {QStringLiteral("bold"), QStringLiteral("加粗")},
      {QStringLiteral("italic"), QStringLiteral("斜体")},
      {QStringLiteral("underline"), QStringLiteral("下划线")},
      {QStringLiteral("align"), QStringLiteral("对齐")},
      {QStringLiteral("vAlign"), QStringLiteral("垂直对齐")},
      {QStringLiteral("fontFamily"), QStringLiteral("字体")},
      {QStringLiteral("color"), QStringLiteral("颜色")},
      {QStringLiteral("kind"), QStringLiteral("码制")},
      {QStringLiteral("showText"), QStringLiteral("识读文字")},
      {QStringLiteral("textSize"), QStringLiteral("识读文字字号")},
      {QStringLiteral("strokeWidth"), QStringLiteral("线宽")},
      {QStringLiteral("dash"), QStringLiteral("虚线")},
      {QStringLiteral("stroke"), QStringLiteral("边框色")},
      {QStringLiteral("fill"), QStringLiteral("填充")},
      {QStringLiteral("cornerRadius"), QStringLiteral("圆角")},
      {QStringLiteral("circle"), QStringLiteral("正圆")},
      {QStringLiteral("symbolId"), QStringLiteral("符号")},
      {QStringLiteral("locked"), QStringLiteral("锁定")},
      {QStringLiteral("visible"), QStringLiteral("可见")},
      {QStringLiteral("wrap"), QStringLiteral("换行")},
      {QStringLiteral("autoShrink"), QStringLiteral("自动缩字")},
      {QStringLiteral("lineHeight"), QStringLiteral("行距")},
      {QStringLiteral("letterSpacing"), QStringLiteral("字距")},
      {QStringLiteral("eclevel"), QStringLiteral("纠错")},
      {QStringLiteral("keepAspect"), QStringLiteral("保持比例")},
      {QStringLiteral("ink"), QStringLiteral("线条颜色")},
  };
  const QString key = QString::fromStdString(field);
  return labels.value(key, key);
}

QString changeValueText(const host::Json& value) {
  // Booleans become the yes and no words. Other text longer than 24 characters is cut to 24 plus
  // "…": a 30-character text shows its first 24.
  if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("是") : QStringLiteral("否");
  const QString text = jsonText(value);
  if (text.size() > 24) return text.left(24) + QStringLiteral("…");
  return text;
}

}  // namespace kestrel::assistant
