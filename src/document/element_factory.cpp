// Element factories: defaults and geometry of every new object.
#include "document/element_factory.h"

#include "document/identifiers.h"
#include "document/json_number.h"
#include "document/template_codec.h"

#include <QSet>

namespace kestrel::document {

// Returns the same fixed text on every call, so every new 2D code starts with identical content.
QString sampleWebAddress() {
  return QStringLiteral("https://example.com/p/6901234567892");
}
QString sampleBarcodeValue() {
  return QStringLiteral("6901234567892");
}

// The template gets a fresh id, and both timestamps are taken from one clock read, so a new
// template's createdAt equals its updatedAt.
LabelTemplate newTemplate(double widthMm, double heightMm) {
  LabelTemplate t;
  t.id = newId();
  t.label.widthMm = widthMm;
  t.label.heightMm = heightMm;
  t.createdAt = t.updatedAt = nowTimestamp();
  return t;
}

namespace {

// Returns nothing when the overrides are not an object, when the key is absent, or when its value
// is not a finite JSON number (readNumber), so a text such as "12" does not count as an override.
std::optional<double> overrideNumber(const Json& overrides, const char* key) {
  if (!overrides.is_object()) return std::nullopt;
  auto it = overrides.find(key);
  return it == overrides.end() ? std::nullopt : readNumber(*it);
}

LabelElement baseElement(ElementProps props, const QString& name, double x, double y, double w,
                         double h) {
  LabelElement e;
  e.id = newId();
  e.name = name;
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  e.props = std::move(props);
  return e;
}

}  // namespace

// Each type first gets its defaults, then the overrides are applied, and then the geometry rules
// below are enforced on the result, so those rules win over any w or h in the overrides. Unknown
// falls back to the ellipse defaults.
LabelElement makeElement(ElementType type, const Json& overrides,
                         const std::optional<SymbolInfo>& symbol) {
  LabelElement e;
  switch (type) {
    case ElementType::Text:
      e = baseElement(TextProps{}, QStringLiteral("文本"), 3, 3, 30, 6);
      break;
    case ElementType::Barcode: {
      BarcodeProps b;
      // Only the exact kinds qrcode, datamatrix and azteccode get square geometry and the sample
      // web address. Any other kind, including one missing from the overrides, keeps bar-code
      // geometry with visible text.
      if (overrides.is_object())
        if (auto k = overrides.find("kind"); k != overrides.end() && k->is_string())
          b.kind = toQString(*k);
      // PDF417 is a 2D code for contents but has the bar-code geometry.
      const bool square = b.kind == u"qrcode" || b.kind == u"datamatrix" || b.kind == u"azteccode";
      if (square) {
        b.value = sampleWebAddress();
        b.showText = false;
        e = baseElement(b, QStringLiteral("二维码"), 3, 12, 15, 15);
      } else {
        b.value = sampleBarcodeValue();
        b.showText = true;
        e = baseElement(b, QStringLiteral("条码"), 3, 12, 40, 12);
      }
      break;
    }
    case ElementType::Image:
      e = baseElement(ImageProps{}, QStringLiteral("图片"), 3, 3, 20, 20);
      break;
    case ElementType::Symbol: {
      // The height comes from the override "h", then the symbol's positive defaultHeight, then 8.
      // For example, a defaultHeight of 8 and an aspect of 1.5 give a width of 12.
      const double h =
          overrideNumber(overrides, "h")
              .value_or(symbol && symbol->defaultHeight > 0 ? symbol->defaultHeight : 8);
      const double aspect = symbol && symbol->aspect > 0 ? symbol->aspect : 1;
      e = baseElement(SymbolProps{},
                      symbol && !symbol->name.isEmpty() ? symbol->name : QStringLiteral("符号"), 2,
                      2, roundTo100th(h * aspect), h);
      break;
    }
    case ElementType::Line:
      e = baseElement(LineProps{}, QStringLiteral("线条"), 3, 20, 40, 0.3);
      break;
    case ElementType::Rect:
      e = baseElement(RectProps{}, QStringLiteral("矩形"), 3, 3, 30, 15);
      break;
    case ElementType::Ellipse:
    case ElementType::Unknown:
      e = baseElement(EllipseProps{}, QStringLiteral("椭圆"), 3, 3, 14, 14);
      break;
  }
  // A line's height always equals its stroke width after patching, so an "h" override on a line
  // has no lasting effect.
  e = applyElementPatch(e, overrides);
  if (auto* line = e.line()) e.h = line->strokeWidth;
  // A circle's side comes from the override "w", then "h", then 14. With overrides {"h":10}, the
  // circle becomes 10 by 10.
  if (auto* ellipse = e.ellipse(); ellipse && ellipse->circle) {
    const double side =
        overrideNumber(overrides, "w").value_or(overrideNumber(overrides, "h").value_or(14));
    e.w = e.h = side;
  }
  // The width is recomputed from the final, possibly patched, height unless "w" was given
  // explicitly. For example, h 5 with an aspect of 2.5 gives a width of 12.5.
  if (e.symbol() && symbol && symbol->aspect > 0 && !overrideNumber(overrides, "w"))
    e.w = roundTo100th(e.h * symbol->aspect);
  return e;
}

// A template without stored media is given the default settings instead.
MediaSettings completeMedia(const LabelTemplate& tpl) {
  return tpl.media ? *tpl.media : MediaSettings{};
}

// If "条码" and "条码2" are taken, the result is "条码3". The loop ends because the set of taken names
// is finite.
QString uniqueElementName(const LabelTemplate& tpl, const QString& proposed) {
  const QString base = proposed.isEmpty() ? QStringLiteral("组件") : proposed;
  QSet<QString> taken;
  for (const auto& e : tpl.elements) taken.insert(e.name);
  if (!taken.contains(base)) return base;
  for (int n = 2;; ++n) {
    const QString candidate = base + QString::number(n);
    if (!taken.contains(candidate)) return candidate;
  }
}

// The offsets and dpi keep their zero defaults. Only the name and the time are set.
PrinterProfile newPrinterProfile(const QString& printerName) {
  PrinterProfile p;
  p.name = printerName;
  p.updatedAt = nowTimestamp();
  return p;
}

}  // namespace kestrel::document
