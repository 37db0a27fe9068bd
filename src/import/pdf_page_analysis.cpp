/*
 * Turns the content read from one PDF page, in points, into an ImportPage in millimetres.
 * analyzePdfContent drives the work. It converts placed pictures to PNG data URLs and joins text
 * items into lines with joinTextRuns. It filters rectangles and passes them to findDrawnCodes,
 * whose regions are rendered through the PdfPageRenderer and decoded with readBarcode. Pictures
 * are then decoded as possible codes themselves, and clusters of vector drawing become artwork
 * pictures, either redrawn from their paths or cut from a page rendering and cleaned by
 * removeBackground. The cancel check is polled between codes and between clusters, and when it
 * fires the page built so far is returned.
 */
#include "import/pdf_page_analysis.h"

#include "import/barcode_reader.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kestrel::import {

namespace {

// 25.4 mm per inch over 72 points per inch, so one point is about 0.3528 mm.
constexpr double kMmPerPt = 25.4 / 72;

// Rounds to two decimals, for example 3.14159 → 314.159 → 314 → 3.14.
double r2(double v) {
  return std::round(v * 100) / 100;
}

// A missing colour, "transparent", or any colour QColor parses with all three channels above 240
// counts as white. A string QColor cannot parse does not. "#f5f5f5" (245) is white, "#f0f0f0"
// (240) is not.
bool isWhite(const std::optional<QString>& colour) {
  if (!colour || *colour == u"transparent") return true;
  const QColor c(*colour);
  return c.isValid() && c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// The tolerance applies to each axis separately, so the test is a square around `a`, not a circle.
bool near(const QPointF& a, const QPointF& b, double tol) {
  return std::abs(a.x() - b.x()) <= tol && std::abs(a.y() - b.y()) <= tol;
}

// Only scales, keeping the origin and axis direction of the point box.
QRectF mmRect(const QRectF& pt) {
  return QRectF(pt.x() * kMmPerPt, pt.y() * kMmPerPt, pt.width() * kMmPerPt,
                pt.height() * kMmPerPt);
}

// The gap between two boxes (0 when they touch or overlap).
double boxDistance(const QRectF& a, const QRectF& b) {
  // Example: `a` spans x 0..10 and `b` spans 14..20, so dx is max(0, 4, -20) = 4. With dy = 3 the
  // gap is 5.
  const double dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
  const double dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
  return std::hypot(dx, dy);
}

// Encodes the image as PNG in memory and wraps the base64 text as a data URL, the form stored in
// ImportPicture::src.
QString pngDataUrl(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Integer luma with weights 0.299, 0.587 and 0.114: white gives 255, pure red 76, pure blue 29.
int luma(int r, int g, int b) {
  return (299 * r + 587 * g + 114 * b) / 1000;
}

// Covers U+3000–U+9FFF (CJK punctuation, kana and the unified ideographs among them) and the
// fullwidth forms U+FF00–U+FFEF. It is used to decide that no space goes between two such
// characters.
bool isCjk(QChar c) {
  const ushort u = c.unicode();
  return (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF);
}

// Matches the ASCII colon and the fullwidth colon.
bool isColon(QChar c) {
  return c == u':' || c == u'：';
}

// One decimal, and QString::number drops a trailing zero: 12.0 gives "12", 3.25 gives "3.3".
QString mmText(double v) {
  return QString::number(std::round(v * 10) / 10);
}

}  // namespace

// Qt's united() skips empty rectangles, so boxes of points are taken by hand.
QRectF pointsBox(const QList<QPointF>& points) {
  // An empty list gives a null rectangle. A single point gives a zero-size box at that point.
  if (points.isEmpty()) return {};
  double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
  for (const QPointF& p : points) {
    x0 = std::min(x0, p.x());
    x1 = std::max(x1, p.x());
    y0 = std::min(y0, p.y());
    y1 = std::max(y1, p.y());
  }
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// Warning texts appended to ImportPage::warnings by analyzePdfContent.
QString noVectorContentWarning() {
  return QStringLiteral("这一页没有可读的矢量内容，可能是扫描件。扫描件的识别在下一阶段。");
}
QString noVectorTextWarning() {
  return QStringLiteral("这一页没有矢量文字，文字可能都在图片里。");
}
QString artworkFailedWarning() {
  return QStringLiteral("矢量图标没能转成图片。");
}

// Breaks one painted path into axis-aligned rectangles and straight stroked segments, appending to
// `rects` and `segs`. A subpath containing any curve adds nothing. A closed polygon that is not an
// axis-aligned rectangle adds only its edges, and only when it is stroked. The stroke width is at
// least 0.3.
void splitPaintedPath(const QList<PdfPathCommand>& commands, const std::optional<QString>& fill,
                      const std::optional<QString>& stroke, double lineWidthPt, bool dash,
                      QList<ImportRect>& rects, QList<ImportSegment>& segs) {
  // The tolerance is in the path's own units. It is used for merging repeated points, detecting a
  // return to the start and testing corners.
  constexpr double tol = 0.05;
  const double width = std::max(0.3, lineWidthPt);
  QList<QPointF> points;
  bool curved = false;
  bool closedByCommand = false;
  // Consumes the subpath gathered in `points`, then resets the state for the next one.
  const auto finish = [&] {
    if (!curved && points.size() >= 2) {
      QList<QPointF> pts;
      // Consecutive points closer than the tolerance collapse into one, so a repeated point makes
      // neither a zero-length segment nor a fifth corner.
      for (const QPointF& p : points)
        if (pts.isEmpty() || !near(pts.last(), p, tol)) pts.append(p);
      bool closed = closedByCommand;
      // Returning to the start counts as closed even without a Close command. Move (0,0), Line
      // (10,0), (10,5), (0,5), (0,0) leaves four points and closed = true.
      if (pts.size() >= 2 && near(pts.first(), pts.last(), tol)) {
        pts.removeLast();
        closed = true;
      }
      QRectF box = pointsBox(pts);
      const auto onCorner = [&](const QPointF& p) {
        return (std::abs(p.x() - box.left()) <= tol || std::abs(p.x() - box.right()) <= tol) &&
               (std::abs(p.y() - box.top()) <= tol || std::abs(p.y() - box.bottom()) <= tol);
      };
      // Four closed points that each sit on a corner of their own box form an axis-aligned
      // rectangle. A square rotated by 45° fails, because its points lie mid-edge of its box.
      if (closed && pts.size() == 4 && std::all_of(pts.begin(), pts.end(), onCorner)) {
        ImportRect r;
        r.x = box.x();
        r.y = box.y();
        r.w = box.width();
        r.h = box.height();
        if (fill) r.fill = *fill;
        if (stroke) r.stroke = ImportStroke{*stroke, width, dash};
        rects.append(r);
      } else if (stroke) {
        const qsizetype n = pts.size();
        // A closed path with more than two points also gets the edge from the last point back to
        // the first through the modulo. A closed triangle gives 3 segments, an open one 2, and a
        // closed two-point path only 1.
        const qsizetype pairs = closed && n > 2 ? n : n - 1;
        for (qsizetype i = 0; i < pairs; ++i) {
          const QPointF& a = pts[i];
          const QPointF& b = pts[(i + 1) % n];
          segs.append({a.x(), a.y(), b.x(), b.y(), *stroke, width, dash});
        }
      }
    }
    points.clear();
    curved = false;
    closedByCommand = false;
  };
  // Curves add only their end point, p[2] for cubics and p[1] for quads. The point list still
  // tracks the current position, and the curved flag drops the whole subpath.
  for (const PdfPathCommand& c : commands) {
    switch (c.kind) {
      case PdfPathCommand::Move:
        finish();
        points.append(c.p[0]);
        break;
      case PdfPathCommand::Line:
        points.append(c.p[0]);
        break;
      case PdfPathCommand::Cubic:
        curved = true;
        points.append(c.p[2]);
        break;
      case PdfPathCommand::Quad:
        curved = true;
        points.append(c.p[1]);
        break;
      case PdfPathCommand::Close:
        closedByCommand = true;
        if (!points.isEmpty()) {
          const QPointF start = points.first();
          finish();
          points.append(start);  // a path may go on from the closed subpath's start
        }
        break;
    }
  }
  // Flushes the last subpath, which no Move follows.
  finish();
}

// The name is lower-cased, a six-letter subset tag with its '+' is stripped, and any other '+' is
// removed. "ABCDEF+SimHei-Bold" becomes "simhei-bold", which is bold and maps to 黑体.
MappedFont mapPdfFont(const QString& fontName) {
  QString name = fontName.toLower();
  // The pattern only sees lower case because toLower runs first, so upper-case subset tags match
  // too.
  static const QRegularExpression subset(QStringLiteral("^[a-z]{6}\\+"));
  name.remove(subset);
  name.remove(u'+');
  MappedFont font;
  const bool light = name.contains(u"light");
  static const QRegularExpression heavy(
      QStringLiteral("bold|black|heavy|semibold|demibold|medium(?!\\s*-?light)"));
  // "light" anywhere turns bold off. "Helvetica-LightOblique" is not bold, is italic, and maps to
  // Arial.
  font.bold = !light && heavy.match(name).hasMatch();
  font.italic = name.contains(u"italic") || name.contains(u"oblique");
  // Plain substring tests, so a short word such as "hei" or "mono" matches inside any name
  // containing it.
  const auto any = [&name](std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
      if (name.contains(QStringView(w))) return true;
    return false;
  };
  // Fonts made on Linux name their serif and mono faces inside the sans families' names.
  const bool linuxFamily = any({u"liberation", u"dejavu"});
  // "yahei" holds "hei" and "fangsong" holds "song": the longer names are tried first.
  if (any({u"yahei", u"雅黑"}))
    font.family = QStringLiteral("微软雅黑");
  else if (any({u"fangsong", u"仿宋"}))
    font.family = QStringLiteral("仿宋");
  else if (any({u"simsun", u"songti", u"song", u"宋"}))
    font.family = QStringLiteral("宋体");
  else if (any({u"simhei", u"hei", u"黑"}))
    font.family = QStringLiteral("黑体");
  else if (any({u"kaiti", u"kai", u"楷"}))
    font.family = QStringLiteral("楷体");
  else if (linuxFamily && any({u"mono"}))
    font.family = QStringLiteral("Courier New");
  else if (linuxFamily && any({u"serif"}) && !any({u"sans"}))
    font.family = QStringLiteral("Times New Roman");
  else if (any({u"arial", u"helvetica", u"liberation", u"dejavu", u"verdana", u"tahoma", u"segoe",
                u"roboto", u"calibri"}))
    font.family = QStringLiteral("Arial");
  else if (any({u"times", u"georgia", u"cambria", u"garamond"}))
    font.family = QStringLiteral("Times New Roman");
  else if (any({u"courier", u"consolas", u"mono", u"ocr"}))
    font.family = QStringLiteral("Courier New");
  else if (any({u"serif", u"roman"}) && !any({u"sans"}))
    font.family = QStringLiteral("宋体");
  else
    font.family = QStringLiteral("微软雅黑");
  // Every branch sets a family. For example "LiberationSerif" gives Times New Roman, "DejaVuSans"
  // reaches the Arial list, "NotoSerifCJK" ends in 宋体 through "serif", and an unknown name falls
  // back to 微软雅黑.
  return font;
}

namespace {

// Some CJK fonts map ideographs such as 生, 日 and 示 to the look-alike Kangxi radicals
// (U+2F00 … U+2FDF) or the radicals supplement (U+2E80 … U+2EFF) in their character maps, so the
// text read back would not match what a user types; those characters become the ideographs.
QString unifiedIdeographs(const QString& text) {
  QString out;
  out.reserve(text.size());
  // Iterates code points rather than UTF-16 units, so characters outside the BMP are copied whole.
  for (const uint c : text.toUcs4()) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    // Only U+2E80–U+2FDF goes through NFKC. A character there without a compatibility mapping
    // comes back unchanged.
    out += c >= 0x2E80 && c <= 0x2FDF ? one.normalized(QString::NormalizationForm_KC) : one;
  }
  return out;
}

}  // namespace

// Converts each text item to a millimetre box anchored at its top-left and sorts them by vertical
// centre, then x. Unrotated runs are then grown greedily into lines from left to right. Rotated
// runs each stay a line of their own.
QList<ImportText> joinTextRuns(const QList<PdfTextItem>& items) {
  struct Run {
    ImportText t;
    bool used = false;
  };
  QList<Run> runs;
  for (const PdfTextItem& item : items) {
    // Blank items and items under 0.5 pt high are dropped.
    if (item.text.trimmed().isEmpty() || item.height < 0.5) continue;
    // Ascent as a fraction of the height: used when above 0.3, capped at 1.2, otherwise 0.88.
    const double ascent = item.ascent > 0.3 ? std::min(1.2, item.ascent) : 0.88;
    const double rad = item.angle * M_PI / 180;
    // At angle 0 the up vector is (0, -1), i.e. up on a page whose y grows downward. A baseline
    // origin of (100, 200) with height 10 and ascent 0.88 puts the top-left at y 191.2 pt.
    const QPointF up(std::sin(rad), -std::cos(rad));
    const QPointF topLeft = item.origin + up * (ascent * item.height);
    ImportText t;
    t.text = unifiedIdeographs(item.text);
    t.x = topLeft.x() * kMmPerPt;
    t.y = topLeft.y() * kMmPerPt;
    // A negative width means unknown and is estimated at 0.6 em per character: five characters at
    // 10 pt give 30 pt.
    const double widthPt =
        item.width >= 0 ? item.width : item.height * double(item.text.size()) * 0.6;
    t.w = widthPt * kMmPerPt;
    t.h = 1.2 * item.height * kMmPerPt;
    // Normalised to 0..359, so -90° becomes 270.
    int rotation = int(std::lround(item.angle)) % 360;
    if (rotation < 0) rotation += 360;
    t.rotation = rotation;
    // Font size rounded to half points: 10.3 → 20.6 → 21 → 10.5.
    t.fontSize = std::round(item.height * 2) / 2;
    const MappedFont font = mapPdfFont(item.fontName);
    t.fontFamily = font.family;
    t.font = item.fontName;
    t.bold = font.bold;
    t.italic = font.italic;
    runs.append({t, false});
  }
  // The stable sort keeps the input order among runs with equal keys.
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    const double ca = a.t.y + a.t.h / 2;
    const double cb = b.t.y + b.t.h / 2;
    if (ca != cb) return ca < cb;
    return a.t.x < b.t.x;
  });

  QList<ImportText> lines;
  for (qsizetype s = 0; s < runs.size(); ++s) {
    if (runs[s].used) continue;
    runs[s].used = true;
    ImportText seed = runs[s].t;
    if (seed.rotation == 0) {
      // Passes repeat until none adds a run. The seed's right edge moves with each join, so a run
      // rejected earlier may now be within reach.
      for (bool grew = true; grew;) {
        grew = false;
        for (Run& r : runs) {
          if (r.used || r.t.rotation != 0) continue;
          // `e` is the larger size converted to mm. Two 10 pt runs give e ≈ 3.53 mm: their centres
          // must be within 1.59 mm and the gap between -1.06 and 3.88 mm, and a space is added
          // above 0.99 mm.
          const double larger = std::max(seed.fontSize, r.t.fontSize);
          const double smaller = std::min(seed.fontSize, r.t.fontSize);
          const double e = larger * kMmPerPt;
          // Sizes must be within 70% of each other; a zero size never joins.
          if (larger <= 0 || smaller < 0.7 * larger) continue;
          if (std::abs((seed.y + seed.h / 2) - (r.t.y + r.t.h / 2)) > 0.45 * e) continue;
          const double gap = r.t.x - (seed.x + seed.w);
          if (gap < -0.3 * e || gap > 1.1 * e) continue;
          const QChar last = seed.text.isEmpty() ? QChar() : seed.text.back();
          const QChar first = r.t.text.isEmpty() ? QChar() : r.t.text.front();
          // No space is inserted next to existing whitespace or a colon, or between two CJK
          // characters.
          const bool space = gap > 0.28 * e && !last.isSpace() && !isColon(last) &&
                             !first.isSpace() && !isColon(first) && !(isCjk(last) && isCjk(first));
          // A plain run clears bold only if it is more than half the length of the text so far.
          // Bold "Certificate" (11) joined by plain "No" (2) stays bold, since 4 > 11 fails.
          const bool boldTogether = r.t.text.size() * 2 > seed.text.size();
          seed.text += (space ? QStringLiteral(" ") : QString()) + r.t.text;
          const QRectF box =
              QRectF(seed.x, seed.y, seed.w, seed.h).united(QRectF(r.t.x, r.t.y, r.t.w, r.t.h));
          seed.x = box.x();
          seed.y = box.y();
          seed.w = box.width();
          seed.h = box.height();
          seed.fontSize = larger;
          if (boldTogether) seed.bold = seed.bold && r.t.bold;
          r.used = true;
          grew = true;
        }
      }
    }
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Whitespace runs collapse to one space and the ends are trimmed. Lines that end up empty are
    // dropped.
    seed.text = seed.text.replace(blanks, QStringLiteral(" ")).trimmed();
    if (!seed.text.isEmpty()) lines.append(seed);
  }
  return lines;
}

// Finds barcodes and 2D codes drawn as filled, unstroked, non-white rectangles: first rows of
// bars, then roughly square clusters of modules. Rectangles taken by a region are removed from
// `rects` in place. The regions come back sorted by top, then left, flagged true when 2D.
QList<CodeRegion> findDrawnCodes(QList<ImportRect>& rects) {
  QList<CodeRegion> regions;
  // Pages with a great many small rectangles are not worth quadratic time: past this many
  // comparisons the remaining pieces stay rectangles.
  qint64 budget = 40'000'000;
  QList<bool> used(rects.size(), false);
  const auto solid = [&](const ImportRect& r) { return !r.stroke && r.fill && !isWhite(r.fill); };

  // Bars.
  QList<int> bars;
  for (int i = 0; i < rects.size(); ++i) {
    const ImportRect& r = rects[i];
    // A bar is at most 1.6 mm wide, at least 2 mm tall and at least 2.2 times as tall as wide,
    // e.g. 0.4 × 12 mm.
    if (solid(r) && r.w <= 1.6 && r.h >= 2 && r.w > 0 && r.h / r.w >= 2.2) bars.append(i);
  }
  std::stable_sort(bars.begin(), bars.end(), [&](int a, int b) {
    return rects[a].y != rects[b].y ? rects[a].y < rects[b].y : rects[a].x < rects[b].x;
  });
  QList<bool> inRow(rects.size(), false);
  // A row is every bar whose top and bottom are both within 0.5 mm of the first bar's. Once the
  // budget runs out, the remaining bars are left ungrouped.
  for (int first : bars) {
    if (inRow[first]) continue;
    const ImportRect& f = rects[first];
    if (budget <= 0) break;
    QList<int> row;
    // Bars are sorted by top: only a window around the first bar's top can share its row.
    const auto from = std::lower_bound(bars.begin(), bars.end(), f.y - 0.5,
                                       [&](int i, double y) { return rects[i].y < y; });
    for (auto it = from; it != bars.end() && rects[*it].y <= f.y + 0.5; ++it) {
      --budget;
      const int i = *it;
      if (!inRow[i] && std::abs(rects[i].y + rects[i].h - (f.y + f.h)) <= 0.5) row.append(i);
    }
    for (int i : row) inRow[i] = true;
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) { return rects[a].x < rects[b].x; });
    QList<double> widths;
    for (int i : row) widths.append(rects[i].w);
    std::sort(widths.begin(), widths.end());
    // The row always holds `first` itself, so it is never empty. A median bar width of 0.4 mm
    // gives split = max(3, 2.4) = 3 mm, and any larger gap between bars starts a new group.
    const double median = widths[widths.size() / 2];
    const double split = std::max(3.0, 6 * median);
    QList<int> group;
    const auto close = [&] {
      // Groups of fewer than 12 bars are not codes, and their rectangles stay.
      if (group.size() >= 12) {
        QRectF box;
        for (int i : group) {
          const QRectF r(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
          box = box.isNull() ? r : box.united(r);
          used[i] = true;
        }
        regions.append({box, false});
      }
      group.clear();
    };
    for (int i : row) {
      if (!group.isEmpty() && rects[i].x - (rects[group.last()].x + rects[group.last()].w) > split)
        close();
      group.append(i);
    }
    close();
  }

  // Modules.
  QList<int> modules;
  for (int i = 0; i < rects.size(); ++i) {
    const ImportRect& r = rects[i];
    // Modules are unused solid boxes at most 1.6 mm tall and 0.1–24 mm wide, so a horizontal run
    // of modules drawn as one box still qualifies.
    if (!used[i] && solid(r) && r.h <= 1.6 && r.w >= 0.1 && r.w <= 24) modules.append(i);
  }
  std::stable_sort(modules.begin(), modules.end(),
                   [&](int a, int b) { return rects[a].x < rects[b].x; });
  std::vector<int> parent(size_t(modules.size()));
  std::iota(parent.begin(), parent.end(), 0);
  // Union-find with path halving over indices into `modules`.
  const std::function<int(int)> root = [&](int a) {
    while (parent[size_t(a)] != a) a = parent[size_t(a)] = parent[size_t(parent[size_t(a)])];
    return a;
  };
  // Modules sorted by left edge: once one starts too far right of a module's right edge,
  // every later one does too.
  for (qsizetype a = 0; a < modules.size(); ++a) {
    const ImportRect& ra = rects[modules[a]];
    // Both gaps are limited to 2.2 times module a's height, with the height taken as at least 0.3
    // mm. A 0.5 mm module links to others up to 1.1 mm away.
    const double limit = 2.2 * std::max(ra.h, 0.3);
    for (qsizetype b = a + 1; b < modules.size() && budget > 0; ++b) {
      --budget;
      const ImportRect& rb = rects[modules[b]];
      const double hgap = rb.x - (ra.x + ra.w);
      if (hgap > limit) break;
      const double vgap = std::max({0.0, rb.y - (ra.y + ra.h), ra.y - (rb.y + rb.h)});
      if (vgap > limit) continue;
      parent[size_t(root(int(a)))] = root(int(b));
    }
  }
  QHash<int, QList<int>> sets;
  for (qsizetype a = 0; a < modules.size(); ++a) sets[root(int(a))].append(modules[a]);
  for (const QList<int>& set : std::as_const(sets)) {
    // A 2D region needs at least 30 modules and a box with width/height between 0.6 and 1.7. A
    // long row of modules fails the aspect test and stays rectangles.
    if (set.size() < 30) continue;
    QRectF box;
    for (int i : set) {
      const QRectF r(rects[i].x, rects[i].y, rects[i].w, rects[i].h);
      box = box.isNull() ? r : box.united(r);
    }
    if (box.height() <= 0) continue;
    const double aspect = box.width() / box.height();
    if (aspect < 0.6 || aspect > 1.7) continue;
    for (int i : set) used[i] = true;
    regions.append({box, true});
  }
  std::stable_sort(regions.begin(), regions.end(), [](const CodeRegion& a, const CodeRegion& b) {
    return a.box.y() != b.box.y() ? a.box.y() < b.box.y() : a.box.x() < b.box.x();
  });

  // The caller's list keeps only the rectangles no region took.
  QList<ImportRect> kept;
  for (int i = 0; i < rects.size(); ++i)
    if (!used[i]) kept.append(rects[i]);
  rects = kept;
  return regions;
}

// Estimates the background from the border pixels and returns the cut as one ink colour whose
// alpha grows with distance from that background. When the image is too flat (max distance under
// 28) or the result would show under 1.2% of its pixels, the ARGB32 copy of the input is returned
// unchanged.
QImage removeBackground(const QImage& cutIn) {
  const QImage cut = cutIn.convertToFormat(QImage::Format_ARGB32);
  const int w = cut.width();
  const int h = cut.height();
  if (w < 1 || h < 1) return cut;
  QHash<int, QList<QRgb>> bins;
  const auto sample = [&](int x, int y) {
    const QRgb p = cut.pixel(x, y);
    // Border pixels are binned by the top 4 bits of each channel (4096 bins). The average of the
    // fullest bin is the background.
    bins[((qRed(p) >> 4) << 8) | ((qGreen(p) >> 4) << 4) | (qBlue(p) >> 4)].append(p);
  };
  for (int x = 0; x < w; ++x) {
    sample(x, 0);
    if (h > 1) sample(x, h - 1);
  }
  // The corners were sampled by the row loop, so the column loop skips them.
  for (int y = 1; y + 1 < h; ++y) {
    sample(0, y);
    if (w > 1) sample(w - 1, y);
  }
  const QList<QRgb>* most = nullptr;
  for (const QList<QRgb>& bin : std::as_const(bins))
    if (!most || bin.size() > most->size()) most = &bin;
  double br = 0, bg = 0, bb = 0;
  for (QRgb p : *most) {
    br += qRed(p);
    bg += qGreen(p);
    bb += qBlue(p);
  }
  br /= double(most->size());
  bg /= double(most->size());
  bb /= double(most->size());
  std::vector<double> dist(size_t(w) * size_t(h));
  double maxDist = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb p = cut.pixel(x, y);
      const double d = std::hypot(qRed(p) - br, qGreen(p) - bg, qBlue(p) - bb);
      dist[size_t(y) * size_t(w) + size_t(x)] = d;
      maxDist = std::max(maxDist, d);
    }
  if (maxDist < 28) return cut;
  double fr = 0, fg = 0, fb = 0;
  int fn = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dist[size_t(y) * size_t(w) + size_t(x)] >= 0.72 * maxDist) {
        const QRgb p = cut.pixel(x, y);
        fr += qRed(p);
        fg += qGreen(p);
        fb += qBlue(p);
        ++fn;
      }
  fr /= fn;
  fg /= fn;
  fb /= fn;
  const int fgLuma = luma(int(fr), int(fg), int(fb));
  const int bgLuma = luma(int(br), int(bg), int(bb));
  const double spread = std::max({fr, fg, fb}) - std::min({fr, fg, fb});
  QColor ink(int(std::lround(fr)), int(std::lround(fg)), int(std::lround(fb)));
  // Ink turns black for light marks on a dark background (foreground luma ≥ 200, background ≤ 165,
  // difference ≥ 70) and for dark, nearly grey marks (channel spread under 42). Otherwise it keeps
  // the mean foreground colour.
  if ((fgLuma >= 200 && bgLuma <= 165 && fgLuma - bgLuma >= 70) || (fgLuma <= 160 && spread < 42))
    ink = Qt::black;
  QImage out(w, h, QImage::Format_ARGB32);
  qint64 visible = 0;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const double d = dist[size_t(y) * size_t(w) + size_t(x)];
      // Alpha ramps from 0 at 14% to 255 at 48% of the maximum distance. With maxDist 200, d = 28
      // gives 0, d = 62 gives 128 and d ≥ 96 gives 255.
      const int alpha =
          int(std::lround(std::clamp((d - 0.14 * maxDist) / (0.34 * maxDist), 0.0, 1.0) * 255));
      if (alpha < 8) {
        row[x] = qRgba(0, 0, 0, 0);
      } else {
        row[x] = qRgba(ink.red(), ink.green(), ink.blue(), alpha);
        ++visible;
      }
    }
  }
  if (double(visible) < 0.012 * double(w) * double(h)) return cut;
  return out;
}

namespace {

// Points are converted to mm, shifted by `origin` (mm) and scaled by `scale` (px per mm).
QPainterPath painterPath(const PdfVectorPath& path, double scale, const QPointF& origin) {
  QPainterPath out;
  const auto at = [&](const QPointF& p) { return (p * kMmPerPt - origin) * scale; };
  for (const PdfPathCommand& c : path.commands) {
    switch (c.kind) {
      case PdfPathCommand::Move:
        out.moveTo(at(c.p[0]));
        break;
      case PdfPathCommand::Line:
        out.lineTo(at(c.p[0]));
        break;
      case PdfPathCommand::Cubic:
        out.cubicTo(at(c.p[0]), at(c.p[1]), at(c.p[2]));
        break;
      case PdfPathCommand::Quad:
        out.quadTo(at(c.p[0]), at(c.p[1]));
        break;
      case PdfPathCommand::Close:
        out.closeSubpath();
        break;
    }
  }
  return out;
}

// White or transparent paint is drawn black, so it stays visible on the transparent image.
QColor drawColour(const QString& colour) {
  const std::optional<QString> c = colour;
  return isWhite(c) ? QColor(Qt::black) : QColor(colour);
}

// Redraws a cluster from its own paths; null when almost nothing was drawn.
QImage redrawCluster(const QList<PdfVectorPath>& paths, const QRectF& box, double pxPerMm) {
  // Size is the box in mm times pxPerMm, rounded up and at least 1 px.
  const int w = std::max(1, int(std::ceil(box.width() * pxPerMm)));
  const int h = std::max(1, int(std::ceil(box.height() * pxPerMm)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // A path is drawn when its box centre lies within the cluster box grown by 0.6 mm and it has a
  // fill or a stroke.
  const QRectF grown = box.adjusted(-0.6, -0.6, 0.6, 0.6);
  const double boxArea = box.width() * box.height();
  for (const PdfVectorPath& p : paths) {
    const QRectF mm = mmRect(p.box);
    if (!grown.contains(mm.center()) || (!p.fill && !p.stroke)) continue;
    const QPainterPath shape = painterPath(p, pxPerMm, box.topLeft());
    // Fills covering 55% or more of the cluster's area are skipped, so a background plate does not
    // cover the drawing. Its stroke is still drawn.
    if (p.fill && mm.width() * mm.height() < 0.55 * boxArea)
      painter.fillPath(shape, drawColour(*p.fill));
    if (p.stroke) {
      // Line width goes pt → mm → px, with at least 0.75 px.
      QPen pen(drawColour(*p.stroke), std::max(0.75, p.lineWidth * kMmPerPt * pxPerMm));
      pen.setJoinStyle(Qt::RoundJoin);
      pen.setCapStyle(Qt::RoundCap);
      if (p.dash) pen.setDashPattern({3, 2});
      painter.strokePath(shape, pen);
    }
  }
  painter.end();
  int inked = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x)
      if (qAlpha(row[x]) > 20) ++inked;
  }
  // Fewer than 40 pixels with alpha above 20 count as almost nothing drawn.
  return inked < 40 ? QImage() : image.convertToFormat(QImage::Format_ARGB32);
}

struct Cluster {
  QRectF box;
};

// An icon box has at least 18 mm² of area, a side ratio under 3.2 and a longer side of at most 18
// mm. 6 × 5 mm qualifies; 3 × 5 mm (15 mm²) does not.
bool standaloneIcon(const QRectF& b) {
  const double longer = std::max(b.width(), b.height());
  const double shorter = std::min(b.width(), b.height());
  return b.width() * b.height() >= 18 && shorter > 0 && longer / shorter < 3.2 && longer <= 18;
}

void mergeClusters(QList<Cluster>& clusters, double within, bool spareIcons) {
  const auto mergeable = [&](const QRectF& a, const QRectF& b) {
    if (boxDistance(a, b) > within) return false;
    return !(spareIcons && (standaloneIcon(a) || standaloneIcon(b)));
  };
  // Each cluster takes in every later one it reaches, growing as it goes; passes repeat until
  // nothing merges, since a grown cluster may now reach an earlier one.
  for (bool merged = true; merged;) {
    merged = false;
    for (qsizetype a = 0; a < clusters.size(); ++a) {
      for (qsizetype b = a + 1; b < clusters.size();) {
        if (mergeable(clusters[a].box, clusters[b].box)) {
          clusters[a].box = clusters[a].box.united(clusters[b].box);
          clusters.removeAt(b);
          merged = true;
          // After a merge, the scan restarts just after `a`, because the grown box may now reach a
          // cluster already passed.
          b = a + 1;
        } else {
          ++b;
        }
      }
    }
  }
}

// Clusters of vector drawing (mm), or nothing when the page has too much of it to cluster.
std::optional<QList<Cluster>> artworkClusters(const PdfPageContent& content, double pageW,
                                              double pageH, const QList<ImportPicture>& pictures,
                                              const QList<ImportBarcode>& codes) {
  struct Candidate {
    QRectF box;
    bool complex;
    bool used = false;
  };
  QList<Candidate> candidates;
  const double pageArea = pageW * pageH;
  int complexCount = 0;
  for (const PdfVectorPath& p : content.paths) {
    const QRectF b = mmRect(p.box);
    // Skips frames spanning over 80% of the page both ways, boxes over 45% of its area, and specks
    // under 0.15 mm in both directions.
    if (b.width() > 0.8 * pageW && b.height() > 0.8 * pageH) continue;
    if (b.width() * b.height() > 0.45 * pageArea) continue;
    if (b.width() < 0.15 && b.height() < 0.15) continue;
    candidates.append({b, p.complex});
    if (p.complex) ++complexCount;
  }
  // Too many complex paths gives nothing, and the caller warns that the artwork could not become
  // pictures.
  if (complexCount > kMaxClusterPaths) return std::nullopt;

  QList<Cluster> clusters;
  // Only complex paths start clusters, and a cluster grows by every complex path within 1.2 mm of
  // its box.
  for (Candidate& seed : candidates) {
    if (!seed.complex || seed.used) continue;
    seed.used = true;
    Cluster c{seed.box};
    for (bool grew = true; grew;) {
      grew = false;
      for (Candidate& k : candidates)
        if (k.complex && !k.used && boxDistance(c.box, k.box) <= 1.2) {
          c.box = c.box.united(k.box);
          k.used = true;
          grew = true;
        }
    }
    clusters.append(c);
  }
  for (Candidate& k : candidates) {
    if (k.complex) continue;
    const double longer = std::max(k.box.width(), k.box.height());
    const double shorter = std::min(k.box.width(), k.box.height());
    // A simple path joins only if it is small (longer side under 14 mm) or a thin line (at most
    // 0.8 mm thick and 42 mm long). It joins the first cluster within 0.8 mm and never starts one.
    if (!(longer < 14 || (shorter <= 0.8 && longer <= 42))) continue;
    for (Cluster& c : clusters)
      if (boxDistance(c.box, k.box) <= 0.8) {
        c.box = c.box.united(k.box);
        break;
      }
  }
  // A tight merge of every cluster at 1.2 mm, then a looser one at 4.6 mm that keeps standalone
  // icons apart.
  mergeClusters(clusters, 1.2, false);
  mergeClusters(clusters, 4.6, true);

  QList<Cluster> kept;
  for (const Cluster& c : clusters) {
    const QRectF& b = c.box;
    // Drops clusters under 1.2 mm on their longer side or over 40% of the page area.
    if (std::max(b.width(), b.height()) < 1.2 || b.width() * b.height() > 0.4 * pageArea) continue;
    bool covered = false;
    // A cluster is covered when a picture or code contains its centre or overlaps more than half
    // its area.
    const auto check = [&](const QRectF& other) {
      const QRectF overlap = b.intersected(other);
      if (other.contains(b.center()) ||
          overlap.width() * overlap.height() > 0.5 * b.width() * b.height())
        covered = true;
    };
    for (const ImportPicture& p : pictures) check(QRectF(p.x, p.y, p.w, p.h));
    for (const ImportBarcode& k : codes) check(QRectF(k.x, k.y, k.w, k.h));
    if (!covered) kept.append(c);
  }
  return kept;
}

}  // namespace

ImportPage analyzePdfContent(const PdfPageContent& content, int pageNo, PdfPageRenderer& renderer,
                             const CancelCheck& cancelled) {
  ImportPage page;
  page.pageNo = pageNo;
  page.widthMm = r2(content.widthPt * kMmPerPt);
  page.heightMm = r2(content.heightPt * kMmPerPt);
  page.warnings = content.warnings;
  const double pageArea = page.widthMm * page.heightMm;
  const auto stop = [&] { return cancelled && cancelled(); };

  // Pictures.
  for (const PdfPlacedPicture& pic : content.pictures) {
    const QTransform& m = pic.matrix;
    // Column lengths of the placement matrix give the drawn width and height in pt, and the image
    // of (0, 0) gives its top-left. Placements under 0.5 pt either way, or with no image, are
    // skipped.
    const double colW = std::hypot(m.m11(), m.m12());
    const double colH = std::hypot(m.m21(), m.m22());
    if (colW < 0.5 || colH < 0.5 || pic.image.isNull()) continue;
    const QPointF topLeft = m.map(QPointF(0, 0));
    ImportPicture p;
    p.x = r2(topLeft.x() * kMmPerPt);
    p.y = r2(topLeft.y() * kMmPerPt);
    p.w = r2(colW * kMmPerPt);
    p.h = r2(colH * kMmPerPt);
    // Rotation comes from the first column's angle, normalised to 0..359.
    int angle = int(std::lround(std::atan2(m.m12(), m.m11()) * 180 / M_PI)) % 360;
    if (angle < 0) angle += 360;
    p.rotation = angle;
    p.src = pngDataUrl(pic.image);
    // Without a natural size, the decoded bitmap's size is used.
    p.naturalW = pic.natural.width() > 0 ? pic.natural.width() : pic.image.width();
    p.naturalH = pic.natural.height() > 0 ? pic.natural.height() : pic.image.height();
    page.images.append(p);
  }
  // Uses the same filter as the loop above, so pictureBitmaps[i] belongs to page.images[i]. The
  // removals further down keep both lists aligned.
  QList<QImage> pictureBitmaps;
  for (const PdfPlacedPicture& pic : content.pictures)
    if (std::hypot(pic.matrix.m11(), pic.matrix.m12()) >= 0.5 &&
        std::hypot(pic.matrix.m21(), pic.matrix.m22()) >= 0.5 && !pic.image.isNull())
      pictureBitmaps.append(pic.image);

  // Texts.
  page.texts = joinTextRuns(content.texts);
  // Rounding comes after joining, so the joins work at full precision.
  for (ImportText& t : page.texts) {
    t.x = r2(t.x);
    t.y = r2(t.y);
    t.w = r2(t.w);
    t.h = r2(t.h);
  }

  // Rectangles and segments in mm.
  QList<ImportRect> rects;
  // Skips page-sized backgrounds (over 90% of the page), unstroked white boxes and boxes under
  // 0.05 mm both ways. Rectangle positions are rounded only after code detection.
  for (ImportRect r : content.rects) {
    r.x *= kMmPerPt;
    r.y *= kMmPerPt;
    r.w *= kMmPerPt;
    r.h *= kMmPerPt;
    if (r.stroke) r.stroke->width = r2(r.stroke->width * kMmPerPt);
    if (r.w * r.h > 0.9 * pageArea) continue;
    if (!r.stroke && isWhite(r.fill)) continue;
    if (r.w < 0.05 && r.h < 0.05) continue;
    rects.append(r);
  }
  for (ImportSegment s : content.segs) {
    s.x1 = r2(s.x1 * kMmPerPt);
    s.y1 = r2(s.y1 * kMmPerPt);
    s.x2 = r2(s.x2 * kMmPerPt);
    s.y2 = r2(s.y2 * kMmPerPt);
    s.width = r2(s.width * kMmPerPt);
    page.segs.append(s);
  }

  // Codes drawn as bars and modules.
  const QList<CodeRegion> regions = findDrawnCodes(rects);
  const QRectF pageBox(0, 0, page.widthMm, page.heightMm);
  for (const CodeRegion& region : regions) {
    if (stop()) return page;
    const QRectF& b = region.box;
    // The margin leaves room around the code: for 2D, max(2 mm, 25% of its height); for bars,
    // max(3 mm, 12% of its width).
    const double margin =
        region.twoD ? std::max(2.0, 0.25 * b.height()) : std::max(3.0, 0.12 * b.width());
    const QRectF grown = b.adjusted(-margin, -margin, margin, margin).intersected(pageBox);
    const double longerPt = std::max(grown.width(), grown.height()) / kMmPerPt;
    // Aims at about 700 px on the longer side, clamped to 4–16 px per pt. A 40 mm region (113.4
    // pt) gives about 6.2 px/pt. The renderer takes px per mm and a 2400 px cap.
    const double pxPerPt = std::min(16.0, std::max(4.0, 700 / std::max(longerPt, 1e-6)));
    const QImage bitmap = renderer.renderRegion(grown, pxPerPt / kMmPerPt, 2400);
    ImportBarcode code;
    code.x = r2(b.x());
    code.y = r2(b.y());
    code.w = r2(b.width());
    code.h = r2(b.height());
    code.twoD = region.twoD;
    // A decoded kind replaces the guessed 2D flag. An undecoded region is still placed, with no
    // value and a warning.
    if (const auto reading = readBarcode(bitmap)) {
      code.kind = reading->kind;
      code.value = reading->value;
      code.twoD = reading->kind == u"qrcode" || reading->kind == u"datamatrix" ||
                  reading->kind == u"azteccode" || reading->kind == u"pdf417";
    } else {
      page.warnings.append(QStringLiteral("位于 (") + mmText(b.x()) + QStringLiteral(", ") +
                           mmText(b.y()) + QStringLiteral(") mm 的") +
                           (region.twoD ? QStringLiteral("二维码") : QStringLiteral("条码")) +
                           QStringLiteral("没有解出内容，已按默认内容放置。"));
    }
    page.barcodes.append(code);
  }
  // Pieces of a code's drawing that were not taken as its bars or modules (a finder pattern's
  // edges drawn as wider boxes) are part of the code, not rules of their own.
  QList<ImportRect> outsideCodes;
  for (const ImportRect& r : rects) {
    const QPointF centre(r.x + r.w / 2, r.y + r.h / 2);
    // Only codes that were decoded absorb the leftover solid boxes whose centres fall inside them.
    const bool inCode =
        !r.stroke && !isWhite(r.fill) &&
        std::any_of(page.barcodes.begin(), page.barcodes.end(), [&](const ImportBarcode& b) {
          return b.value && QRectF(b.x, b.y, b.w, b.h).contains(centre);
        });
    if (!inCode) outsideCodes.append(r);
  }
  page.rects = outsideCodes;
  for (ImportRect& r : page.rects) {
    r.x = r2(r.x);
    r.y = r2(r.y);
    r.w = r2(r.w);
    r.h = r2(r.h);
  }

  // Codes inside pictures, last painted first.
  int checked = 0;
  // Going backwards, removeAt(i) leaves the indices still to be visited valid.
  for (qsizetype i = page.images.size() - 1; i >= 0; --i) {
    if (stop()) return page;
    const ImportPicture p = page.images[i];
    // Pictures under 5 mm on the longer side or 3 mm on the shorter are skipped and do not count
    // towards kMaxPicturesChecked.
    if (std::max(p.w, p.h) < 5 || std::min(p.w, p.h) < 3) continue;
    if (++checked > kMaxPicturesChecked) break;
    QImage image = pictureBitmaps.value(i);
    if (image.isNull()) continue;
    const int longer = std::max(image.width(), image.height());
    // Small bitmaps are scaled up so their longer side reaches 700 px.
    if (longer < 700)
      image = image.scaled(image.size() * (700.0 / longer), Qt::KeepAspectRatio,
                           Qt::SmoothTransformation);
    // A 20 px white border supplies a quiet zone, and drawing onto opaque RGB32 puts transparent
    // areas on white.
    QImage framed(image.width() + 40, image.height() + 40, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
      QPainter painter(&framed);
      painter.drawImage(20, 20, image);
    }
    const auto reading = readBarcode(framed);
    if (!reading) continue;
    // Coverage back in the picture's own fractions.
    const QRectF c(
        reading->coverage.x() * framed.width() - 20, reading->coverage.y() * framed.height() - 20,
        reading->coverage.width() * framed.width(), reading->coverage.height() * framed.height());
    const double cw = c.width() / image.width();
    const double ch = c.height() / image.height();
    const bool twoD = reading->kind == u"qrcode" || reading->kind == u"datamatrix" ||
                      reading->kind == u"azteccode" || reading->kind == u"pdf417";
    // The picture is replaced by a code only when the code spans at least half its width and, for
    // 2D kinds, 35% of its height.
    if (cw < 0.5 || (twoD && ch < 0.35)) continue;
    ImportBarcode code;
    code.x = p.x;
    code.y = p.y;
    code.w = p.w;
    code.h = p.h;
    code.twoD = twoD;
    code.kind = reading->kind;
    code.value = reading->value;
    // showText is set when a bar code ends above 85% of the picture's height; bars ending at 70%
    // leave 30% of the picture below them.
    if (!twoD && c.bottom() / image.height() < 0.85) code.showText = true;
    page.images.removeAt(i);
    pictureBitmaps.removeAt(i);
    page.barcodes.append(code);
  }

  // Vector artwork into pictures.
  if (content.pathsCapped) {
    page.warnings.append(artworkFailedWarning());
  } else if (!content.paths.isEmpty()) {
    const auto clusters =
        artworkClusters(content, page.widthMm, page.heightMm, page.images, page.barcodes);
    if (!clusters) {
      page.warnings.append(artworkFailedWarning());
    } else if (!clusters->isEmpty()) {
      // The page is rendered at up to 12 px/mm with at most 3200 px on the longer side; 297 mm
      // gives about 10.8 px/mm.
      const double pxPerMm = std::min(12.0, 3200 / std::max({page.widthMm, page.heightMm, 1e-6}));
      const QImage rendering = renderer.renderRegion(pageBox, pxPerMm, 3200);
      bool failed = rendering.isNull();
      QList<ImportPicture> artwork;
      for (const Cluster& c : *clusters) {
        if (failed || stop()) break;
        // Each cluster is padded by 0.3 mm and clipped to the page. Anything under 1 mm either way
        // is skipped.
        const QRectF box = c.box.adjusted(-0.3, -0.3, 0.3, 0.3).intersected(pageBox);
        if (box.width() < 1 || box.height() < 1) continue;
        QImage picture;
        // Clusters over 16 mm are redrawn from their own paths. Smaller ones, and redraws that
        // come back null, are cut from the page rendering, so that cut also holds whatever else is
        // painted there.
        if (std::max(box.width(), box.height()) > 16)
          picture = redrawCluster(content.paths, box, pxPerMm);
        if (picture.isNull()) {
          const double sx = rendering.width() / page.widthMm;
          const double sy = rendering.height() / page.heightMm;
          const QRect cutRect =
              QRectF(box.x() * sx, box.y() * sy, box.width() * sx, box.height() * sy)
                  .toAlignedRect()
                  .intersected(rendering.rect());
          // An empty cut marks the whole artwork pass as failed.
          if (cutRect.isEmpty()) {
            failed = true;
            break;
          }
          picture = removeBackground(rendering.copy(cutRect));
        }
        ImportPicture p;
        p.x = r2(box.x());
        p.y = r2(box.y());
        p.w = r2(box.width());
        p.h = r2(box.height());
        p.src = pngDataUrl(picture);
        p.naturalW = picture.width();
        p.naturalH = picture.height();
        p.artwork = true;
        artwork.append(p);
      }
      // Failure is all or nothing: no artwork pictures are added and segments and rectangles stay
      // as they were.
      if (failed) {
        page.warnings.append(artworkFailedWarning());
      } else {
        page.images.append(artwork);
        // Pieces of the artwork are not separate lines and boxes.
        const auto insideArtwork = [&](const QPointF& pt, double grow) {
          for (const ImportPicture& a : artwork)
            if (QRectF(a.x, a.y, a.w, a.h).adjusted(-grow, -grow, grow, grow).contains(pt))
              return true;
          return false;
        };
        QList<ImportSegment> segs;
        // A segment is dropped only when both ends lie within 0.4 mm of artwork boxes, which may
        // be two different ones.
        for (const ImportSegment& s : page.segs)
          if (!(insideArtwork({s.x1, s.y1}, 0.4) && insideArtwork({s.x2, s.y2}, 0.4)))
            segs.append(s);
        page.segs = segs;
        QList<ImportRect> kept;
        for (const ImportRect& r : page.rects)
          if (std::max(r.w, r.h) >= 20 || !insideArtwork({r.x + r.w / 2, r.y + r.h / 2}, 0))
            kept.append(r);
        page.rects = kept;
      }
    }
  }

  // Nothing found at all suggests a scan. Pictures without any text suggest the text is inside the
  // pictures.
  if (page.texts.isEmpty() && page.rects.isEmpty() && page.segs.isEmpty() &&
      page.images.isEmpty() && page.barcodes.isEmpty())
    page.warnings.append(noVectorContentWarning());
  else if (page.texts.isEmpty() && !page.images.isEmpty())
    page.warnings.append(noVectorTextWarning());
  return page;
}

}  // namespace kestrel::import
