// Text layout by the label's line rules.
#include "render/text_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::render {

namespace {

QStringList graphemeClusters(const QString& text) {
  QStringList clusters;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype start = 0;
  while (finder.toNextBoundary() != -1) {
    const qsizetype end = finder.position();
    if (end > start) clusters.append(text.mid(start, end - start));
    start = end;
  }
  return clusters;
}

bool isBlank(const QString& cluster) {
  return !cluster.isEmpty() &&
         std::all_of(cluster.begin(), cluster.end(), [](QChar c) { return c.isSpace(); });
}

bool isBreakable(const QString& cluster) {
  return cluster == u" " || cluster == u"-" || cluster == u"\u3000" || isBlank(cluster);
}

// Font engines set a face at whole pixels, so 5.5 pt at 203 dpi (15.51 px) would be measured
// and drawn at 16 px and text that just fits would wrap at one resolution and not another.
// Text is therefore measured on a face at this reference size and scaled to the exact size,
// and drawn under the same scale.
constexpr double kReferencePixels = 128;

QFont referenceFont(const TextStyle& style) {
  QFont font(style.family.isEmpty() ? QStringLiteral("微软雅黑") : style.family);
  font.setPixelSize(int(kReferencePixels));
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(false);  // drawn by our own rule
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  if (style.letterSpacing != 0) font.setKerning(false);
  return font;
}

// Measures runs of clusters at the style's exact size. With letter spacing every cluster is
// measured on its own (kerning is off); without it a run is measured whole, as it is drawn.
class Measurer {
 public:
  explicit Measurer(const TextStyle& style)
      : metrics_(referenceFont(style)),
        scale_(style.pixelSize / kReferencePixels),
        spacing_(style.letterSpacing) {}

  double width(const QStringList& clusters, qsizetype from, qsizetype to) const {
    if (to <= from) return 0;
    if (spacing_ != 0) {
      double w = 0;
      for (qsizetype i = from; i < to; ++i) w += advance(clusters[i]) + spacing_;
      return w;
    }
    QString run;
    for (qsizetype i = from; i < to; ++i) run += clusters[i];
    return advance(run);
  }

  double advance(const QString& text) const { return metrics_.horizontalAdvance(text) * scale_; }
  // What one cluster adds to a run's estimated width.
  double clusterWidth(const QString& cluster) const { return advance(cluster) + spacing_; }
  double ascent() const { return metrics_.ascent() * scale_; }
  double descent() const { return metrics_.descent() * scale_; }

 private:
  QFontMetricsF metrics_;
  double scale_;
  double spacing_;
};

QString joined(const QStringList& clusters, qsizetype from, qsizetype to) {
  QString out;
  for (qsizetype i = from; i < to; ++i) out += clusters[i];
  return out;
}

// Summed advances of the clusters measured one by one (each distinct cluster once): prefix[i] is
// the estimated width of clusters [0, i). With letter spacing this is the exact width.
std::vector<double> prefixWidths(const Measurer& m, const QStringList& clusters) {
  std::vector<double> prefix(size_t(clusters.size()) + 1, 0.0);
  QHash<QString, double> advances;
  for (qsizetype i = 0; i < clusters.size(); ++i) {
    auto found = advances.constFind(clusters[i]);
    if (found == advances.cend()) found = advances.insert(clusters[i], m.clusterWidth(clusters[i]));
    prefix[size_t(i) + 1] = prefix[size_t(i)] + *found;
  }
  return prefix;
}

// The end of the longest run from `start` that fits `maxWidth` (start when none does). The
// prefix widths give an estimate in one step; runs are then measured whole (as they are drawn,
// kerning included) only around it, widening the bracket by doubling steps and bisecting it, so
// a line costs a few measurements of its own length instead of a search over the whole rest of
// the paragraph. The answer is the one a bisection over the whole paragraph gives.
qsizetype longestFit(const Measurer& m, const QStringList& clusters,
                     const std::vector<double>& prefix, qsizetype start, double maxWidth) {
  const qsizetype n = clusters.size();
  const auto fits = [&](qsizetype end) { return m.width(clusters, start, end) <= maxWidth; };
  const double limit = prefix[size_t(start)] + maxWidth;
  qsizetype guess =
      qsizetype(std::upper_bound(prefix.begin() + start, prefix.end(), limit) - prefix.begin()) - 1;
  guess = std::clamp(guess, start, n);

  qsizetype lo = start, hi = n;  // the answer lies in [lo, hi]
  if (guess == start || fits(guess)) {
    lo = guess;
    for (qsizetype step = 1; lo < n; step *= 2) {
      const qsizetype probe = std::min(n, lo + step);
      if (!fits(probe)) {
        hi = probe - 1;
        break;
      }
      lo = probe;
    }
    if (lo == n) hi = n;
  } else {
    hi = guess - 1;
    for (qsizetype step = 1;; step *= 2) {
      const qsizetype probe = hi + 1 - step;
      if (probe <= start) {
        lo = start;
        break;
      }
      if (fits(probe)) {
        lo = probe;
        break;
      }
      hi = probe - 1;
    }
  }
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace

TextBlock layoutText(const QString& text, const TextStyle& style, double boxWidth,
                     double boxHeight) {
  TextBlock block;
  block.pixelSize = style.pixelSize;
  block.pitch = style.lineHeight * style.pixelSize;
  const Measurer m(style);
  const bool limited = boxHeight >= 0;
  const double tolerance = 1e-9;

  auto addLine = [&](const QString& line, double width) {
    block.lines.append({line, width});
    // The first line always shows; later text stops once another line would not fit.
    return !(limited && (block.lines.size() + 1) * block.pitch > boxHeight + tolerance);
  };

  const QStringList paragraphs =
      QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
  for (const QString& paragraph : paragraphs) {
    const QStringList clusters = graphemeClusters(paragraph);
    const double full = m.width(clusters, 0, clusters.size());
    if (full <= boxWidth + tolerance) {
      if (!addLine(paragraph, full)) return block;
      continue;
    }
    const std::vector<double> prefix = prefixWidths(m, clusters);
    if (!style.wrap) {
      const qsizetype end = longestFit(m, clusters, prefix, 0, boxWidth + tolerance);
      if (!addLine(joined(clusters, 0, end), m.width(clusters, 0, end))) return block;
      continue;
    }
    qsizetype start = 0;
    while (start < clusters.size()) {
      qsizetype end = longestFit(m, clusters, prefix, start, boxWidth + tolerance);
      if (end == start) break;  // not even one cluster fits: the rest is dropped
      if (end < clusters.size() && !isBreakable(clusters[end])) {
        for (qsizetype j = end - 1; j > start; --j)
          if (isBreakable(clusters[j])) {
            end = j + 1;
            break;
          }
      }
      qsizetype lineEnd = end;
      while (lineEnd > start && isBlank(clusters[lineEnd - 1])) --lineEnd;
      if (!addLine(joined(clusters, start, lineEnd), m.width(clusters, start, lineEnd)))
        return block;
      start = end;
      while (start < clusters.size() && isBlank(clusters[start])) ++start;
    }
  }
  return block;
}

double fittedTextSize(const QString& text, const TextStyle& style, double boxWidth,
                      double boxHeight) {
  const double floor = std::max(2.0, 0.3 * style.pixelSize);
  double a = style.pixelSize;
  TextStyle trial = style;
  for (int attempt = 0; attempt < 40 && a > floor; ++attempt) {
    trial.pixelSize = a;
    // No height limit; unwrapped paragraphs are measured whole, never cut.
    const TextBlock block = layoutText(text, trial, style.wrap ? boxWidth : 1e12, -2);
    double widest = 0;
    for (const TextLine& line : block.lines) widest = std::max(widest, line.width);
    const double height = block.lines.size() * style.lineHeight * a;
    if (height <= boxHeight + 0.01 && widest <= boxWidth + 0.01) return a;
    a *= 0.93;
  }
  return floor;
}

void drawTextBlock(QPainter& painter, const TextBlock& block, const TextStyle& style,
                   const QString& align, const QString& vAlign, double boxWidth, double boxHeight,
                   const QColor& color) {
  if (block.lines.isEmpty()) return;
  TextStyle sized = style;
  sized.pixelSize = block.pixelSize;
  const Measurer m(sized);
  const double glyphScale = block.pixelSize / kReferencePixels;
  const double p = block.pitch;
  const double blockHeight = block.lines.size() * p;
  double top = 0;
  if (vAlign == u"middle")
    top = (boxHeight - blockHeight) / 2;
  else if (vAlign == u"bottom")
    top = boxHeight - blockHeight;
  const double baselineOffset = (m.ascent() - m.descent()) / 2;

  // Glyphs at the exact size: the reference face under a scale.
  auto drawRun = [&](double x, double baseline, const QString& text) {
    painter.save();
    painter.translate(x, baseline);
    painter.scale(glyphScale, glyphScale);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
  };

  painter.save();
  painter.setFont(referenceFont(sized));
  painter.setPen(color);
  for (qsizetype i = 0; i < block.lines.size(); ++i) {
    const TextLine& line = block.lines[i];
    double x = 0;
    if (align == u"center")
      x = (boxWidth - line.width) / 2;
    else if (align == u"right")
      x = boxWidth - line.width;
    const double baseline = top + (i + 0.5) * p + baselineOffset;
    if (style.letterSpacing != 0) {
      double cursor = x;
      for (const QString& cluster : graphemeClusters(line.text)) {
        drawRun(cursor, baseline, cluster);
        cursor += m.advance(cluster) + style.letterSpacing;
      }
    } else {
      drawRun(x, baseline, line.text);
    }
    if (style.underline) {
      const double s = block.pixelSize;
      QPen pen(color, s / 15);
      pen.setCapStyle(Qt::FlatCap);
      painter.setPen(pen);
      const double y = baseline + std::round(s / 4);
      painter.drawLine(QPointF(x, y), QPointF(x + std::round(line.width), y));
      painter.setPen(color);
    }
  }
  painter.restore();
}

}  // namespace kestrel::render
