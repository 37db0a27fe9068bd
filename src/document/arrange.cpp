// Arrange geometry: alignment, distribution, equal sizes, copies and stacking order.
#include "document/arrange.h"

#include "document/identifiers.h"

#include <algorithm>
#include <cmath>

namespace kestrel::document {

namespace {

// An axis-aligned box in label millimetres kept as edges rather than origin plus size, so growing
// it to cover more elements is a plain min/max per side.
struct Bounds {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// A single target aligns against the whole label, from (0, 0) to its width and height. Two or more
// align against the union of their unrotated boxes: (2, 3, w 10, h 5) and (20, 1, w 4, h 4) give
// left 2, top 1, right 24, bottom 8. The targets must not be empty because first() is read;
// alignElements checks this before calling.
Bounds referenceBox(const QList<LabelElement>& targets, const LabelSize& label) {
  if (targets.size() == 1) return {0, 0, label.widthMm, label.heightMm};
  // Seeding from the first element rather than from zeros stops a selection far from the origin
  // being stretched to include (0, 0).
  Bounds b{targets.first().x, targets.first().y, targets.first().x + targets.first().w,
           targets.first().y + targets.first().h};
  for (const auto& e : targets) {
    b.left = std::min(b.left, e.x);
    b.top = std::min(b.top, e.y);
    b.right = std::max(b.right, e.x + e.w);
    b.bottom = std::max(b.bottom, e.y + e.h);
  }
  return b;
}

double aspectFor(const LabelElement& e, const AspectOf& aspectOf) {
  // Only symbols carry an aspect. Every other type, or a missing lookup, gets 1, which fitSize
  // ignores for non-symbols.
  if (e.type() != ElementType::Symbol || !aspectOf) return 1;
  const double a = aspectOf(e);
  // A broken library entry must not turn sizes into infinities.
  return std::isfinite(a) && a > 0 ? a : 1;
}

// Places the targets one after another along one axis with equal gaps between them.
void distribute(QList<LabelElement>& out, bool horizontal, const Bounds& box) {
  // Returns a reference so the same placement loop can write either x or y.
  const auto pos = [&](LabelElement& e) -> double& { return horizontal ? e.x : e.y; };
  const auto size = [&](const LabelElement& e) { return horizontal ? e.w : e.h; };
  // Indices are sorted instead of the elements, so `out` keeps document order while positions are
  // handed out front to back. stable_sort keeps elements at equal positions in document order.
  QList<qsizetype> order(out.size());
  for (qsizetype i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](qsizetype a, qsizetype b) { return pos(out[a]) < pos(out[b]); });
  double total = 0;
  for (const auto& e : out) total += size(e);
  const double start = horizontal ? box.left : box.top;
  const double end = horizontal ? box.right : box.bottom;
  // The free space between the box edges is shared among count − 1 gaps. For a box from 0 to 100
  // with widths 10, 20 and 10, the gap is (100 − 40) / 2 = 30, giving positions 0, 40 and 90. The
  // gap goes negative when the elements are wider than the box. alignElements guarantees at least
  // three targets, so the divisor is never zero.
  const double gap = (end - start - total) / static_cast<double>(out.size() - 1);
  // Accumulate unrounded so rounding does not drift along the row.
  double next = start;
  for (qsizetype i : order) {
    LabelElement& e = out[i];
    pos(e) = roundMm(next);
    next += size(e) + gap;
  }
}

}  // namespace

std::optional<AlignKind> alignKindFromName(const QString& name) {
  static const QList<QPair<QString, AlignKind>> kinds = {
      {QStringLiteral("left"), AlignKind::Left},
      {QStringLiteral("hcenter"), AlignKind::HCenter},
      {QStringLiteral("right"), AlignKind::Right},
      {QStringLiteral("top"), AlignKind::Top},
      {QStringLiteral("vcenter"), AlignKind::VCenter},
      {QStringLiteral("bottom"), AlignKind::Bottom},
      {QStringLiteral("hdist"), AlignKind::HDist},
      {QStringLiteral("vdist"), AlignKind::VDist},
      {QStringLiteral("sameW"), AlignKind::SameW},
      {QStringLiteral("sameH"), AlignKind::SameH},
      {QStringLiteral("sameSize"), AlignKind::SameSize}};
  for (const auto& [n, k] : kinds)
    if (n == name) return k;
  return std::nullopt;
}

std::optional<ReorderDirection> reorderDirectionFromName(const QString& name) {
  if (name == u"up") return ReorderDirection::Up;
  if (name == u"down") return ReorderDirection::Down;
  if (name == u"top") return ReorderDirection::Top;
  if (name == u"bottom") return ReorderDirection::Bottom;
  return std::nullopt;
}

// Non-finite values pass through unchanged. Otherwise floor(v·100 + 0.5) rounds halves upward,
// also for negatives: 12.344 becomes 12.34, and −0.125 becomes −12.5 + 0.5 = −12, so −0.12.
double roundMm(double value) {
  if (!std::isfinite(value)) return value;
  return std::floor(value * 100.0 + 0.5) / 100.0;
}

QPair<double, double> fitSize(const LabelElement& element, double w, double h, double aspect) {
  if (const auto* ellipse = element.ellipse(); ellipse && ellipse->circle) {
    // A circle takes the side the request changed more, with ties going to width. A 10×10 circle
    // asked for (14, 11) changes by 4 against 1, so it becomes 14×14.
    const double side = std::abs(w - element.w) >= std::abs(h - element.h) ? w : h;
    return {side, side};
  }
  // The symbol is fitted inside the request. With aspect 2, a request of (30, 10) has ratio 3 > 2
  // and gives (20, 10); a request of (10, 10) gives (10, 5).
  if (element.type() == ElementType::Symbol && h > 0 && aspect > 0) {
    if (w / h > aspect) return {h * aspect, h};
    return {w, w / aspect};
  }
  return {w, h};
}

QList<LabelElement> alignElements(const QList<LabelElement>& targets, AlignKind kind,
                                  const LabelSize& label, const AspectOf& aspectOf) {
  if (targets.isEmpty()) return {};
  const bool distributes = kind == AlignKind::HDist || kind == AlignKind::VDist;
  // Returning empty tells the caller there is nothing to change. It also keeps distribute from
  // dividing by zero gaps.
  if (distributes && targets.size() < 3) return {};

  QList<LabelElement> out = targets;
  const Bounds box = referenceBox(targets, label);
  // The first target in document order is the size source for all three equal-size kinds.
  const LabelElement& ref = targets.first();
  for (LabelElement& e : out) {
    switch (kind) {
      case AlignKind::Left:
        e.x = roundMm(box.left);
        break;
      case AlignKind::Right:
        e.x = roundMm(box.right - e.w);
        break;
      case AlignKind::HCenter:
        e.x = roundMm((box.left + box.right) / 2 - e.w / 2);
        break;
      case AlignKind::Top:
        e.y = roundMm(box.top);
        break;
      case AlignKind::Bottom:
        e.y = roundMm(box.bottom - e.h);
        break;
      case AlignKind::VCenter:
        e.y = roundMm((box.top + box.bottom) / 2 - e.h / 2);
        break;
      case AlignKind::SameW:
      case AlignKind::SameH:
      case AlignKind::SameSize: {
        const double a = aspectFor(e, aspectOf);
        const bool symbol = e.type() == ElementType::Symbol;
        double w = e.w;
        double h = e.h;
        // For a symbol, the dimension that is not copied is derived from the reference through the
        // symbol's own aspect. This keeps its shape instead of only changing one side.
        if (kind == AlignKind::SameW) {
          w = ref.w;
          h = symbol ? ref.w / a : e.h;
        } else if (kind == AlignKind::SameH) {
          h = ref.h;
          w = symbol ? ref.h * a : e.w;
        } else {
          w = ref.w;
          h = ref.h;
        }
        const auto [fw, fh] = fitSize(e, w, h, a);
        e.w = roundMm(fw);
        e.h = roundMm(fh);
        break;
      }
      // Distribution moves nothing per element; distribute runs once over the whole list after the
      // loop.
      case AlignKind::HDist:
      case AlignKind::VDist:
        break;
    }
  }
  if (distributes) distribute(out, kind == AlignKind::HDist, box);
  return out;
}

LabelElement copyOfElement(const LabelElement& element, double dx, double dy) {
  LabelElement copy = element;
  copy.id = newId();
  // The offset is added unrounded, so a copy keeps the source's exact fractional position.
  copy.x = element.x + dx;
  copy.y = element.y + dy;
  copy.name = element.name + QStringLiteral(" 副本");
  return copy;
}

// `index` is a position in the list after the element was taken out, and `count` is the length
// before that, so count − 1 is the last valid slot. Up and Down move one step toward the end or
// the start and stop at the bounds: count 4, index 3, Up gives min(4, 3) = 3.
qsizetype reorderedIndex(qsizetype index, qsizetype count, ReorderDirection direction) {
  const qsizetype remaining = count - 1;
  switch (direction) {
    case ReorderDirection::Up:
      return std::min(index + 1, remaining);
    case ReorderDirection::Down:
      return std::max<qsizetype>(0, index - 1);
    case ReorderDirection::Top:
      return remaining;
    case ReorderDirection::Bottom:
      return 0;
  }
  // Reached only for a value outside the four enumerators; the element then keeps its index.
  return index;
}

}  // namespace kestrel::document
