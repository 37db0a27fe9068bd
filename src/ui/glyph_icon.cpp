// Glyph icons: vector pictures for the arrange, duplicate, delete, print, lock and eye glyphs, font
// rendering for the others, painted on demand at the size and density asked for.
#include "ui/glyph_icon.h"

#include <QFont>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace kestrel::ui {
namespace {

// Pictures are designed on a 16 × 16 grid and scaled to the icon's box.
using Drawing = std::function<void(QPainter&)>;

void bar(QPainter& p, double x, double y, double w, double h) {
  p.drawRoundedRect(QRectF(x, y, w, h), 0.8, 0.8);
}

void hLine(QPainter& p, double y, double x1, double x2) {
  p.drawRect(QRectF(x1, y - 0.6, x2 - x1, 1.2));
}

void vLine(QPainter& p, double x, double y1, double y2) {
  p.drawRect(QRectF(x - 0.6, y1, 1.2, y2 - y1));
}

// A padlock's body, filled, under its shackle, stroked.
void padlock(QPainter& p, const QPainterPath& shackle) {
  const QColor ink = p.brush().color();
  p.drawRoundedRect(QRectF(3, 7, 10, 7.5), 1.2, 1.2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap));
  p.drawPath(shackle);
}

const QHash<QString, Drawing>& drawings() {
  static const QHash<QString, Drawing> table{
      // Align left, centre, right: an edge or axis with two bars of different lengths.
      {QStringLiteral("⫷"),
       [](QPainter& p) {
         vLine(p, 2, 1, 15);
         bar(p, 3.5, 3, 10, 3.6);
         bar(p, 3.5, 9.4, 6, 3.6);
       }},
      {QStringLiteral("⫶"),
       [](QPainter& p) {
         vLine(p, 8, 1, 15);
         bar(p, 2.5, 3, 11, 3.6);
         bar(p, 4.5, 9.4, 7, 3.6);
       }},
      {QStringLiteral("⫸"),
       [](QPainter& p) {
         vLine(p, 14, 1, 15);
         bar(p, 2.5, 3, 10, 3.6);
         bar(p, 6.5, 9.4, 6, 3.6);
       }},
      // Align top, middle, bottom: the same turned upright.
      {QStringLiteral("⤒"),
       [](QPainter& p) {
         hLine(p, 2, 1, 15);
         bar(p, 3, 3.5, 3.6, 10);
         bar(p, 9.4, 3.5, 3.6, 6);
       }},
      {QStringLiteral("⫯"),
       [](QPainter& p) {
         hLine(p, 8, 1, 15);
         bar(p, 3, 2.5, 3.6, 11);
         bar(p, 9.4, 4.5, 3.6, 7);
       }},
      {QStringLiteral("⤓"),
       [](QPainter& p) {
         hLine(p, 14, 1, 15);
         bar(p, 3, 2.5, 3.6, 10);
         bar(p, 9.4, 6.5, 3.6, 6);
       }},
      // Distribute: three equal boxes with equal gaps between two guide lines.
      {QStringLiteral("⇿"),
       [](QPainter& p) {
         vLine(p, 1.2, 1, 15);
         vLine(p, 14.8, 1, 15);
         bar(p, 3.2, 4, 2.6, 8);
         bar(p, 6.7, 4, 2.6, 8);
         bar(p, 10.2, 4, 2.6, 8);
       }},
      {QStringLiteral("⇳"),
       [](QPainter& p) {
         hLine(p, 1.2, 1, 15);
         hLine(p, 14.8, 1, 15);
         bar(p, 4, 3.2, 8, 2.6);
         bar(p, 4, 6.7, 8, 2.6);
         bar(p, 4, 10.2, 8, 2.6);
       }},
      // First and last: a bar at the edge and a triangle pointing at it.
      {QStringLiteral("⏮"),
       [](QPainter& p) {
         p.drawRect(QRectF(2.5, 3, 2, 10));
         p.drawPolygon(QPolygonF({QPointF(13.5, 3), QPointF(13.5, 13), QPointF(5, 8)}));
       }},
      {QStringLiteral("⏭"),
       [](QPainter& p) {
         p.drawRect(QRectF(11.5, 3, 2, 10));
         p.drawPolygon(QPolygonF({QPointF(2.5, 3), QPointF(2.5, 13), QPointF(11, 8)}));
       }},
      // Duplicate: two overlapping sheets.
      {QStringLiteral("⧉"),
       [](QPainter& p) {
         const QColor ink = p.brush().color();
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(ink, 1.4));
         p.drawRoundedRect(QRectF(1.7, 1.7, 8.6, 8.6), 1.5, 1.5);
         p.drawRoundedRect(QRectF(5.7, 5.7, 8.6, 8.6), 1.5, 1.5);
       }},
      // Delete: a bin with its lid.
      {QStringLiteral("🗑"),
       [](QPainter& p) {
         const QColor ink = p.brush().color();
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawLine(QPointF(2, 3.8), QPointF(14, 3.8));
         p.drawPolyline(
             QPolygonF({QPointF(6, 3.6), QPointF(6.5, 1.6), QPointF(9.5, 1.6), QPointF(10, 3.6)}));
         p.drawPolygon(QPolygonF(
             {QPointF(3.6, 4.4), QPointF(12.4, 4.4), QPointF(11.5, 14.6), QPointF(4.5, 14.6)}));
         p.drawLine(QPointF(6.6, 7), QPointF(6.8, 12));
         p.drawLine(QPointF(9.4, 7), QPointF(9.2, 12));
       }},
      // Lock and unlock: a padlock with its shackle closed or lifted off one side.
      {QStringLiteral("🔒"),
       [](QPainter& p) {
         QPainterPath shackle;
         shackle.moveTo(5.3, 7);
         shackle.lineTo(5.3, 4.6);
         shackle.arcTo(QRectF(5.3, 1.9, 5.4, 5.4), 180, -180);
         shackle.lineTo(10.7, 7);
         padlock(p, shackle);
       }},
      {QStringLiteral("🔓"),
       [](QPainter& p) {
         QPainterPath shackle;
         shackle.moveTo(10.7, 7);
         shackle.lineTo(10.7, 3.9);
         shackle.arcTo(QRectF(10.7, 1.2, 5.4, 5.4), 180, -180);
         padlock(p, shackle);
       }},
      // Visible: an open eye. Hidden: a dotted ring where the eye was.
      {QStringLiteral("👁"),
       [](QPainter& p) {
         const QColor ink = p.brush().color();
         p.drawEllipse(QPointF(8, 8), 2.4, 2.4);
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         QPainterPath eye;
         eye.moveTo(1, 8);
         eye.quadTo(8, 1, 15, 8);
         eye.quadTo(8, 15, 1, 8);
         p.drawPath(eye);
       }},
      {QStringLiteral("◌"),
       [](QPainter& p) {
         for (int i = 0; i < 8; ++i) {
           const double a = i * 3.14159265358979 / 4;
           p.drawEllipse(QPointF(8 + 5.2 * std::cos(a), 8 + 5.2 * std::sin(a)), 0.85, 0.85);
         }
       }},
      // Print: a printer with a sheet coming out.
      {QStringLiteral("🖨"),
       [](QPainter& p) {
         const QColor ink = p.brush().color();
         p.setBrush(Qt::NoBrush);
         p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.drawRect(QRectF(4.3, 1.5, 7.4, 3.8));
         p.drawRoundedRect(QRectF(1.5, 5.3, 13, 6.4), 1.6, 1.6);
         p.setBrush(ink);
         p.drawRect(QRectF(4.3, 9.3, 7.4, 5.2));
         p.setPen(Qt::NoPen);
         p.drawEllipse(QPointF(12, 7.4), 0.8, 0.8);
       }},
  };
  return table;
}

class GlyphIconEngine : public QIconEngine {
 public:
  GlyphIconEngine(QString glyph, GlyphStyle style)
      : glyph_(std::move(glyph)), style_(std::move(style)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    const QColor ink = mode == QIcon::Disabled ? style_.disabledColor : style_.color;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (auto it = drawings().constFind(glyph_); it != drawings().cend()) {
      const double side = std::min(rect.width(), rect.height());
      painter->translate(rect.x() + (rect.width() - side) / 2.0,
                         rect.y() + (rect.height() - side) / 2.0);
      painter->scale(side / 16.0, side / 16.0);
      painter->setPen(Qt::NoPen);
      painter->setBrush(ink);
      (*it)(*painter);
    } else {
      QFont font;
      // The symbol faces first: interface fonts often lack the geometric shapes.
      font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI Symbol"),
                        QStringLiteral("Noto Sans CJK SC")});
      font.setPixelSize(std::max(1, int(std::min(rect.width(), rect.height()) * 0.95)));
      font.setBold(style_.bold);
      painter->setFont(font);
      painter->setPen(ink);
      painter->drawText(rect, Qt::AlignCenter, glyph_);
    }
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }

  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, style_); }

 private:
  QString glyph_;
  GlyphStyle style_;
};

}  // namespace

QIcon glyphIcon(const QString& glyph, const GlyphStyle& style) {
  return QIcon(new GlyphIconEngine(glyph, style));
}

}  // namespace kestrel::ui
