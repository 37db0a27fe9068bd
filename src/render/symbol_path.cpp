// Parser for symbol path text. Arcs become cubic curves of at most a quarter turn each,
// which keeps the error far below a device pixel at any size a label uses.
#include "render/symbol_path.h"

#include <QList>

#include <cmath>
#include <numbers>

namespace kestrel::render {

namespace {

// Signed angle from u to v in (-π, π], from the cross and dot products: u = (1, 0) and v = (0, 1)
// give π/2, a clockwise quarter turn on the y-down page.
double vectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Cursor over path text, keeping only a reference, so the text must outlive the reader. Whitespace
// and commas separate tokens anywhere.
class Reader {
 public:
  explicit Reader(const QString& text) : text_(text) {}

  void skipSeparators() {
    while (pos_ < text_.size() && (text_[pos_].isSpace() || text_[pos_] == u',')) ++pos_;
  }
  bool atEnd() {
    skipSeparators();
    return pos_ >= text_.size();
  }
  bool atNumber() {
    skipSeparators();
    if (pos_ >= text_.size()) return false;
    const QChar c = text_[pos_];
    return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
  }
  // Reads one character with no bounds check; the parse loop reaches it only after atEnd has
  // returned false.
  QChar takeCommand() {
    skipSeparators();
    return text_[pos_++];
  }
  // Accepts an optional sign, digits and an optional fraction with at least one digit in all:
  // "-.5" reads, while "-" or "." alone fails.
  std::optional<double> number() {
    skipSeparators();
    const qsizetype start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == u'-' || text_[pos_] == u'+')) ++pos_;
    qsizetype digits = 0;
    while (pos_ < text_.size() && text_[pos_].isDigit()) ++pos_, ++digits;
    if (pos_ < text_.size() && text_[pos_] == u'.') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_].isDigit()) ++pos_, ++digits;
    }
    if (digits == 0) {
      // Failing input rewinds to the token's start, so the error offset points at the bad number.
      pos_ = start;
      return std::nullopt;
    }
    // An exponent is taken only when digits follow: "2e3" reads as 2000, but "2e" reads as 2 and
    // leaves "e" to be taken as an unknown command.
    if (pos_ < text_.size() && (text_[pos_] == u'e' || text_[pos_] == u'E')) {
      qsizetype p = pos_ + 1;
      if (p < text_.size() && (text_[p] == u'-' || text_[p] == u'+')) ++p;
      if (p < text_.size() && text_[p].isDigit()) {
        while (p < text_.size() && text_[p].isDigit()) ++p;
        pos_ = p;
      }
    }
    bool ok = false;
    const double value = QStringView(text_).mid(start, pos_ - start).toDouble(&ok);
    // Overflowing input such as "1e999" gives a failed or infinite conversion and is rejected like
    // a malformed number.
    if (!ok || !std::isfinite(value)) {
      pos_ = start;
      return std::nullopt;
    }
    return value;
  }
  qsizetype position() const { return pos_; }

 private:
  const QString& text_;
  qsizetype pos_ = 0;
};

}  // namespace

void appendSvgArc(QPainterPath& path, double rx, double ry, double rotationDeg, bool largeArc,
                  bool sweep, QPointF end) {
  const QPointF start = path.currentPosition();
  rx = std::abs(rx);
  ry = std::abs(ry);
  // Identical end points append nothing, so a full circle cannot come from a single arc.
  if (start == end) return;
  // A zero radius turns the arc into a straight line to the end point.
  if (rx == 0 || ry == 0) {
    path.lineTo(end);
    return;
  }
  const double phi = rotationDeg * std::numbers::pi / 180;
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double hx = (start.x() - end.x()) / 2;
  const double hy = (start.y() - end.y()) / 2;
  // Half the chord, rotated into the ellipse's own axes; the centre is solved in that frame and
  // rotated back.
  const double x1 = cosPhi * hx + sinPhi * hy;
  const double y1 = -sinPhi * hx + cosPhi * hy;
  // Radii too small to reach the end point grow just enough, as renderers do.
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Example: rx = ry = 1 from (0, 0) to (4, 0): x1 = -2, lambda = 4, both radii become 2, num
  // becomes 0 and the centre lands on the chord midpoint (2, 0), a half circle.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Rounding can push num slightly below zero after the radii grow; it is clamped to zero.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Of the two centres that fit, the flags pick one: equal flags take the negative root.
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1 / ry;
  const double cyp = -coef * ry * x1 / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (start.x() + end.x()) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (start.y() + end.y()) / 2;
  const double theta1 = vectorAngle(1, 0, (x1 - cxp) / rx, (y1 - cyp) / ry);
  double delta = vectorAngle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
  // The sweep flag fixes the sign: sweep = 1 runs positive (clockwise on the page), sweep = 0
  // negative, with a full turn added or removed as needed.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;

  // One cubic per started quarter turn; the epsilon keeps an exact π/2 at one segment. delta = π
  // gives 2 segments of π/2 each.
  const int segments = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / segments;
  // Control arms along the tangent for a step of this size: a quarter turn gives k = 4/3·tan(π/8)
  // ≈ 0.552.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto pointAt = [&](double t) {
    return QPointF(cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t),
                   cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t));
  };
  auto derivativeAt = [&](double t) {
    return QPointF(-rx * cosPhi * std::sin(t) - ry * sinPhi * std::cos(t),
                   -rx * sinPhi * std::sin(t) + ry * cosPhi * std::cos(t));
  };
  double t = theta1;
  for (int i = 0; i < segments; ++i) {
    const double next = t + step;
    const QPointF p0 = pointAt(t);
    // The last segment ends exactly on the given end point, so rounding in the angle sum cannot
    // leave a gap.
    const QPointF p3 = i + 1 == segments ? end : pointAt(next);
    path.cubicTo(p0 + k * derivativeAt(t), p3 - k * derivativeAt(next), p3);
    t = next;
  }
}

SymbolPathParse parseSymbolPath(const QString& text) {
  Reader in(text);
  QPainterPath path;
  QPointF current;
  QPointF subpathStart;
  bool started = false;
  // The command persists between iterations, so numbers with no letter before them repeat the last
  // command.
  QChar command;
  auto fail = [&](const QString& message) {
    return SymbolPathParse{std::nullopt, {message, in.position()}};
  };

  while (!in.atEnd()) {
    // Numbers without a preceding letter fail at the start or after Z; after M they continue as L.
    if (!in.atNumber()) {
      command = in.takeCommand();
    } else if (command.isNull() || command == u'Z') {
      return fail(QStringLiteral("路径数据缺少命令"));
    } else if (command == u'M') {
      command = u'L';  // further pairs after a move draw lines
    }
    const char16_t c = command.unicode();
    // Any drawing command before the first M is an error; only M sets started.
    if (c != u'M' && c != u'Z' && !started) return fail(QStringLiteral("路径数据应以 M 开始"));
    // Reads count numbers and stops at the first that fails, leaving the position at that number
    // for the error.
    auto need = [&](int count, double* out) {
      for (int i = 0; i < count; ++i) {
        const auto v = in.number();
        if (!v) return false;
        out[i] = *v;
      }
      return true;
    };
    double v[7];
    switch (c) {
      case u'M':
        if (!need(2, v)) return fail(QStringLiteral("M 需要两个数"));
        current = subpathStart = QPointF(v[0], v[1]);
        path.moveTo(current);
        started = true;
        break;
      case u'L':
        if (!need(2, v)) return fail(QStringLiteral("L 需要两个数"));
        current = QPointF(v[0], v[1]);
        path.lineTo(current);
        break;
      case u'H':
        if (!need(1, v)) return fail(QStringLiteral("H 需要一个数"));
        current.setX(v[0]);
        path.lineTo(current);
        break;
      case u'V':
        if (!need(1, v)) return fail(QStringLiteral("V 需要一个数"));
        current.setY(v[0]);
        path.lineTo(current);
        break;
      case u'A':
        if (!need(7, v)) return fail(QStringLiteral("A 需要七个数"));
        // Flags are compared as numbers, so "1.0" passes and "2" or "0.5" fail.
        if ((v[3] != 0 && v[3] != 1) || (v[4] != 0 && v[4] != 1))
          return fail(QStringLiteral("A 的标志只能是 0 或 1"));
        appendSvgArc(path, v[0], v[1], v[2], v[3] == 1, v[4] == 1, QPointF(v[5], v[6]));
        current = QPointF(v[5], v[6]);
        break;
      case u'Z':
        path.closeSubpath();
        // After Z the current point returns to the sub-path start, which later H and V commands
        // build on.
        current = subpathStart;
        break;
      default:
        // The offset reported here is just past the unknown letter, which takeCommand has
        // consumed.
        return fail(QStringLiteral("路径数据中有未知命令：") + command);
    }
  }
  // Success carries a default error, offset 0.
  return SymbolPathParse{path, {}};
}

}  // namespace kestrel::render
