/*
 * Converts one page read from an imported file (texts, codes, pictures, segments and rectangles,
 * in millimetres) into label elements, default variable values and notes. convertImportPage runs
 * fixed steps in order. It optionally crops to the content box with a 1.5 mm margin and shifts
 * everything by that offset. It tidies text sizes and alignment, drops text inside small vector
 * icons, and folds the human-readable text under linear codes into the code. It infers variables
 * from codes, "label: value" texts, dates, serials and the largest title. Finally it emits
 * elements: backdrop, then lines, rectangles, pictures, codes and texts. WorkText carries each
 * text through the steps; NameBook keeps variable names unique, and a scratch template keeps
 * element names unique.
 */
#include "import/import_conversion.h"

#include "data/variable_rename.h"
#include "document/element_factory.h"
#include "document/identifiers.h"
#include "document/template_codec.h"
#include "render/text_layout.h"

#include <QRegularExpression>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace kestrel::import {

using document::ElementType;
using document::LabelElement;

namespace {

// Millimetres per typographic point (about 0.353).
constexpr double kPtMm = 25.4 / 72;

// Rounds to 0.01 mm, so 12.3456 becomes 12.35.
double r2(double v) {
  return std::round(v * 100) / 100;
}

// The box of a w × h box at (x, y) rotated clockwise about its top-left corner.
QRectF rotatedBox(double x, double y, double w, double h, double rotation) {
  // Any multiple of 360, including 0 and −360, leaves the box as it is. Otherwise mapRect returns
  // the axis-aligned hull. For example, a 10 × 4 box at the origin turned 90° spans x −4…0 and y
  // 0…10.
  if (std::fmod(rotation, 360) == 0) return QRectF(x, y, w, h);
  QTransform t;
  t.translate(x, y);
  t.rotate(rotation);
  return t.mapRect(QRectF(0, 0, w, h));
}

bool isCjkIdeograph(uint c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0xF900 && c <= 0xFAFF);
}

// Used to keep text containing these ideographs out of the fuzzy match under codes.
bool hasCjkIdeograph(const QString& s) {
  for (const uint c : s.toUcs4())
    if (isCjkIdeograph(c)) return true;
  return false;
}

// Accepts ASCII 0–9 only, and not other Unicode digits.
bool allDigits(const QString& s) {
  return !s.isEmpty() &&
         std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Lowercases and drops spaces, hyphens, en and em dashes, underscores and slashes, so "6
// 901234-567892" and "6901234567892" compare equal.
QString matchKey(const QString& s) {
  QString out;
  for (const QChar c : s.toLower()) {
    if (c.isSpace() || c == u'-' || c == u'–' || c == u'—' || c == u'_' || c == u'/') continue;
    out += c;
  }
  return out;
}

// Longer texts keep 17 characters plus an ellipsis, 18 in all.
QString shortened(const QString& s) {
  return s.size() > 18 ? s.left(17) + u'…' : s;
}

// Median of a sorted list: the upper one of an even count.
template <typename T>
T upperMedian(QList<T> values) {
  // Needs a non-empty list; every caller passes at least two values. For example, {10, 12, 11, 13}
  // sorts and index 2 gives 12.
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// roundTo(3.26, 0.5) gives 3.5.
double roundTo(double v, double step) {
  return std::round(v / step) * step;
}

// One text on its way through the steps. run is the text the tidy step moves and resizes.
// placeholder marks a text that already became a variable, so later inference passes skip it.
// dropped means no element is made for it.
struct WorkText {
  ImportText run;
  QString original;  // the text as read, for measuring
  QString content;   // what the element will say (maybe with a placeholder)
  QString variable;  // the variable the text became, if any
  bool dropped = false;
  bool placeholder = false;
};

// Only texts at a multiple of 360° are tidied, merged under codes, or picked as the title.
bool unrotated(const ImportText& t) {
  return std::fmod(t.rotation, 360) == 0;
}

// Runs in a fixed order: font sizes, then left edges, then rows, then the grid. A tolerance or
// grid of 0 or less turns its pass off.
void tidyTexts(QList<WorkText>& texts, QList<ImportBarcode>& codes, const TidyOptions& tidy) {
  QList<int> flat;
  for (int i = 0; i < texts.size(); ++i)
    if (unrotated(texts[i].run)) flat.append(i);

  if (tidy.sizeTol > 0 && !flat.isEmpty()) {
    QList<int> order = flat;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return texts[a].run.fontSize < texts[b].run.fontSize; });
    // Groups are chained from the smallest size: each group takes sizes up to its first × (1 +
    // sizeTol). With sizeTol 0.1, the sizes 8, 8.5, 8.8 and 10 form the group {8, 8.5, 8.8}, and
    // 10 stands alone.
    for (int start = 0; start < order.size();) {
      const double first = texts[order[start]].run.fontSize;
      int end = start + 1;
      while (end < order.size() && texts[order[end]].run.fontSize <= first * (1 + tidy.sizeTol))
        ++end;
      if (end - start >= 2) {
        QList<double> sizes;
        for (int k = start; k < end; ++k) sizes.append(texts[order[k]].run.fontSize);
        // The upper median is rounded to half a point. In the group above, all three texts become
        // 8.5.
        const double median = std::round(upperMedian(sizes) * 2) / 2;
        for (int k = start; k < end; ++k) {
          ImportText& t = texts[order[k]].run;
          // Height scales with the size change, so 8 → 8.5 multiplies h by 1.0625. A size of 0
          // skips the division.
          if (t.fontSize > 0) t.h *= median / t.fontSize;
          t.fontSize = median;
        }
      }
      start = end;
    }
  }

  if (tidy.xTol > 0 && !flat.isEmpty()) {
    QList<int> order = flat;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return texts[a].run.x < texts[b].run.x; });
    for (int start = 0; start < order.size();) {
      const double first = texts[order[start]].run.x;
      int end = start + 1;
      while (end < order.size() && texts[order[end]].run.x - first <= tidy.xTol) ++end;
      if (end - start >= 2) {
        for (int k = start; k < end; ++k) {
          ImportText& t = texts[order[k]].run;
          // Left edges within xTol of the group's smallest x snap to it, and the width grows by
          // the shift so the right edge stays put. For example, x 10.0 and 10.3 with a tolerance
          // of 0.5 both become 10, and the second gains 0.3 in width.
          t.w += t.x - first;
          t.x = first;
        }
      }
      start = end;
    }
  }

  if (tidy.yTol > 0 && !flat.isEmpty()) {
    QList<int> order = flat;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return texts[a].run.y < texts[b].run.y; });
    for (int start = 0; start < order.size();) {
      const double first = texts[order[start]].run.y;
      int end = start + 1;
      while (end < order.size() && texts[order[end]].run.y - first <= tidy.yTol) ++end;
      if (end - start >= 2) {
        // Within a row window, only texts whose font sizes are exactly equal share the upper
        // median y. This relies on the size pass having made near sizes identical; a size seen
        // once keeps its y.
        QHash<double, QList<int>> bySize;
        for (int k = start; k < end; ++k) bySize[texts[order[k]].run.fontSize].append(order[k]);
        for (const QList<int>& members : std::as_const(bySize)) {
          if (members.size() < 2) continue;
          QList<double> ys;
          for (int m : members) ys.append(texts[m].run.y);
          const double median = upperMedian(ys);
          for (int m : members) texts[m].run.y = median;
        }
      }
      start = end;
    }
  }

  // The grid rounds the position of every text, rotated ones too, and rounds both position and
  // size of each code. Text sizes are left as they are.
  if (tidy.grid > 0) {
    for (WorkText& t : texts) {
      t.run.x = roundTo(t.run.x, tidy.grid);
      t.run.y = roundTo(t.run.y, tidy.grid);
    }
    for (ImportBarcode& b : codes) {
      b.x = roundTo(b.x, tidy.grid);
      b.y = roundTo(b.y, tidy.grid);
      b.w = roundTo(b.w, tidy.grid);
      b.h = roundTo(b.h, tidy.grid);
    }
  }
}

double measuredWidthMm(const ImportText& run, const QString& text) {
  render::TextStyle style;
  style.family = run.fontFamily;
  // The pixel size is the point size in millimetres, so line widths come back in millimetres. An
  // empty text or a non-positive size measures 0.
  style.pixelSize = run.fontSize * kPtMm;
  style.bold = run.bold;
  style.italic = run.italic;
  style.wrap = false;
  if (style.pixelSize <= 0 || text.isEmpty()) return 0;
  const render::TextBlock block = render::layoutText(text, style, 1e6, -1);
  double widest = 0;
  for (const render::TextLine& line : block.lines) widest = std::max(widest, line.width);
  return widest;
}

// The first request for a base keeps it, and later ones get 2, 3… appended: "条码", "条码2", "条码3".
class NameBook {
 public:
  QString allocate(const QString& base) {
    QString name = base;
    for (int n = 2; taken_.contains(name); ++n) name = base + QString::number(n);
    taken_.insert(name);
    return name;
  }

 private:
  QSet<QString> taken_;
};

QString placeholder(const QString& name) {
  return QStringLiteral("{{") + name + QStringLiteral("}}");
}

}  // namespace

// Texts must be equal after matchKey, unless both are all digits. Then either may begin or end the
// other, so "690123456789" matches "6901234567892".
bool importTextMatchesValue(const QString& text, const QString& value) {
  const QString a = matchKey(text);
  const QString b = matchKey(value);
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a == b) return true;
  if (allDigits(a) && allDigits(b))
    return a.startsWith(b) || a.endsWith(b) || b.startsWith(a) || b.endsWith(a);
  return false;
}

// Drops whitespace, both kinds of brackets and "|", passes the rest through
// data::cleanVariableName, then strips leading "=" signs.
QString variableNameFromLabel(const QString& label) {
  QString name;
  for (const QChar c : label) {
    if (c.isSpace() || c == u'（' || c == u'）' || c == u'(' || c == u')' || c == u'|') continue;
    name += c;
  }
  name = data::cleanVariableName(name);
  while (name.startsWith(u'=')) name = name.mid(1).trimmed();
  return name;
}

// The union of every item's normalised box, using rotated hulls for texts and pictures; the
// backdrop is left out. A page with none of these items gives a null rectangle.
QRectF importContentBox(const ImportPage& page) {
  QRectF box;
  const auto add = [&box](const QRectF& r) {
    const QRectF n = r.normalized();
    box = box.isNull() ? n : box.united(n);
  };
  for (const ImportRect& r : page.rects) add(QRectF(r.x, r.y, r.w, r.h));
  for (const ImportBarcode& b : page.barcodes) add(QRectF(b.x, b.y, b.w, b.h));
  for (const ImportSegment& s : page.segs)
    add(QRectF(QPointF(std::min(s.x1, s.x2), std::min(s.y1, s.y2)),
               QPointF(std::max(s.x1, s.x2), std::max(s.y1, s.y2))));
  for (const ImportText& t : page.texts) add(rotatedBox(t.x, t.y, t.w, t.h, t.rotation));
  for (const ImportPicture& p : page.images) add(rotatedBox(p.x, p.y, p.w, p.h, p.rotation));
  return box;
}

bool suggestCropToContent(const ImportPage& page) {
  const QRectF box = importContentBox(page);
  if (box.isNull() || page.widthMm <= 0 || page.heightMm <= 0) return false;
  // Cropping is suggested when the content covers under 45% of the page. On a 100 × 50 page, 40 ×
  // 40 of content is 1600 < 2250, so cropping is suggested.
  return box.width() * box.height() < 0.45 * page.widthMm * page.heightMm;
}

bool importSizeDiffers(const ImportResult& result, const document::LabelTemplate& current) {
  // Sizes count as different only when either side differs by more than 0.5 mm.
  return std::abs(result.widthMm - current.label.widthMm) > 0.5 ||
         std::abs(result.heightMm - current.label.heightMm) > 0.5;
}

ImportResult convertImportPage(const ImportPage& page, const ConversionOptions& options) {
  ImportResult result;
  result.widthMm = page.widthMm;
  result.heightMm = page.heightMm;

  // 1. Crop.
  double dx = 0;
  double dy = 0;
  if (options.cropToContent) {
    const QRectF box = importContentBox(page);
    if (!box.isNull() && std::isfinite(box.width()) && std::isfinite(box.height())) {
      // The new size is the content plus 1.5 mm on each side, rounded to 0.1 mm. A box at (10, 20)
      // of 50 × 30 gives 53 × 33 with dx −8.5 and dy −18.5.
      result.widthMm = std::round((box.width() + 3) * 10) / 10;
      result.heightMm = std::round((box.height() + 3) * 10) / 10;
      dx = 1.5 - box.x();
      dy = 1.5 - box.y();
    }
  }

  QList<WorkText> texts;
  for (ImportText t : page.texts) {
    t.x += dx;
    t.y += dy;
    // Both the text as read and the element content start out as the text itself.
    texts.append({t, t.text, t.text, {}, false, false});
  }
  QList<ImportBarcode> codes = page.barcodes;
  for (ImportBarcode& b : codes) {
    b.x += dx;
    b.y += dy;
  }
  QList<ImportPicture> pictures = page.images;
  for (ImportPicture& p : pictures) {
    p.x += dx;
    p.y += dy;
  }

  // 2. Tidy.
  tidyTexts(texts, codes, options.tidy);

  // 3. Text inside a small vector icon belongs to the icon.
  for (const ImportPicture& p : pictures) {
    // Only vector artwork up to 16 mm on its longer side counts as an icon, the same rule used to
    // name "图标" below. A text is dropped when its centre falls in the icon's unrotated box.
    if (!p.artwork || std::max(p.w, p.h) > 16) continue;
    const QRectF box(p.x, p.y, p.w, p.h);
    for (WorkText& t : texts)
      if (box.contains(QPointF(t.run.x + t.run.w / 2, t.run.y + t.run.h / 2))) t.dropped = true;
  }

  // 4. Human-readable text under linear codes.
  if (options.mergeBarcodeText) {
    for (ImportBarcode& b : codes) {
      // Only linear codes with a decoded value take in text.
      if (b.twoD || !b.value || b.value->isEmpty()) continue;
      const double bottom = b.y + b.h;
      double lowest = bottom;
      double largest = 0;
      bool merged = false;
      for (WorkText& t : texts) {
        if (t.dropped || !unrotated(t.run)) continue;
        // A text qualifies when its top lies from 0.5 mm above to 2.5 mm below the code's bottom,
        // and it overlaps the code across at least half of the narrower width. It must then either
        // match the value or, with the fuzzy option on, be at most 0.6 × the code height and
        // contain no CJK ideographs.
        if (t.run.y < bottom - 0.5 || t.run.y > bottom + 2.5) continue;
        const double overlap = std::min(b.x + b.w, t.run.x + t.run.w) - std::max(b.x, t.run.x);
        if (overlap < std::min(b.w, t.run.w) / 2) continue;
        const bool matches = importTextMatchesValue(t.original, *b.value);
        const bool fuzzy =
            options.fuzzyBarcodeText && t.run.h <= 0.6 * b.h && !hasCjkIdeograph(t.original);
        if (!matches && !fuzzy) continue;
        t.dropped = true;
        merged = true;
        lowest = std::max(lowest, t.run.y + t.run.h);
        largest = std::max(largest, t.run.fontSize);
      }
      if (merged) {
        // The code grows down to the lowest merged text and shows its text at the largest merged
        // size. For example, y 10 and h 15 with a text at 25.8 of height 3 gives h 18.8.
        b.h = lowest - b.y;
        b.showText = true;
        b.textSize = largest;
      }
    }
  }

  // 5. Variables.
  NameBook names;
  // Indexed like codes. Entries stay empty when inference is off, so those codes keep their
  // decoded value instead of a placeholder.
  QList<QString> codeVariables(codes.size());
  const auto remaining = [](const WorkText& t) { return !t.dropped && !t.placeholder; };
  if (options.inferVariables) {
    for (int i = 0; i < codes.size(); ++i) {
      const ImportBarcode& b = codes[i];
      const QString word = b.twoD ? QStringLiteral("二维码") : QStringLiteral("条码");
      const QString name = names.allocate(word);
      codeVariables[i] = name;
      const bool decoded = b.value && !b.value->isEmpty();
      // A decoded value becomes the default, and every remaining text anywhere on the page that
      // matches it turns into the same placeholder. An undecoded code gets a sample value instead.
      if (decoded) {
        result.defaults.set(name, *b.value);
        for (WorkText& t : texts) {
          if (!remaining(t) || !importTextMatchesValue(t.original, *b.value)) continue;
          t.content = placeholder(name);
          t.variable = name;
          t.placeholder = true;
        }
      } else {
        const bool square = b.twoD;
        result.defaults.set(name,
                            square ? document::sampleWebAddress() : document::sampleBarcodeValue());
      }
      result.notes.append(word + QStringLiteral(" → {{") + name + QStringLiteral("}}") +
                          (decoded ? QStringLiteral("，示例 ") + shortened(*b.value)
                                   : QStringLiteral("（未解出内容）")));
    }

    // Matches a label of 1 to 12 characters with no colon, an ASCII or full-width colon and
    // spaces, and the rest as the value. "批号：A123" becomes "批号：{{批号}}" with default "A123". A
    // digit-only label such as the "12" of "12:30" is skipped.
    static const QRegularExpression labelValue(QStringLiteral("^([^:：]{1,12})([:：]\\s*)(.*)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    for (WorkText& t : texts) {
      if (!remaining(t)) continue;
      const QRegularExpressionMatch m = labelValue.match(t.original);
      if (!m.hasMatch()) continue;
      const QString label = m.captured(1);
      const QString value = m.captured(3);
      if (label.trimmed().isEmpty() || allDigits(label.trimmed()) || value.trimmed().isEmpty())
        continue;
      const QString base = variableNameFromLabel(label);
      if (base.isEmpty()) continue;
      const QString name = names.allocate(base);
      t.content = label + m.captured(2) + placeholder(name);
      t.variable = name;
      t.placeholder = true;
      result.defaults.set(name, value.trimmed());
      result.notes.append(QStringLiteral("「") + shortened(t.original) + QStringLiteral("」→ {{") +
                          name + QStringLiteral("}}"));
    }

    // Turns the whole text into one placeholder, with the text itself as the default value.
    const auto wholeText = [&](WorkText& t, const QString& base) {
      const QString name = names.allocate(base);
      t.content = placeholder(name);
      t.variable = name;
      t.placeholder = true;
      result.defaults.set(name, t.original);
      result.notes.append(QStringLiteral("「") + shortened(t.original) + QStringLiteral("」→ {{") +
                          name + QStringLiteral("}}"));
    };
    // Matches four digits and a separator (- / . or 年), one or two digits, a separator (- / . or
    // 月), one or two digits and an optional 日. It also matches four digits, a separator and one or
    // two digits.
    static const QRegularExpression date(
        QStringLiteral("^(\\d{4}[-/.年]\\d{1,2}[-/.月]\\d{1,2}日?|\\d{4}[-/.]\\d{1,2})$"));
    for (WorkText& t : texts)
      if (remaining(t) && date.match(t.original).hasMatch()) wholeText(t, QStringLiteral("日期"));

    // Matches texts of 6 to 24 characters: up to four letters, at least five digits, then letters
    // or digits, such as "SN12345678". Dates were claimed first, so they never reach this pass.
    static const QRegularExpression serial(QStringLiteral("^[A-Za-z]{0,4}\\d{5,}[A-Za-z0-9]*$"));
    for (WorkText& t : texts)
      if (remaining(t) && t.original.size() >= 6 && t.original.size() <= 24 &&
          serial.match(t.original).hasMatch())
        wholeText(t, QStringLiteral("编号"));

    WorkText* title = nullptr;
    for (WorkText& t : texts) {
      if (!remaining(t) || t.original.contains(u':') || t.original.contains(u'：') ||
          t.original.size() > 30 || !unrotated(t.run))
        continue;
      // The title is the largest remaining unrotated text of at most 30 characters with no colon;
      // a tie goes to the one higher on the page. It becomes a variable only at 9 pt or more.
      if (!title || t.run.fontSize > title->run.fontSize ||
          (t.run.fontSize == title->run.fontSize && t.run.y < title->run.y))
        title = &t;
    }
    if (title && title->run.fontSize >= 9) wholeText(*title, QStringLiteral("品名"));
  }

  // 6. Elements, bottom first.
  document::LabelTemplate names2;  // the elements made so far, for unique names
  // Each element gets a fresh id and a name unique among earlier elements, and goes into the
  // scratch template as well as the result.
  const auto place = [&](LabelElement e, const QString& name) {
    e.id = document::newId();
    e.name = document::uniqueElementName(names2, name);
    names2.elements.append(e);
    result.elements.append(e);
  };
  const auto lineElement = [](double x, double y, double length, double t, double rotation,
                              const QString& color, bool dash) {
    LabelElement e = document::makeElement(ElementType::Line);
    e.x = r2(x);
    e.y = r2(y);
    e.w = r2(length);
    e.h = r2(t);
    e.rotation = rotation;
    auto* l = e.line();
    l->strokeWidth = r2(t);
    l->color = color;
    l->dash = dash;
    return e;
  };
  const auto imageElement = [](const ImportPicture& p) {
    LabelElement e = document::makeElement(ElementType::Image);
    e.x = r2(p.x);
    e.y = r2(p.y);
    e.w = r2(p.w);
    e.h = r2(p.h);
    e.rotation = p.rotation;
    auto* im = e.image();
    im->src = p.src;
    im->naturalW = p.naturalW;
    im->naturalH = p.naturalH;
    im->keepAspect = true;
    return e;
  };

  // The backdrop covers the original page at the crop offset, so it stays under the content it was
  // read with. It is locked, and its name asks for removal before printing.
  if (options.includeBackdrop && page.backdrop) {
    ImportPicture p = *page.backdrop;
    p.x = dx;
    p.y = dy;
    p.w = page.widthMm;
    p.h = page.heightMm;
    p.rotation = 0;
    LabelElement e = imageElement(p);
    e.locked = true;
    place(e, QStringLiteral("底图（参考，打印前删除）"));
    ++result.counts.image;
  }

  for (const ImportSegment& s0 : page.segs) {
    ImportSegment s = s0;
    s.x1 += dx;
    s.x2 += dx;
    s.y1 += dy;
    s.y2 += dy;
    // Strokes get a thickness of at least 0.15 mm.
    const double t = std::max(0.15, s.width);
    // A segment whose ends differ in y by up to 0.05 mm is horizontal and centred on its y. A
    // vertical one is turned 90° about its top-left corner, so its thickness extends leftwards;
    // starting at x + t/2 centres it. Diagonal segments are skipped and not counted.
    if (std::abs(s.y2 - s.y1) <= 0.05) {
      place(lineElement(std::min(s.x1, s.x2), s.y1 - t / 2, std::abs(s.x2 - s.x1), t, 0, s.color,
                        s.dash),
            QStringLiteral("线条"));
    } else if (std::abs(s.x2 - s.x1) <= 0.05) {
      place(lineElement(s.x1 + t / 2, std::min(s.y1, s.y2), std::abs(s.y2 - s.y1), t, 90, s.color,
                        s.dash),
            QStringLiteral("线条"));
    } else {
      continue;
    }
    ++result.counts.line;
  }

  for (const ImportRect& r0 : page.rects) {
    ImportRect r = r0;
    r.x += dx;
    r.y += dy;
    const double shorter = std::min(r.w, r.h);
    const double longer = std::max(r.w, r.h);
    // An unstroked fill at most 0.8 mm thick and at least 2 mm long becomes a line. A tall one
    // starts at its right edge, so the 90° turn lays its thickness back over the rectangle.
    if (r.fill && !r.stroke && shorter <= 0.8 && longer >= 2) {
      if (r.w >= r.h)
        place(lineElement(r.x, r.y, r.w, r.h, 0, *r.fill, false), QStringLiteral("线条"));
      else
        place(lineElement(r.x + r.w, r.y, r.h, r.w, 90, *r.fill, false), QStringLiteral("线条"));
      ++result.counts.line;
      continue;
    }
    // Any other rectangle thinner than 0.3 mm is dropped.
    if (shorter < 0.3) continue;
    LabelElement e = document::makeElement(ElementType::Rect);
    e.x = r2(r.x);
    e.y = r2(r.y);
    e.w = r2(r.w);
    e.h = r2(r.h);
    auto* p = e.rect();
    // With no stroke, the stroke width is 0 and the stroke colour falls back to the fill, then to
    // black. A stroke is never thinner than 0.1 mm.
    p->strokeWidth = r.stroke ? r2(std::max(0.1, r.stroke->width)) : 0;
    p->stroke = r.stroke ? r.stroke->color : r.fill ? *r.fill : QStringLiteral("#000000");
    p->fill = r.fill ? *r.fill : QStringLiteral("transparent");
    place(e, QStringLiteral("矩形"));
    ++result.counts.rect;
  }

  for (const ImportPicture& p : pictures) {
    const bool icon = p.artwork && std::max(p.w, p.h) <= 16;
    place(imageElement(p), icon ? QStringLiteral("图标") : QStringLiteral("图片"));
    ++result.counts.image;
  }

  for (int i = 0; i < codes.size(); ++i) {
    const ImportBarcode& b = codes[i];
    // A code without a kind becomes qrcode if it is 2D and code128 otherwise.
    const QString kind = b.kind && !b.kind->isEmpty()
                             ? *b.kind
                             : (b.twoD ? QStringLiteral("qrcode") : QStringLiteral("code128"));
    LabelElement e = document::makeElement(ElementType::Barcode,
                                           document::Json{{"kind", document::toStd(kind)}});
    e.x = r2(b.x);
    e.y = r2(b.y);
    e.w = r2(b.w);
    e.h = r2(b.h);
    auto* code = e.barcode();
    code->kind = kind;
    // An inferred variable wins over the decoded value. With neither, the value makeElement set is
    // kept.
    if (!codeVariables[i].isEmpty())
      code->value = placeholder(codeVariables[i]);
    else if (b.value && !b.value->isEmpty())
      code->value = *b.value;
    code->showText = b.showText.value_or(false);
    code->textSize = b.textSize.value_or(8);
    place(e, b.twoD ? QStringLiteral("二维码") : QStringLiteral("条码"));
    ++result.counts.barcode;
  }

  for (const WorkText& t : texts) {
    if (t.dropped) continue;
    const ImportText& run = t.run;
    LabelElement e = document::makeElement(ElementType::Text);
    e.x = r2(run.x);
    e.y = r2(run.y);
    // Text boxes are at least 2 mm tall. The width is the larger of the read and measured widths,
    // plus padding of 15% of the font size in millimetres, at least 0.5 mm. At 10 pt the padding
    // is about 0.53 mm.
    e.h = r2(std::max(run.h, 2.0));
    e.w = r2(std::max(run.w, measuredWidthMm(run, t.original)) +
             std::max(0.5, run.fontSize * kPtMm * 0.15));
    e.rotation = run.rotation;
    auto* p = e.text();
    p->text = t.content;
    p->fontFamily = run.fontFamily;
    p->fontSize = run.fontSize;
    p->bold = run.bold;
    p->italic = run.italic;
    p->align = QStringLiteral("left");
    p->vAlign = QStringLiteral("middle");
    p->wrap = false;
    p->autoShrink = false;
    // The element name is the variable name; otherwise the label before the first colon of either
    // kind, if it is 1 to 12 characters. Failing that, it is the first 8 characters plus "…" for
    // longer texts, the text itself, or "文本" when the text is blank.
    QString name = t.variable;
    if (name.isEmpty()) {
      const qsizetype a = t.original.indexOf(u':');
      const qsizetype b = t.original.indexOf(u'：');
      const qsizetype first = a < 0 ? b : b < 0 ? a : std::min(a, b);
      // first > 0 means a text that starts with a colon has no label.
      const QString label = first > 0 ? t.original.left(first).trimmed() : QString();
      if (!label.isEmpty() && label.size() <= 12)
        name = label;
      else if (t.original.size() > 8)
        name = t.original.left(8) + u'…';
      else if (!t.original.trimmed().isEmpty())
        name = t.original;
      else
        name = QStringLiteral("文本");
    }
    place(e, name);
    ++result.counts.text;
  }

  // The variable count is the number of distinct names among the defaults.
  QSet<QString> variables;
  for (const auto& [name, value] : result.defaults) variables.insert(name);
  result.counts.variable = int(variables.size());
  return result;
}

}  // namespace kestrel::import
