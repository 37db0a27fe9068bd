// Document values to JSON and back.
#include "document/template_codec.h"

#include "document/identifiers.h"
#include "document/json_number.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestrel::document {

QString toQString(const Json& stringValue) {
  // Reads the string by reference; every caller in this file checks is_string first.
  return QString::fromStdString(stringValue.get_ref<const std::string&>());
}

std::string toStd(const QString& text) {
  return text.toStdString();
}

namespace {

// Each reader sets the field only when the value has the right type; the return value says
// whether the key is one the record defines.
bool setString(const Json& v, QString& out) {
  // Always true: a value of the wrong type leaves the field as it was yet counts as known, so it
  // is not kept among the extras; "bold": "yes" leaves bold unchanged and is not written back.
  if (v.is_string()) out = toQString(v);
  return true;
}
bool setNumber(const Json& v, double& out) {
  // Whatever readNumber rejects leaves the field as it was.
  if (auto n = readNumber(v)) out = *n;
  return true;
}
bool setBool(const Json& v, bool& out) {
  if (v.is_boolean()) out = v.get<bool>();
  return true;
}

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  keys.reserve(object.size());
  // The key order as the object iterates, known keys included; JsonExtras receives it together
  // with the unknown members.
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Each kind's reader returns false for keys its kind lacks, so the caller keeps them as unknown:
// "color" on a rectangle, which uses stroke and fill, goes to the extras.
bool patchText(TextProps& p, const std::string& k, const Json& v) {
  if (k == "text") return setString(v, p.text);
  if (k == "fontFamily") return setString(v, p.fontFamily);
  if (k == "fontSize") return setNumber(v, p.fontSize);
  if (k == "bold") return setBool(v, p.bold);
  if (k == "italic") return setBool(v, p.italic);
  if (k == "underline") return setBool(v, p.underline);
  if (k == "align") return setString(v, p.align);
  if (k == "vAlign") return setString(v, p.vAlign);
  if (k == "lineHeight") return setNumber(v, p.lineHeight);
  if (k == "letterSpacing") return setNumber(v, p.letterSpacing);
  if (k == "color") return setString(v, p.color);
  if (k == "autoShrink") return setBool(v, p.autoShrink);
  if (k == "wrap") return setBool(v, p.wrap);
  return false;
}

bool patchBarcode(BarcodeProps& p, const std::string& k, const Json& v) {
  if (k == "kind") return setString(v, p.kind);
  if (k == "value") return setString(v, p.value);
  if (k == "displayRule") return setString(v, p.displayRule);
  if (k == "showText") return setBool(v, p.showText);
  if (k == "textSize") return setNumber(v, p.textSize);
  if (k == "color") return setString(v, p.color);
  if (k == "eclevel") return setString(v, p.eclevel);
  return false;
}

bool patchImage(ImageProps& p, const std::string& k, const Json& v) {
  if (k == "src") return setString(v, p.src);
  if (k == "keepAspect") return setBool(v, p.keepAspect);
  if (k == "naturalW") return setNumber(v, p.naturalW);
  if (k == "naturalH") return setNumber(v, p.naturalH);
  // Three cases: null clears the recolouring, a string sets it, any other type leaves it; each
  // counts as a known key.
  if (k == "ink") {
    if (v.is_null())
      p.ink.reset();
    else if (v.is_string())
      p.ink = toQString(v);
    return true;
  }
  return false;
}

bool patchSymbol(SymbolProps& p, const std::string& k, const Json& v) {
  if (k == "symbolId") return setString(v, p.symbolId);
  if (k == "color") return setString(v, p.color);
  return false;
}

bool patchLine(LineProps& p, const std::string& k, const Json& v) {
  if (k == "strokeWidth") return setNumber(v, p.strokeWidth);
  if (k == "color") return setString(v, p.color);
  if (k == "dash") return setBool(v, p.dash);
  return false;
}

bool patchRect(RectProps& p, const std::string& k, const Json& v) {
  if (k == "strokeWidth") return setNumber(v, p.strokeWidth);
  if (k == "stroke") return setString(v, p.stroke);
  if (k == "fill") return setString(v, p.fill);
  if (k == "cornerRadius") return setNumber(v, p.cornerRadius);
  return false;
}

bool patchEllipse(EllipseProps& p, const std::string& k, const Json& v) {
  if (k == "strokeWidth") return setNumber(v, p.strokeWidth);
  if (k == "stroke") return setString(v, p.stroke);
  if (k == "fill") return setString(v, p.fill);
  if (k == "circle") return setBool(v, p.circle);
  return false;
}

// Dispatches on the stored kind; UnknownProps reaches the final false, so each kind-specific key
// of an unrecognised element type lands in the extras.
bool patchVariant(ElementProps& props, const std::string& k, const Json& v) {
  return std::visit(
      [&](auto& p) -> bool {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, TextProps>) return patchText(p, k, v);
        if constexpr (std::is_same_v<T, BarcodeProps>) return patchBarcode(p, k, v);
        if constexpr (std::is_same_v<T, ImageProps>) return patchImage(p, k, v);
        if constexpr (std::is_same_v<T, SymbolProps>) return patchSymbol(p, k, v);
        if constexpr (std::is_same_v<T, LineProps>) return patchLine(p, k, v);
        if constexpr (std::is_same_v<T, RectProps>) return patchRect(p, k, v);
        if constexpr (std::is_same_v<T, EllipseProps>) return patchEllipse(p, k, v);
        return false;
      },
      props);
}

// Applies one member; false when the element does not define the key.
bool patchElementKey(LabelElement& e, const std::string& k, const Json& v) {
  // Accepted but never changed here, so a patch cannot retype an element or change its id;
  // elementFromJson reads both before its loop.
  if (k == "id" || k == "type") return true;
  if (k == "name") return setString(v, e.name);
  if (k == "x") return setNumber(v, e.x);
  if (k == "y") return setNumber(v, e.y);
  if (k == "w") return setNumber(v, e.w);
  if (k == "h") return setNumber(v, e.h);
  if (k == "rotation") return setNumber(v, e.rotation);
  if (k == "locked") return setBool(v, e.locked);
  if (k == "visible") return setBool(v, e.visible);
  // Null or a blank string clears the condition; a non-blank one is kept as written, untrimmed;
  // other types leave it.
  if (k == "showIf") {
    if (v.is_null()) e.showIf.clear();
    if (v.is_string()) e.showIf = toQString(v).trimmed().isEmpty() ? QString() : toQString(v);
    return true;
  }
  // Shared keys are checked first, so a kind field cannot shadow name, box or flags.
  return patchVariant(e.props, k, v);
}

// Writes every field of the kind, defaults included; only ink is optional. UnknownProps writes
// nothing here, so its data comes back only from the extras.
void variantToJson(const ElementProps& props, Json& out) {
  std::visit(
      [&](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, TextProps>) {
          out["text"] = toStd(p.text);
          out["fontFamily"] = toStd(p.fontFamily);
          out["fontSize"] = numberJson(p.fontSize);
          out["bold"] = p.bold;
          out["italic"] = p.italic;
          out["underline"] = p.underline;
          out["align"] = toStd(p.align);
          out["vAlign"] = toStd(p.vAlign);
          out["lineHeight"] = numberJson(p.lineHeight);
          out["letterSpacing"] = numberJson(p.letterSpacing);
          out["color"] = toStd(p.color);
          out["autoShrink"] = p.autoShrink;
          out["wrap"] = p.wrap;
        } else if constexpr (std::is_same_v<T, BarcodeProps>) {
          out["kind"] = toStd(p.kind);
          out["value"] = toStd(p.value);
          out["displayRule"] = toStd(p.displayRule);
          out["showText"] = p.showText;
          out["textSize"] = numberJson(p.textSize);
          out["color"] = toStd(p.color);
          out["eclevel"] = toStd(p.eclevel);
        } else if constexpr (std::is_same_v<T, ImageProps>) {
          out["src"] = toStd(p.src);
          out["keepAspect"] = p.keepAspect;
          out["naturalW"] = numberJson(p.naturalW);
          out["naturalH"] = numberJson(p.naturalH);
          if (p.ink) out["ink"] = toStd(*p.ink);
        } else if constexpr (std::is_same_v<T, SymbolProps>) {
          out["symbolId"] = toStd(p.symbolId);
          out["color"] = toStd(p.color);
        } else if constexpr (std::is_same_v<T, LineProps>) {
          out["strokeWidth"] = numberJson(p.strokeWidth);
          out["color"] = toStd(p.color);
          out["dash"] = p.dash;
        } else if constexpr (std::is_same_v<T, RectProps>) {
          out["strokeWidth"] = numberJson(p.strokeWidth);
          out["stroke"] = toStd(p.stroke);
          out["fill"] = toStd(p.fill);
          out["cornerRadius"] = numberJson(p.cornerRadius);
        } else if constexpr (std::is_same_v<T, EllipseProps>) {
          out["strokeWidth"] = numberJson(p.strokeWidth);
          out["stroke"] = toStd(p.stroke);
          out["fill"] = toStd(p.fill);
          out["circle"] = p.circle;
        }
      },
      props);
}

ElementProps defaultProps(ElementType type, const QString& typeName) {
  switch (type) {
    case ElementType::Text:
      return TextProps{};
    case ElementType::Barcode:
      return BarcodeProps{};
    case ElementType::Image:
      return ImageProps{};
    case ElementType::Symbol:
      return SymbolProps{};
    case ElementType::Line:
      return LineProps{};
    case ElementType::Rect:
      return RectProps{};
    case ElementType::Ellipse:
      return EllipseProps{};
    case ElementType::Unknown:
      break;
  }
  // Reached for ElementType::Unknown; the type text read from the file is kept in the props.
  return UnknownProps{typeName};
}

}  // namespace

// Shared fields first, then the kind's fields, then merged with the extras read in.
Json elementToJson(const LabelElement& e) {
  Json out = Json::object();
  out["id"] = toStd(e.id);
  out["type"] = toStd(e.typeName());
  out["name"] = toStd(e.name);
  out["x"] = numberJson(e.x);
  out["y"] = numberJson(e.y);
  out["w"] = numberJson(e.w);
  out["h"] = numberJson(e.h);
  out["rotation"] = numberJson(e.rotation);
  out["locked"] = e.locked;
  out["visible"] = e.visible;
  // A blank condition is left out, matching the reader, which treats blank as none.
  if (!e.showIf.trimmed().isEmpty()) out["showIf"] = toStd(e.showIf);
  variantToJson(e.props, out);
  return mergeOrdered(out, e.extras);
}

LabelElement applyElementPatch(const LabelElement& element, const Json& patch) {
  LabelElement e = element;
  // Works on a copy; a patch that is not an object returns that copy unchanged.
  if (!patch.is_object()) return e;
  // The unknown members are copied out so the patch can add and remove them; the extras are
  // rebuilt only if one changed.
  Json unknown = e.extras.unknown();
  bool unknownChanged = false;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    if (patchElementKey(e, it.key(), it.value())) continue;
    // Null on an unknown key deletes it: {"note": null} drops note from the extras. Null on a
    // known key goes through that key's reader instead.
    if (it.value().is_null()) {
      unknownChanged |= unknown.erase(it.key()) > 0;
    } else {
      unknown[it.key()] = it.value();
      unknownChanged = true;
    }
  }
  // The earlier key order is carried over as it was.
  if (unknownChanged) e.extras = JsonExtras(std::move(unknown), e.extras.order());
  return e;
}

std::optional<LabelElement> elementFromJson(const Json& json) {
  // Anything but an object gives nothing, so templateFromJson skips it.
  if (!json.is_object()) return std::nullopt;
  LabelElement e;
  QString typeName;
  if (auto t = json.find("type"); t != json.end() && t->is_string()) typeName = toQString(*t);
  // The kind must be set before the loop, because patchVariant dispatches on the stored kind and
  // the kind-specific keys would otherwise reach the wrong props.
  e.props = defaultProps(elementTypeFromName(typeName), typeName);
  // A missing, non-string or empty id gets a fresh one.
  if (auto id = json.find("id");
      id != json.end() && id->is_string() && !id->get_ref<const std::string&>().empty())
    e.id = toQString(*id);
  else
    e.id = newId();
  Json unknown = Json::object();
  // The loop meets id and type too; patchElementKey accepts them without change, so they stay out
  // of the extras.
  for (auto it = json.begin(); it != json.end(); ++it)
    if (!patchElementKey(e, it.key(), it.value())) unknown[it.key()] = it.value();
  // The order lists every key of the input, known and unknown.
  e.extras = JsonExtras(std::move(unknown), keysOf(json));
  return e;
}

Json labelSizeToJson(const LabelSize& label) {
  Json out = Json::object();
  out["widthMm"] = numberJson(label.widthMm);
  out["heightMm"] = numberJson(label.heightMm);
  out["cornerRadius"] = numberJson(label.cornerRadius);
  return mergeOrdered(out, label.extras);
}

LabelSize labelSizeFromJson(const Json& json) {
  LabelSize label;
  // Not an object: default size with empty extras; inside an object, missing or unreadable numbers
  // keep their defaults.
  if (!json.is_object()) return label;
  Json unknown = Json::object();
  for (auto it = json.begin(); it != json.end(); ++it) {
    const auto& k = it.key();
    if (k == "widthMm")
      setNumber(it.value(), label.widthMm);
    else if (k == "heightMm")
      setNumber(it.value(), label.heightMm);
    else if (k == "cornerRadius")
      setNumber(it.value(), label.cornerRadius);
    else
      unknown[k] = it.value();
  }
  label.extras = JsonExtras(std::move(unknown), keysOf(json));
  return label;
}

Json sheetToJson(const SheetLayout& s) {
  Json out = Json::object();
  out["mode"] = toStd(s.mode);
  out["sheetWidthMm"] = numberJson(s.sheetWidthMm);
  out["sheetHeightMm"] = numberJson(s.sheetHeightMm);
  out["marginTopMm"] = numberJson(s.marginTopMm);
  out["marginRightMm"] = numberJson(s.marginRightMm);
  out["marginBottomMm"] = numberJson(s.marginBottomMm);
  out["marginLeftMm"] = numberJson(s.marginLeftMm);
  out["cols"] = numberJson(s.cols);
  out["rows"] = numberJson(s.rows);
  out["gapXMm"] = numberJson(s.gapXMm);
  out["gapYMm"] = numberJson(s.gapYMm);
  out["fit"] = toStd(s.fit);
  out["center"] = s.center;
  return mergeOrdered(out, s.extras);
}

SheetLayout sheetFromJson(const Json& json) {
  // Values are read as stored, not normalised; computeLayout runs normaliseSheet on them.
  if (!json.is_object()) return SheetLayout{};
  SheetLayout s;
  // A missing or unreadable number takes the fallback: sides and counts 1, margins and gaps 0, the
  // same values atLeast falls back to.
  auto numeric = [&](const char* key, double fallback) {
    auto it = json.find(key);
    if (it == json.end()) return fallback;
    return readNumeric(*it).value_or(fallback);
  };
  auto text = [&](const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? toQString(*it) : QString();
  };
  // A missing or non-string mode or fit becomes empty; normaliseSheet turns an empty mode into
  // "single".
  s.mode = text("mode");
  s.sheetWidthMm = numeric("sheetWidthMm", 1);
  s.sheetHeightMm = numeric("sheetHeightMm", 1);
  s.marginTopMm = numeric("marginTopMm", 0);
  s.marginRightMm = numeric("marginRightMm", 0);
  s.marginBottomMm = numeric("marginBottomMm", 0);
  s.marginLeftMm = numeric("marginLeftMm", 0);
  s.cols = numeric("cols", 1);
  s.rows = numeric("rows", 1);
  s.gapXMm = numeric("gapXMm", 0);
  s.gapYMm = numeric("gapYMm", 0);
  s.fit = text("fit");
  auto center = json.find("center");
  // Only a literal true; the string "true" or the number 1 give false.
  s.center = center != json.end() && center->is_boolean() && center->get<bool>();
  Json unknown = Json::object();
  // Known keys, even those with unusable values, stay out of the extras.
  static const std::set<std::string> known = {
      "mode",           "sheetWidthMm", "sheetHeightMm", "marginTopMm", "marginRightMm",
      "marginBottomMm", "marginLeftMm", "cols",          "rows",        "gapXMm",
      "gapYMm",         "fit",          "center"};
  for (auto it = json.begin(); it != json.end(); ++it)
    if (!known.contains(it.key())) unknown[it.key()] = it.value();
  s.extras = JsonExtras(std::move(unknown), keysOf(json));
  return s;
}

Json mediaToJson(const MediaSettings& m) {
  Json out = Json::object();
  out["type"] = toStd(m.type);
  out["gapMm"] = numberJson(m.gapMm);
  out["rotation"] = numberJson(m.rotation);
  out["mode"] = toStd(m.mode);
  out["darkness"] = numberJson(m.darkness);
  out["speed"] = numberJson(m.speed);
  out["thermal"] = toStd(m.thermal);
  return mergeOrdered(out, m.extras);
}

MediaSettings mediaFromJson(const Json& json, const MediaSettings& base) {
  // Reads over a base, so keys the object lacks keep the base's values.
  MediaSettings m = base;
  if (!json.is_object()) return m;
  // The base's unknown members are kept, and the object's unknown ones are added or replace them.
  Json unknown = m.extras.unknown();
  for (auto it = json.begin(); it != json.end(); ++it) {
    const auto& k = it.key();
    const Json& v = it.value();
    if (k == "type")
      setString(v, m.type);
    else if (k == "gapMm")
      setNumber(v, m.gapMm);
    else if (k == "rotation")
      setNumber(v, m.rotation);
    else if (k == "mode")
      setString(v, m.mode);
    else if (k == "darkness")
      setNumber(v, m.darkness);
    else if (k == "speed")
      setNumber(v, m.speed);
    else if (k == "thermal")
      setString(v, m.thermal);
    else
      unknown[k] = v;
  }
  // The base's key order is kept when it has one; otherwise the object's order is used.
  m.extras =
      JsonExtras(std::move(unknown), m.extras.order().empty() ? keysOf(json) : m.extras.order());
  return m;
}

Json formulaToJson(const Formula& f) {
  Json out = Json::object();
  out["name"] = toStd(f.name);
  out["expr"] = toStd(f.expr);
  // The note is written only when not blank, but untrimmed, unlike a counter's note.
  if (!f.note.trimmed().isEmpty()) out["note"] = toStd(f.note);
  return mergeOrdered(out, f.extras);
}

std::optional<Formula> formulaFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  Formula f;
  Json unknown = Json::object();
  for (auto it = json.begin(); it != json.end(); ++it) {
    const auto& k = it.key();
    if (k == "name")
      setString(it.value(), f.name);
    else if (k == "expr")
      setString(it.value(), f.expr);
    else if (k == "note")
      setString(it.value(), f.note);
    else
      unknown[k] = it.value();
  }
  f.extras = JsonExtras(std::move(unknown), keysOf(json));
  return f;
}

Json counterToJson(const Counter& c) {
  Json out = Json::object();
  out["name"] = toStd(c.name);
  // Start, step and digits are written as plain integers, not through numberJson.
  out["start"] = c.start;
  out["step"] = c.step;
  out["digits"] = c.digits;
  // Optional fields are left out at their defaults: prefix and suffix when empty, resetBy and note
  // when blank (written trimmed), shared only when true.
  if (!c.prefix.isEmpty()) out["prefix"] = toStd(c.prefix);
  if (!c.suffix.isEmpty()) out["suffix"] = toStd(c.suffix);
  if (!c.resetBy.trimmed().isEmpty()) out["resetBy"] = toStd(c.resetBy.trimmed());
  if (c.shared) out["shared"] = true;
  if (!c.note.trimmed().isEmpty()) out["note"] = toStd(c.note.trimmed());
  return mergeOrdered(out, c.extras);
}

std::optional<Counter> counterFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  Counter c;
  auto str = [&](const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? toQString(*it) : QString();
  };
  auto whole = [&](const char* key) -> std::optional<double> {
    auto it = json.find(key);
    if (it == json.end()) return std::nullopt;
    auto n = readNumeric(*it);
    // Magnitudes over 9e15 count as missing, keeping values below 2^53 (about 9.007e15), where
    // doubles hold every integer exactly; trunc goes toward zero, so 2.9 gives 2 and -2.9 gives
    // -2.
    if (!n || std::fabs(*n) > 9.0e15) return std::nullopt;
    return std::trunc(*n);
  };
  QString name = str("name");
  // Braces and line breaks are stripped, then the name is trimmed: " {lot}\n" becomes "lot".
  name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
  name.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  c.name = name.trimmed();
  // An empty name, including a missing or non-string one, drops the counter.
  if (c.name.isEmpty()) return std::nullopt;
  c.start = static_cast<qint64>(whole("start").value_or(1));
  const double step = whole("step").value_or(1);
  // A step that truncates to 0, such as 0.5, becomes 1.
  c.step = step == 0 ? 1 : static_cast<qint64>(step);
  // Digits are clamped to 0–20: 25 gives 20, -3 gives 0, missing gives 0.
  c.digits = static_cast<int>(std::clamp(whole("digits").value_or(0), 0.0, 20.0));
  c.prefix = str("prefix");
  c.suffix = str("suffix");
  c.resetBy = str("resetBy").trimmed();
  auto shared = json.find("shared");
  c.shared = shared != json.end() && shared->is_boolean() && shared->get<bool>();
  c.note = str("note").trimmed();
  static const std::set<std::string> known = {"name",   "start",   "step",   "digits", "prefix",
                                              "suffix", "resetBy", "shared", "note"};
  Json unknown = Json::object();
  for (auto it = json.begin(); it != json.end(); ++it)
    if (!known.contains(it.key())) unknown[it.key()] = it.value();
  c.extras = JsonExtras(std::move(unknown), keysOf(json));
  return c;
}

Json stringMapToJson(const StringMap& map) {
  Json out = Json::object();
  // Entries are visited in the map's insertion order.
  for (const auto& [k, v] : map) out[toStd(k)] = toStd(v);
  return out;
}

StringMap stringMapFromJson(const Json& json) {
  StringMap map;
  if (!json.is_object()) return map;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const Json& v = it.value();
    // Strings are kept as they are, numbers are turned into text by numberText, and booleans,
    // nulls, arrays and objects are dropped.
    if (v.is_string())
      map.set(QString::fromStdString(it.key()), toQString(v));
    else if (v.is_number())
      map.set(QString::fromStdString(it.key()), numberText(v.get<double>()));
  }
  return map;
}

Json templateToJson(const LabelTemplate& t) {
  Json out = Json::object();
  out["version"] = 1;
  out["id"] = toStd(t.id);
  out["name"] = toStd(t.name);
  out["label"] = labelSizeToJson(t.label);
  out["sheet"] = sheetToJson(t.sheet);
  Json elements = Json::array();
  for (const auto& e : t.elements) elements.push_back(elementToJson(e));
  out["elements"] = std::move(elements);
  out["mapping"] = stringMapToJson(t.mapping);
  out["variableDefaults"] = stringMapToJson(t.variableDefaults);
  out["createdAt"] = toStd(t.createdAt);
  out["updatedAt"] = toStd(t.updatedAt);
  // Media is written only when set and formulas and counters only when non-empty, while mapping
  // and defaults are always written.
  if (t.media) out["media"] = mediaToJson(*t.media);
  if (!t.formulas.isEmpty()) {
    Json formulas = Json::array();
    for (const auto& f : t.formulas) formulas.push_back(formulaToJson(f));
    out["formulas"] = std::move(formulas);
  }
  if (!t.counters.isEmpty()) {
    Json counters = Json::array();
    for (const auto& c : t.counters) counters.push_back(counterToJson(c));
    out["counters"] = std::move(counters);
  }
  return mergeOrdered(out, t.extras);
}

LabelTemplate templateFromJson(const Json& json) {
  LabelTemplate t;
  // Not an object: the default template comes back without the id and timestamps filled in below.
  if (!json.is_object()) return t;
  Json unknown = Json::object();
  std::vector<std::string> order;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const auto& k = it.key();
    const Json& v = it.value();
    if (k == "data") continue;  // the attached data source, read by the file reader
    // Every kept key, known ones too, goes into the order; "data" is in neither the order nor the
    // extras.
    order.push_back(k);
    if (k == "version") {
      // never checked; always written as 1
    } else if (k == "id") {
      setString(v, t.id);
    } else if (k == "name") {
      setString(v, t.name);
    } else if (k == "label") {
      t.label = labelSizeFromJson(v);
    } else if (k == "sheet") {
      t.sheet = sheetFromJson(v);
    } else if (k == "elements") {
      // A non-array is ignored; elements that fail to read are skipped one by one and the rest
      // kept.
      if (v.is_array())
        for (const Json& e : v)
          if (auto element = elementFromJson(e)) t.elements.append(*element);
    } else if (k == "mapping") {
      t.mapping = stringMapFromJson(v);
    } else if (k == "variableDefaults") {
      t.variableDefaults = stringMapFromJson(v);
    } else if (k == "createdAt") {
      setString(v, t.createdAt);
    } else if (k == "updatedAt") {
      setString(v, t.updatedAt);
    } else if (k == "media") {
      // A non-object media entry leaves the template without media.
      if (v.is_object()) t.media = mediaFromJson(v);
    } else if (k == "formulas") {
      if (v.is_array())
        for (const Json& f : v)
          if (auto formula = formulaFromJson(f)) t.formulas.append(*formula);
    } else if (k == "counters") {
      if (v.is_array())
        for (const Json& c : v)
          if (auto counter = counterFromJson(c)) t.counters.append(*counter);
    } else {
      unknown[k] = v;
    }
  }
  if (t.id.isEmpty()) t.id = newId();
  // Both missing timestamps take the same moment, so a template lacking both gets equal created
  // and updated times.
  const QString now = nowTimestamp();
  if (t.createdAt.isEmpty()) t.createdAt = now;
  if (t.updatedAt.isEmpty()) t.updatedAt = now;
  t.extras = JsonExtras(std::move(unknown), std::move(order));
  return t;
}

}  // namespace kestrel::document
