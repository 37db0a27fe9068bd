// The soft drop shadow under the label face: a blurred rounded rectangle, kept as a small
// nine-part tile so that a large label at a high zoom does not blur megapixels on every change.
#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

namespace kestrel::ui::canvas {

class LabelShadow {
 public:
  // Draws the shadow of a face at `face` (logical pixels) with corner radius `radius`.
  void paint(QPainter& painter, const QRectF& face, double radius, double pixelRatio);

 private:
  QImage tile_;
  double tileRadius_ = -1;
  double tileRatio_ = 0;
  int margin_ = 0;  // device pixels of each corner part
};

}  // namespace kestrel::ui::canvas
