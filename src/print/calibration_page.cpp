// Calibration page: frames, rulers, centre cross, direction triangle and instructions.
#include "print/calibration_page.h"

#include "render/units.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrel::print {

namespace {

QFont pageFont(double pixelSize, const QPaintDevice* device) {
  QFont font(QStringLiteral("Microsoft YaHei"));
  font.setStyleHint(QFont::SansSerif);
  // The pixel size becomes points through the device's logical DPI, so text is about pixelSize
  // pixels high on the image; never below 1 px.
  font.setPointSizeF(std::max(1.0, pixelSize) * 72.0 / device->logicalDpiY());
  return font;
}

QString decimal(double v) {
  // Whole numbers print without a fraction: 40 as "40", 40.5 as "40.5".
  return v == std::round(v) ? QString::number(static_cast<qint64>(v)) : QString::number(v);
}

}  // namespace

QImage renderCalibrationPage(double w, double h, double dpi, const QString& printerName) {
  // k is dots per millimetre; m converts millimetres to dots.
  const double k = dpi / 25.4;
  auto m = [k](double v) { return v * k; };
  const int W = std::max(1, render::mmToDots(w, dpi));
  const int H = std::max(1, render::mmToDots(h, dpi));
  QImage image(W, H, QImage::Format_ARGB32_Premultiplied);
  // 0.0254 m per inch: 300 dpi stores 11811 dots per metre, so the image carries its print
  // resolution.
  const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // A 0.25 mm line rounded to whole dots, at least 1: 2 dots at 203 dpi.
  const double lw = std::max(1.0, std::round(m(0.25)));
  QPen pen(Qt::black, lw);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Inset by half the pen width so the whole stroke lies inside the image and the frame touches
  // the label edges.
  p.drawRect(QRectF(lw / 2, lw / 2, W - lw, H - lw));

  QPen dashed = pen;
  // Dash lengths are in pen-width units, so dividing by lw gives 1 mm dashes and 1 mm gaps.
  dashed.setDashPattern({m(1) / lw, m(1) / lw});
  p.setPen(dashed);
  p.drawRect(QRectF(m(2), m(2), W - m(4), H - m(4)));
  p.setPen(pen);

  p.drawLine(QPointF(W / 2.0 - m(5), H / 2.0), QPointF(W / 2.0 + m(5), H / 2.0));
  p.drawLine(QPointF(W / 2.0, H / 2.0 - m(5)), QPointF(W / 2.0, H / 2.0 + m(5)));

  // Ruler text is min(w, h)/20 mm, clamped to 1.4–2.2: a 30×20 label gives 1 mm, raised to 1.4.
  const double r = std::min(2.2, std::max(1.4, std::min(w, h) / 20));
  const QFont rulerFont = pageFont(std::round(m(r)), &image);
  p.setFont(rulerFont);
  const QFontMetricsF rulerMetrics(rulerFont, &image);
  // Ticks are 3 mm long every 10 mm, 2 mm every 5 mm and 1 mm elsewhere.
  auto tickLength = [&](int t) { return m(t % 10 == 0 ? 3 : t % 5 == 0 ? 2 : 1); };
  for (int t = 0; t <= static_cast<int>(std::floor(w)); ++t) {
    // Rounding to a whole dot then adding 0.5 centres a 1-dot line on a pixel column instead of
    // smearing it across two.
    const double x = std::round(m(t)) + 0.5;
    p.drawLine(QPointF(x, 0), QPointF(x, tickLength(t)));
    // Labels skip 0 and any tick within 3 mm of the far edge, where the number would be clipped.
    if (t % 10 == 0 && t > 0 && t < w - 3)  // top baseline: text hangs below the point
      p.drawText(QPointF(x + m(0.4), tickLength(t) + m(0.2) + rulerMetrics.ascent()),
                 QString::number(t));
  }
  for (int t = 0; t <= static_cast<int>(std::floor(h)); ++t) {
    const double y = std::round(m(t)) + 0.5;
    p.drawLine(QPointF(0, y), QPointF(tickLength(t), y));
    if (t % 10 == 0 && t > 0 && t < h - 3)  // middle baseline
      p.drawText(QPointF(tickLength(t) + m(0.4),
                         y + m(0.2) + (rulerMetrics.ascent() - rulerMetrics.descent()) / 2),
                 QString::number(t));
  }

  QPainterPath triangle;
  // The filled triangle sits in the top-left corner, which the instructions use to check print
  // direction.
  triangle.moveTo(m(4), m(4));
  triangle.lineTo(m(8), m(4));
  triangle.lineTo(m(4), m(8));
  triangle.closeSubpath();
  p.fillPath(triangle, Qt::black);

  const double ps = std::min(2.6, std::max(1.6, std::min(w, h) / 16));
  const QFont textFont = pageFont(std::round(m(ps)), &image);
  p.setFont(textFont);
  const QFontMetricsF metrics(textFont, &image);
  const QStringList lines = {
      (printerName.isEmpty() ? QString() : printerName + QStringLiteral(" · ")) +
          QStringLiteral("校准页 ") + decimal(w) + QStringLiteral("×") + decimal(h) +
          QStringLiteral(" mm @ ") + QString::number(std::lround(dpi)) + QStringLiteral(" dpi"),
      QStringLiteral("外框应与标签四边重合；量出外框到纸边的距离："),
      QStringLiteral("左边露白 → 水平偏移减去该值；上边露白 → 垂直偏移减去该值"),
      QStringLiteral("右 / 下被裁掉 → 反向加上。三角在左上角 = 方向正确")};
  double y = m(6);
  const double maxWidth = W - m(14);
  for (const QString& line : lines) {
    // Lines stop once the next one would reach the bottom 6 mm, so small labels show fewer
    // instructions.
    if (y + m(1.4 * ps) > H - m(6)) break;
    const double width = metrics.horizontalAdvance(line);
    p.save();
    p.translate(m(10), y + metrics.ascent());
    // A line wider than the page minus 14 mm is squeezed horizontally only, keeping its height.
    if (width > maxWidth && width > 0) p.scale(maxWidth / width, 1);  // condensed to fit
    p.drawText(QPointF(0, 0), line);
    p.restore();
    y += m(1.5 * ps);
  }
  p.end();
  return image;
}

}  // namespace kestrel::print
