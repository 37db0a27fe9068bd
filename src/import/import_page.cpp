/*
 * Writes an ImportPage to JSON and reads it back. The writer emits every list and absent optionals
 * as null, except showText and textSize, which it leaves out. The reader goes field by field
 * through the small getters below; each turns a missing key or a wrong JSON type into the struct's
 * default. Only a missing or invalid page size makes reading fail.
 */
#include "import/import_page.h"

#include "document/template_codec.h"

#include <cmath>

namespace kestrel::import {

using document::Json;
using document::toQString;
using document::toStd;

namespace {

// Non-finite values (NaN, ±infinity) also fall back, so no later geometry sees them.
double number(const Json& o, const char* key, double fallback = 0) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return fallback;
  const double v = it->get<double>();
  return std::isfinite(v) ? v : fallback;
}

QString text(const Json& o, const char* key, const QString& fallback = {}) {
  const auto it = o.find(key);
  return it != o.end() && it->is_string() ? toQString(*it) : fallback;
}

bool flag(const Json& o, const char* key, bool fallback = false) {
  const auto it = o.find(key);
  return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::optional<QString> optionalText(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return std::nullopt;
  return toQString(*it);
}

// Returns a reference to a static empty array when the key is missing or not an array, so callers
// can always run a range-for over the result.
const Json& list(const Json& o, const char* key) {
  static const Json empty = Json::array();
  const auto it = o.find(key);
  return it != o.end() && it->is_array() ? *it : empty;
}

// Natural size defaults to 1 rather than 0, so a missing value cannot leave a zero size behind.
ImportPicture pictureFrom(const Json& j) {
  ImportPicture p;
  p.x = number(j, "x");
  p.y = number(j, "y");
  p.w = number(j, "w");
  p.h = number(j, "h");
  p.rotation = number(j, "rotation");
  p.src = text(j, "src");
  p.naturalW = number(j, "naturalW", 1);
  p.naturalH = number(j, "naturalH", 1);
  p.artwork = flag(j, "artwork");
  return p;
}

Json pictureJson(const ImportPicture& p) {
  return Json{{"x", p.x},
              {"y", p.y},
              {"w", p.w},
              {"h", p.h},
              {"rotation", p.rotation},
              {"src", toStd(p.src)},
              {"naturalW", p.naturalW},
              {"naturalH", p.naturalH},
              {"artwork", p.artwork}};
}

}  // namespace

// Optionals that are absent become JSON null, except showText and textSize, which are left out.
// importPageFromJson treats null and a missing key the same way.
Json importPageToJson(const ImportPage& page) {
  Json j = Json::object();
  j["pageNo"] = page.pageNo;
  j["widthMm"] = page.widthMm;
  j["heightMm"] = page.heightMm;
  if (!page.preview.isEmpty()) {
    // Only the PNG signature is checked; any other preview bytes are labelled JPEG.
    const bool png = page.preview.startsWith("\x89PNG");
    j["preview"] = std::string(png ? "data:image/png;base64," : "data:image/jpeg;base64,") +
                   page.preview.toBase64().toStdString();
  }
  Json texts = Json::array();
  for (const ImportText& t : page.texts)
    texts.push_back({{"text", toStd(t.text)},
                     {"x", t.x},
                     {"y", t.y},
                     {"w", t.w},
                     {"h", t.h},
                     {"fontSize", t.fontSize},
                     {"fontFamily", toStd(t.fontFamily)},
                     {"font", toStd(t.font)},
                     {"bold", t.bold},
                     {"italic", t.italic},
                     {"rotation", t.rotation}});
  j["texts"] = texts;
  Json rects = Json::array();
  for (const ImportRect& r : page.rects) {
    Json o{{"x", r.x}, {"y", r.y}, {"w", r.w}, {"h", r.h}};
    // An unfilled or unstroked rectangle is written as null, and the reader turns null back into
    // an empty optional.
    o["fill"] = r.fill ? Json(toStd(*r.fill)) : Json(nullptr);
    o["stroke"] = r.stroke ? Json{{"color", toStd(r.stroke->color)},
                                  {"width", r.stroke->width},
                                  {"dash", r.stroke->dash}}
                           : Json(nullptr);
    rects.push_back(o);
  }
  j["rects"] = rects;
  Json segs = Json::array();
  for (const ImportSegment& s : page.segs)
    segs.push_back({{"x1", s.x1},
                    {"y1", s.y1},
                    {"x2", s.x2},
                    {"y2", s.y2},
                    {"color", toStd(s.color)},
                    {"width", s.width},
                    {"dash", s.dash}});
  j["segs"] = segs;
  Json images = Json::array();
  for (const ImportPicture& p : page.images) images.push_back(pictureJson(p));
  j["images"] = images;
  Json codes = Json::array();
  for (const ImportBarcode& b : page.barcodes) {
    Json o{{"x", b.x}, {"y", b.y}, {"w", b.w}, {"h", b.h}, {"twoD", b.twoD}};
    o["kind"] = b.kind ? Json(toStd(*b.kind)) : Json(nullptr);
    o["value"] = b.value ? Json(toStd(*b.value)) : Json(nullptr);
    // These two keys are written only when set, so a round trip keeps "unknown" apart from false
    // or zero.
    if (b.showText) o["showText"] = *b.showText;
    if (b.textSize) o["textSize"] = *b.textSize;
    codes.push_back(o);
  }
  j["barcodes"] = codes;
  Json warnings = Json::array();
  for (const QString& w : page.warnings) warnings.push_back(toStd(w));
  j["warnings"] = warnings;
  if (page.backdrop) j["backdrop"] = pictureJson(*page.backdrop);
  return j;
}

// Fails on a non-object or on a missing, non-positive or non-finite width or height. Every other
// field falls back to a default, and list entries that are not objects are skipped.
host::Result<ImportPage> importPageFromJson(const Json& j) {
  if (!j.is_object()) return host::fail(QStringLiteral("解析失败：页面数据不是一个对象"));
  ImportPage page;
  // A fractional number is truncated by the int cast; a missing one gives page 1.
  page.pageNo = int(number(j, "pageNo", 1));
  const auto size = [&](const char* key) -> std::optional<double> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || v <= 0) return std::nullopt;
    return v;
  };
  const auto w = size("widthMm");
  const auto h = size("heightMm");
  if (!w || !h) return host::fail(QStringLiteral("解析失败：页面尺寸无效"));
  page.widthMm = *w;
  page.heightMm = *h;
  // Only data URLs are read: the Base64 after the first comma becomes the preview. With no comma,
  // or a comma at index 0, the preview stays empty.
  if (const QString preview = text(j, "preview"); preview.startsWith(u"data:")) {
    const qsizetype comma = preview.indexOf(u',');
    if (comma > 0) page.preview = QByteArray::fromBase64(preview.mid(comma + 1).toLatin1());
  }
  for (const Json& o : list(j, "texts")) {
    if (!o.is_object()) continue;
    ImportText t;
    t.text = text(o, "text");
    t.x = number(o, "x");
    t.y = number(o, "y");
    t.w = number(o, "w");
    t.h = number(o, "h");
    t.fontSize = number(o, "fontSize", 10);
    // Passing the current value as the fallback keeps ImportText's default family when the key is
    // missing.
    t.fontFamily = text(o, "fontFamily", t.fontFamily);
    t.font = text(o, "font");
    t.bold = flag(o, "bold");
    t.italic = flag(o, "italic");
    t.rotation = number(o, "rotation");
    page.texts.append(t);
  }
  for (const Json& o : list(j, "rects")) {
    if (!o.is_object()) continue;
    ImportRect r;
    r.x = number(o, "x");
    r.y = number(o, "y");
    r.w = number(o, "w");
    r.h = number(o, "h");
    r.fill = optionalText(o, "fill");
    // An empty fill or "none" counts as unfilled, the same as a missing fill.
    if (r.fill && (r.fill->isEmpty() || *r.fill == u"none")) r.fill.reset();
    if (const auto s = o.find("stroke"); s != o.end() && s->is_object())
      r.stroke = ImportStroke{text(*s, "color", QStringLiteral("#000000")),
                              number(*s, "width", 0.1), flag(*s, "dash")};
    page.rects.append(r);
  }
  for (const Json& o : list(j, "segs")) {
    if (!o.is_object()) continue;
    // The values follow ImportSegment's field order: the two ends, then colour, width and dash.
    page.segs.append({number(o, "x1"), number(o, "y1"), number(o, "x2"), number(o, "y2"),
                      text(o, "color", QStringLiteral("#000000")), number(o, "width", 0.1),
                      flag(o, "dash")});
  }
  for (const Json& o : list(j, "images"))
    if (o.is_object()) page.images.append(pictureFrom(o));
  for (const Json& o : list(j, "barcodes")) {
    if (!o.is_object()) continue;
    ImportBarcode b;
    b.x = number(o, "x");
    b.y = number(o, "y");
    b.w = number(o, "w");
    b.h = number(o, "h");
    b.twoD = flag(o, "twoD");
    b.kind = optionalText(o, "kind");
    b.value = optionalText(o, "value");
    if (const auto s = o.find("showText"); s != o.end() && s->is_boolean())
      b.showText = s->get<bool>();
    if (const auto s = o.find("textSize"); s != o.end() && s->is_number())
      b.textSize = number(o, "textSize", 8);
    page.barcodes.append(b);
  }
  for (const Json& o : list(j, "warnings"))
    if (o.is_string()) page.warnings.append(toQString(o));
  if (const auto b = j.find("backdrop"); b != j.end() && b->is_object())
    page.backdrop = pictureFrom(*b);
  return page;
}

}  // namespace kestrel::import
