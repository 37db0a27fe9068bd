// Bars and human-readable text of one symbol. zint places its strings for its own bitmap font;
// we keep those anchors (EAN/UPC digit groups between the guard bars, UPC's smaller outer
// digits) and choose the font size ourselves so the digits fit their gaps at any scale.
#include "render/code_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel::render {

namespace {

// Height of the text band under the bars, in font sizes.
constexpr double kGroupBand = 1.25;
constexpr double kLineBand = 1.3;

QFont humanReadableFont(HumanReadable::Mode mode) {
  QFont font;
  if (mode == HumanReadable::Mode::Encoder) {
    // The customary face of printed barcode digits; a monospace face keeps the groups even
    // where it is not installed.
    font.setFamilies({QStringLiteral("OCR-B"), QStringLiteral("OCR B")});
    font.setStyleHint(QFont::Monospace);
  } else {
    font.setFamilies({QStringLiteral("Microsoft YaHei")});
    font.setStyleHint(QFont::SansSerif);
  }
  return font;
}

// The gap in modules a centred digit group may fill: between the guard bars around it.
double groupGap(const SymbolGeometry& g, double x) {
  double left = 0;
  double right = g.width;
  for (const QRectF& bar : g.bars) {
    if (bar.bottom() <= g.barHeight + 0.5) continue;  // ordinary bar, not a guard
    if (bar.right() <= x) left = std::max(left, bar.right());
    if (bar.left() >= x) right = std::min(right, bar.left());
  }
  return 2 * std::min(x - left, right - x);
}

double allowedWidth(const SymbolGeometry& g, const SymbolText& t) {
  switch (t.align) {
    case 1:
      return g.width - t.x;
    case 2:
      return t.x;
    default:
      return groupGap(g, t.x);
  }
}

void drawBars(QPainter& painter, const SymbolGeometry& g, int sx, int sy, const QColor& color) {
  QList<QRect> rects;
  rects.reserve(g.bars.size());
  for (const QRectF& bar : g.bars) {
    const int left = int(std::lround(bar.left() * sx));
    const int right = int(std::lround(bar.right() * sx));
    const int top = int(std::lround(bar.top() * sy));
    const int bottom = int(std::lround(bar.bottom() * sy));
    if (right > left && bottom > top) rects.append(QRect(left, top, right - left, bottom - top));
  }
  const QPaintEngine* engine = painter.paintEngine();
  if (engine && engine->type() == QPaintEngine::Raster) {
    for (const QRect& r : rects) painter.fillRect(r, color);
    return;
  }
  // On a vector device one fill of all the bars (or a 2D code's modules) writes one path instead
  // of a state change and a fill for each of hundreds of rectangles.
  painter.save();
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRects(rects.constData(), int(rects.size()));
  painter.restore();
}

// Baseline that centres the font's ascent-to-descent band on `centre`.
double centredBaseline(const QFontMetricsF& metrics, double centre) {
  return centre + (metrics.ascent() - metrics.descent()) / 2;
}

void drawGroups(QPainter& painter, const SymbolGeometry& g, const HumanReadable& text, int sx,
                int sy) {
  double largest = 0;
  for (const SymbolText& t : g.texts) largest = std::max(largest, t.size);
  if (largest <= 0) return;

  QFont font = humanReadableFont(text.mode);
  const double basePixels = text.size * sy;
  // One shrink factor for every group keeps the digits the same height.
  double shrink = 1;
  for (const SymbolText& t : g.texts) {
    font.setPixelSize(std::max(1, int(std::lround(basePixels * t.size / largest))));
    const double advance = QFontMetricsF(font).horizontalAdvance(t.text);
    const double room = allowedWidth(g, t) * sx * 0.92;
    if (advance > 0 && advance > room) shrink = std::min(shrink, room / advance);
  }

  font.setPixelSize(std::max(1, int(std::floor(basePixels * shrink))));
  const double bandTop = g.barHeight * sy;
  const double bandHeight = text.size * kGroupBand * sy;
  const double baseline = centredBaseline(QFontMetricsF(font), bandTop + bandHeight / 2);
  for (const SymbolText& t : g.texts) {
    QFont own = font;
    own.setPixelSize(std::max(1, int(std::floor(basePixels * shrink * t.size / largest))));
    painter.setFont(own);
    const double advance = QFontMetricsF(own).horizontalAdvance(t.text);
    double x = t.x * sx - advance / 2;
    if (t.align == 1) x = t.x * sx;
    if (t.align == 2) x = t.x * sx - advance;
    painter.drawText(QPointF(x, baseline), t.text);
  }
}

void drawLine(QPainter& painter, const SymbolGeometry& g, const QString& line,
              const HumanReadable& text, int sx, int sy) {
  QFont font = humanReadableFont(text.mode);
  const double width = g.width * sx;
  double pixels = text.size * sy;
  font.setPixelSize(std::max(1, int(std::lround(pixels))));
  const double advance = QFontMetricsF(font).horizontalAdvance(line);
  if (advance > width && advance > 0) {
    pixels *= width / advance;
    font.setPixelSize(std::max(1, int(std::floor(pixels))));
  }
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const double bandTop = g.barsBottom * sy;
  const double baseline = centredBaseline(metrics, bandTop + text.size * kLineBand * sy / 2);
  painter.drawText(QPointF((width - metrics.horizontalAdvance(line)) / 2, baseline), line);
}

}  // namespace

QSizeF naturalSymbolSize(const SymbolGeometry& g, const HumanReadable& text) {
  double height = g.barsBottom;
  if (text.mode == HumanReadable::Mode::Encoder && g.digitGroups)
    height = std::max(height, g.barHeight + text.size * kGroupBand);
  else if (text.mode == HumanReadable::Mode::Encoder && !g.texts.isEmpty())
    height += text.size * kLineBand;
  else if (text.mode == HumanReadable::Mode::Alternate)
    height += text.size * kLineBand;
  return {std::max(1.0, g.width), std::max(1.0, height)};
}

QSize symbolPixels(const SymbolGeometry& g, const HumanReadable& text, int sx, int sy) {
  const QSizeF natural = naturalSymbolSize(g, text);
  return {int(std::ceil(natural.width() * sx - 1e-6)),
          int(std::ceil(natural.height() * sy - 1e-6))};
}

void drawSymbol(QPainter& painter, const SymbolGeometry& g, const HumanReadable& text, int sx,
                int sy, const QColor& color) {
  painter.save();
  painter.fillRect(QRect(QPoint(0, 0), symbolPixels(g, text, sx, sy)), Qt::white);
  painter.setRenderHint(QPainter::Antialiasing, false);
  drawBars(painter, g, sx, sy, color);

  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setPen(color);
  if (text.mode == HumanReadable::Mode::Encoder && g.digitGroups) {
    drawGroups(painter, g, text, sx, sy);
  } else if (text.mode == HumanReadable::Mode::Encoder) {
    // Non-EAN symbologies have one centred line; zint may add start/stop marks (Code 39 "*").
    for (const SymbolText& t : g.texts) drawLine(painter, g, t.text, text, sx, sy);
  } else if (text.mode == HumanReadable::Mode::Alternate) {
    drawLine(painter, g, text.text, text, sx, sy);
  }
  painter.restore();
}

QImage paintSymbol(const SymbolGeometry& g, const HumanReadable& text, int sx, int sy,
                   const QColor& color) {
  QImage image(symbolPixels(g, text, sx, sy), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  drawSymbol(painter, g, text, sx, sy, color);
  return image;
}

}  // namespace kestrel::render
