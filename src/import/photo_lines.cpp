/*
 * Finds printed rules in a binary image and turns them into boxes and segments in millimetres.
 * findPhotoLines scans each row (or column) for long dark runs that bridge small gaps, links runs
 * that overlap from one row to the next into strokes, and keeps the thin ones as lines. It then
 * joins the pieces of one rule, and drops lines near the image edge, glyph stems and groups of
 * code bars. figuresFromLines takes both directions' lines and pairs horizontal lines closed by
 * two vertical ones into boxes; every line it leaves over becomes a segment.
 */
#include "import/photo_lines.h"

#include <algorithm>
#include <cmath>

namespace kestrel::import {

namespace {

// One dark run along a row; it may contain up to `gap` light pixels, but both ends are dark.
struct Run {
  int from = 0;
  int to = 0;  // inclusive
};

// Runs linked across consecutive rows; `last` is the latest row's run, and only it is tested for
// overlap with the next row.
struct Stroke {
  int firstRow = 0;
  int lastRow = 0;
  int start = 0;
  int end = 0;
  qint64 total = 0;  // sum of the run lengths
  Run last;
};

// Rounds to two decimals, e.g. 1.236 → 1.24.
double r2(double v) {
  return std::round(v * 100) / 100;
}

// The share of a line's length along which other ink joins it or lies right beside it. Across the
// line at each point the dark run through it is measured, then a narrow band past each end of the
// run: a printed rule stands clear (a crossing rule or a box corner counts only over that rule's
// width), while the long stroke of a large bold glyph has the glyph's other strokes joined to it
// or close by all along. Painting such a stroke white would cut the character in two before the
// text is read. Measuring the run rather than fixed bands keeps a slightly slanted rule from a
// straightened photo a rule.
double joinedInk(const BinaryImage& b, const PhotoLine& line, double f) {
  // The pixels checked past the run's ends start at the second one, so a one-pixel light gap is
  // still "clear"; f = 10 gives band 3, checking 2..4 px out.
  const int band = std::max(2, int(std::lround(0.3 * f)));
  const auto dark = [&](int along, int across) {
    return line.horizontal ? b.isDark(along, across) : b.isDark(across, along);
  };
  // How far from the centre to look for the line's ink, which tolerates a slight slant.
  const int reach = int(std::ceil(line.thickness / 2)) + 1;
  // A run across wider than this is ink joined to the line; thickness 3 px gives ceil(6) + 2 = 8
  // px.
  const int joined = int(std::ceil(2 * line.thickness)) + 2;
  const int centre = int(std::floor(line.position));
  const int from = int(std::floor(line.start));
  const int to = int(std::ceil(line.end));
  int touched = 0;
  for (int i = from; i < to; ++i) {
    int at = -1;
    for (int d = 0; d <= reach && at < 0; ++d) {
      if (dark(i, centre - d))
        at = centre - d;
      else if (dark(i, centre + d))
        at = centre + d;
    }
    // Points with no ink near the centre still count in the denominator but never as touched.
    if (at < 0) continue;
    int low = at, high = at;
    while (high - low <= joined && dark(i, low - 1)) --low;
    while (high - low <= joined && dark(i, high + 1)) ++high;
    // The widening loops stop once the run passes `joined`, so a run wider than `joined` means
    // joined ink.
    bool near = high - low + 1 > joined;
    for (int d = 2; d <= band + 1 && !near; ++d) near = dark(i, low - d) || dark(i, high + d);
    if (near) ++touched;
  }
  // Zero for a line of no length instead of dividing by zero.
  return to > from ? double(touched) / (to - from) : 0;
}

}  // namespace

QList<PhotoLine> findPhotoLines(const BinaryImage& b, double f, bool horizontal) {
  const int rows = horizontal ? b.height : b.width;
  const int length = horizontal ? b.width : b.height;
  // Light gaps of up to this many pixels stay inside a run; f = 10 px/mm gives 3.
  const int gap = std::max(1, int(std::lround(0.3 * f)));
  // Runs must be at least 6 mm and 12% of the width long (horizontal), or 4.5 mm and 9% of the
  // height (vertical).
  const double minimum =
      horizontal ? std::max(6 * f, 0.12 * b.width) : std::max(4.5 * f, 0.09 * b.height);
  const double thick = std::max(2.0, 1.5 * f);
  const auto dark = [&](int row, int i) {
    return horizontal ? b.isDark(i, row) : b.isDark(row, i);
  };

  QList<PhotoLine> lines;
  QList<Stroke> active;
  // Drops strokes spanning more than 2·thick rows or whose mean thickness (run lengths over
  // extent) exceeds thick. Rows 10..12 give position 11.5, the pixel centre, and end is exclusive.
  const auto finish = [&](const Stroke& s) {
    const int span = s.lastRow - s.firstRow + 1;
    const double extent = s.end - s.start + 1;
    const double thickness = double(s.total) / extent;
    if (span > 2 * thick || thickness > thick) return;
    lines.append({horizontal, (s.firstRow + s.lastRow) / 2.0 + 0.5, double(s.start),
                  double(s.end + 1), thickness});
  };
  // The extra pass at row == rows has no runs, so every stroke still open is finished.
  for (int row = 0; row <= rows; ++row) {
    QList<Run> runs;
    if (row < rows) {
      int i = 0;
      while (i < length) {
        if (!dark(row, i)) {
          ++i;
          continue;
        }
        Run run{i, i};
        int j = i + 1;
        int misses = 0;
        for (; j < length; ++j) {
          if (dark(row, j)) {
            run.to = j;
            misses = 0;
          } else if (++misses > gap) {
            break;
          }
        }
        if (run.to - run.from + 1 >= minimum) runs.append(run);
        i = run.to + 1;
      }
    }
    QList<Stroke> next;
    // Each open stroke takes at most one run per row; a second overlapping run starts a new
    // stroke.
    QList<bool> continued(active.size(), false);
    for (const Run& run : runs) {
      bool joined = false;
      for (qsizetype k = 0; k < active.size(); ++k) {
        Stroke& s = active[k];
        if (continued[k] || run.to < s.last.from || run.from > s.last.to) continue;
        s.lastRow = row;
        s.start = std::min(s.start, run.from);
        s.end = std::max(s.end, run.to);
        s.total += run.to - run.from + 1;
        s.last = run;
        continued[k] = true;
        joined = true;
        break;
      }
      if (!joined) next.append({row, row, run.from, run.to, run.to - run.from + 1, run});
    }
    for (qsizetype k = 0; k < active.size(); ++k) {
      if (continued[k])
        next.append(active[k]);
      else
        finish(active[k]);
    }
    // Strokes not continued in this row were finished above, so one row without a run ends a
    // stroke.
    active = next;
  }

  // Pieces of one printed rule join up.
  const double samePosition = 0.6 * f;
  const double nearEnds = 1.5 * f;
  // Each merge changes the list, so the scan starts over until a full pass merges nothing.
  // Position and thickness are weighted by length: 10 over 30 px and 11 over 10 px give 10.25.
  for (bool merged = true; merged;) {
    merged = false;
    for (qsizetype a = 0; a < lines.size() && !merged; ++a)
      for (qsizetype c = a + 1; c < lines.size(); ++c) {
        PhotoLine& x = lines[a];
        const PhotoLine& y = lines[c];
        // Zero when the two overlap along the line.
        const double apart = std::max({0.0, y.start - x.end, x.start - y.end});
        if (std::abs(x.position - y.position) > samePosition || apart > nearEnds) continue;
        const double lx = x.end - x.start;
        const double ly = y.end - y.start;
        x.position = (x.position * lx + y.position * ly) / (lx + ly);
        x.thickness = (x.thickness * lx + y.thickness * ly) / (lx + ly);
        x.start = std::min(x.start, y.start);
        x.end = std::max(x.end, y.end);
        lines.removeAt(c);
        merged = true;
        break;
      }
  }

  // Lines whose position lies within 1.2 mm of the image edge are dropped.
  const double border = 1.2 * f;
  const double limit = horizontal ? b.height : b.width;
  QList<PhotoLine> kept;
  // Rules measure under 0.1 (corners and crossings), glyph stems over 0.25.
  constexpr double kGlyphJoined = 0.15;
  for (const PhotoLine& l : lines)
    if (l.position >= border && l.position <= limit - border && joinedInk(b, l, f) <= kGlyphJoined)
      kept.append(l);

  if (!horizontal) {
    // Six or more close parallel strokes with matching ends are the bars of an unread code.
    std::sort(kept.begin(), kept.end(),
              [](const PhotoLine& a, const PhotoLine& b) { return a.position < b.position; });
    QList<bool> drop(kept.size(), false);
    for (qsizetype i = 0; i < kept.size();) {
      qsizetype j = i + 1;
      // Each line is compared only with the one before it, so a group can drift a little from its
      // first line.
      while (j < kept.size() && kept[j].position - kept[j - 1].position <= 2 * f &&
             std::abs(kept[j].start - kept[j - 1].start) <= 1 * f &&
             std::abs(kept[j].end - kept[j - 1].end) <= 1 * f)
        ++j;
      if (j - i >= 6)
        for (qsizetype k = i; k < j; ++k) drop[k] = true;
      i = j;
    }
    QList<PhotoLine> rest;
    for (qsizetype k = 0; k < kept.size(); ++k)
      if (!drop[k]) rest.append(kept[k]);
    kept = rest;
  }
  return kept;
}

LineFigures figuresFromLines(const QList<PhotoLine>& horizontal0, const QList<PhotoLine>& vertical,
                             double f) {
  // A sorted copy, so an upper line is always tried before the lines below it.
  QList<PhotoLine> horizontal = horizontal0;
  std::stable_sort(horizontal.begin(), horizontal.end(),
                   [](const PhotoLine& a, const PhotoLine& b) { return a.position < b.position; });
  const double tol = 1.5 * f;
  QList<bool> usedH(horizontal.size(), false);
  QList<bool> usedV(vertical.size(), false);
  LineFigures out;
  const auto spans = [&](const PhotoLine& v, double x, double top, double bottom) {
    return std::abs(v.position - x) <= tol && std::abs(v.start - top) <= tol &&
           std::abs(v.end - bottom) <= tol;
  };
  // Greedy: each upper line closes with the first lower line whose ends match within tol and that
  // has two unused verticals spanning it; every line joins at most one box.
  for (qsizetype u = 0; u < horizontal.size(); ++u) {
    if (usedH[u]) continue;
    const PhotoLine& upper = horizontal[u];
    for (qsizetype l = u + 1; l < horizontal.size(); ++l) {
      if (usedH[l]) continue;
      const PhotoLine& lower = horizontal[l];
      if (std::abs(upper.start - lower.start) > tol || std::abs(upper.end - lower.end) > tol)
        continue;
      qsizetype left = -1, right = -1;
      for (qsizetype k = 0; k < vertical.size(); ++k) {
        if (usedV[k]) continue;
        // The else keeps one vertical from serving as both sides.
        if (left < 0 && spans(vertical[k], upper.start, upper.position, lower.position))
          left = k;
        else if (right < 0 && spans(vertical[k], upper.end, upper.position, lower.position))
          right = k;
      }
      if (left < 0 || right < 0) continue;
      usedH[u] = usedH[l] = true;
      usedV[left] = usedV[right] = true;
      const double x0 = vertical[left].position;
      const double x1 = vertical[right].position;
      // The box's stroke is the mean of its four lines, at least 0.15 mm; f = 10 and 4 px give 0.4
      // mm.
      const double thickness = (upper.thickness + lower.thickness + vertical[left].thickness +
                                vertical[right].thickness) /
                               4;
      ImportRect r;
      r.x = r2(x0 / f);
      r.y = r2(upper.position / f);
      r.w = r2((x1 - x0) / f);
      r.h = r2((lower.position - upper.position) / f);
      r.stroke = ImportStroke{QStringLiteral("#000000"), r2(std::max(0.15, thickness / f)), false};
      out.boxes.append(r);
      break;
    }
  }
  // Lines left out of boxes become segments, converted to mm the same way.
  const auto segment = [&](const PhotoLine& line) {
    ImportSegment s;
    if (line.horizontal) {
      s.x1 = r2(line.start / f);
      s.x2 = r2(line.end / f);
      s.y1 = s.y2 = r2(line.position / f);
    } else {
      s.y1 = r2(line.start / f);
      s.y2 = r2(line.end / f);
      s.x1 = s.x2 = r2(line.position / f);
    }
    s.color = QStringLiteral("#000000");
    s.width = r2(std::max(0.15, line.thickness / f));
    out.segs.append(s);
  };
  for (qsizetype k = 0; k < horizontal.size(); ++k)
    if (!usedH[k]) segment(horizontal[k]);
  for (qsizetype k = 0; k < vertical.size(); ++k)
    if (!usedV[k]) segment(vertical[k]);
  return out;
}

QRect lineBox(const PhotoLine& line, int grow) {
  const double half = line.thickness / 2;
  const QRectF r = line.horizontal ? QRectF(QPointF(line.start, line.position - half),
                                            QPointF(line.end, line.position + half))
                                   : QRectF(QPointF(line.position - half, line.start),
                                            QPointF(line.position + half, line.end));
  // toAlignedRect rounds outward to whole pixels before the rectangle grows by `grow` on every
  // side.
  return r.toAlignedRect().adjusted(-grow, -grow, grow, grow);
}

}  // namespace kestrel::import
