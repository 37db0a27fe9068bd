// Error tile: a pale red box that prints (the user sees on paper which code failed and why)
// without stopping a batch.
#include "render/code_error_tile.h"

#include "render/code_layout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace kestrel::render {

namespace {

// Placing the baseline at cy plus half of (ascent − descent) centres the glyph band vertically on
// cy. Subtracting half the advance centres the text horizontally.
void drawCentred(QPainter& painter, const QString& text, double cx, double cy) {
  const QFontMetricsF metrics(painter.font());
  const double baseline = cy + (metrics.ascent() - metrics.descent()) / 2;
  painter.drawText(QPointF(cx - metrics.horizontalAdvance(text) / 2, baseline), text);
}

}  // namespace

QImage renderErrorTile(double widthMm, double heightMm, double dpi, const QString& reason) {
  // Example: 20 mm at 300 dpi gives lround(236.2) = 236 px; a tiny box is still at least 10 px.
  const int width = boxPixels(widthMm, dpi, 10);
  const int height = boxPixels(heightMm, dpi, 10);
  QImage tile(width, height, QImage::Format_ARGB32_Premultiplied);
  tile.fill(QColor(0xff, 0xf0, 0xf0));

  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // The line is 1 px up to 100 dpi and 3 px at 300 dpi.
  const double lineWidth = std::max(1.0, dpi / 100);
  QPen pen(QColor(0xee, 0x33, 0x33));
  pen.setWidthF(lineWidth);
  pen.setCapStyle(Qt::FlatCap);
  // Qt measures dash lengths in pen widths.
  const double dash = dpi / 30 / lineWidth;
  pen.setDashPattern({dash, dash});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Insetting by half the pen width and shrinking the rectangle by one width keeps the whole
  // stroke inside the tile.
  const double inset = lineWidth / 2;
  painter.drawRect(QRectF(inset, inset, width - lineWidth, height - lineWidth));

  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei")});
  font.setStyleHint(QFont::SansSerif);
  // About a tenth of an inch tall: 30 px at 300 dpi, never below 8 px.
  font.setPixelSize(std::max(8, int(std::lround(dpi / 10))));
  painter.setFont(font);
  painter.setPen(QColor(0xcc, 0x22, 0x22));
  // The heading and the reason sit dpi / 16 above and below the centre, about 1/8 inch apart.
  drawCentred(painter, QStringLiteral("条码数据无效"), width / 2.0, height / 2.0 - dpi / 16);
  drawCentred(painter, reason, width / 2.0, height / 2.0 + dpi / 16);
  return tile;
}

}  // namespace kestrel::render
