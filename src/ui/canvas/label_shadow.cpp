// Shadow of the label face: rgba(0, 0, 0, 0.25), blur 12 px, offset (0, 3 px).
#include "ui/canvas/label_shadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrel::ui::canvas {

namespace {

constexpr double kBlur = 12;  // as a drawing surface's shadow blur: a Gaussian of sigma 6
constexpr double kOffsetY = 3;
constexpr double kAlpha = 0.25;

// One pass of a running-sum box filter of radius r along rows (or columns).
void boxPass(std::vector<float>& v, int w, int h, int r, bool rows) {
  const int lines = rows ? h : w;
  const int length = rows ? w : h;
  std::vector<float> line(length);
  const float norm = 1.0f / float(2 * r + 1);
  for (int l = 0; l < lines; ++l) {
    auto at = [&](int i) -> float& { return rows ? v[l * w + i] : v[i * w + l]; };
    for (int i = 0; i < length; ++i) line[i] = at(i);
    float sum = 0;
    for (int i = -r; i <= r; ++i) sum += (i >= 0 && i < length) ? line[i] : 0;
    for (int i = 0; i < length; ++i) {
      at(i) = sum * norm;
      const int add = i + r + 1, drop = i - r;
      if (add < length) sum += line[add];
      if (drop >= 0) sum -= line[drop];
    }
  }
}

// A black rounded rectangle at `shape` in an image of `size` device pixels, blurred, at the
// shadow's opacity.
QImage blurredShape(const QSize& size, const QRectF& shape, double radius, double sigma) {
  QImage mask(size, QImage::Format_Alpha8);
  mask.fill(0);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(shape, radius, radius);
  }
  const int w = size.width(), h = size.height();
  std::vector<float> v(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v[std::size_t(y) * w + x] = mask.constScanLine(y)[x] / 255.0f;
  // Three box passes approximate the Gaussian.
  const int r = std::max(1, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
  for (int pass = 0; pass < 3; ++pass) {
    boxPass(v, w, h, r, true);
    boxPass(v, w, h, r, false);
  }
  QImage out(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int a = std::clamp(int(std::lround(v[std::size_t(y) * w + x] * kAlpha * 255)), 0, 255);
      line[x] = qRgba(0, 0, 0, a);
    }
  }
  return out;
}

}  // namespace

void LabelShadow::paint(QPainter& painter, const QRectF& face, double radius, double pixelRatio) {
  if (face.isEmpty()) return;
  const double sigma = kBlur / 2 * pixelRatio;
  const double r = std::clamp(radius, 0.0, std::min(face.width(), face.height()) / 2) * pixelRatio;
  const int pad = int(std::ceil(3 * sigma));
  const QRectF target =
      face.translated(0, kOffsetY)
          .adjusted(-pad / pixelRatio, -pad / pixelRatio, pad / pixelRatio, pad / pixelRatio);
  const int margin = 2 * pad + int(std::ceil(r));
  const QSizeF device(target.width() * pixelRatio, target.height() * pixelRatio);

  if (device.width() < 2 * margin + 2 || device.height() < 2 * margin + 2) {
    // Too small for the tile's corners: blur the whole (small) shadow.
    const QSize size(int(std::ceil(device.width())), int(std::ceil(device.height())));
    const QImage whole = blurredShape(
        size, QRectF(pad, pad, size.width() - 2 * pad, size.height() - 2 * pad), r, sigma);
    painter.drawImage(target, whole, QRectF(whole.rect()));
    return;
  }
  if (tile_.isNull() || tileRadius_ != r || tileRatio_ != pixelRatio) {
    const int side = 2 * margin + 2;
    tile_ =
        blurredShape(QSize(side, side), QRectF(pad, pad, side - 2 * pad, side - 2 * pad), r, sigma);
    tileRadius_ = r;
    tileRatio_ = pixelRatio;
    margin_ = margin;
  }
  // Nine parts: corners as they are, edges and middle stretched.
  const double m = margin_ / pixelRatio;
  const double xs[] = {target.left(), target.left() + m, target.right() - m, target.right()};
  const double ys[] = {target.top(), target.top() + m, target.bottom() - m, target.bottom()};
  const int side = tile_.width();
  const int sx[] = {0, margin_, side - margin_, side};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const QRectF to(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
      const QRectF from(QPointF(sx[col], sx[row]), QPointF(sx[col + 1], sx[row + 1]));
      painter.drawImage(to, tile_, from);
    }
}

}  // namespace kestrel::ui::canvas
