// Drawing rules of each element type.
#include "render/element_painter.h"

#include "data/rules.h"
#include "render/code_renderer.h"
#include "render/image_loader.h"
#include "render/symbol_painter.h"
#include "render/text_layout.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace kestrel::render {

using document::LabelElement;

namespace {

QColor colourOr(const QString& text, const QColor& fallback) {
  // The text is parsed as a colour name or hex string. An empty or unparsable value gives
  // `fallback`.
  const QColor c(text);
  return c.isValid() ? c : fallback;
}

// Qt's raster engine splits a blend of more than about a hundred spans across its own thread
// pool, and a scaled picture gives up to three spans a device line (its antialiased edges).
// Jobs already render labels on every core, so on their worker threads that only adds thread
// hand-offs: a third of a small label's time went to them. Painted there through clips of 24
// device lines, each call stays on its thread; every pixel is computed as before. The window's
// thread keeps Qt's help.
void drawScaledImage(QPainter& painter, const QRectF& target, const QImage& image) {
  // Each clip covers this many device lines.
  constexpr int kBand = 24;
  const QTransform& toDevice = painter.deviceTransform();
  const QRectF device = toDevice.mapRect(target);
  const QCoreApplication* app = QCoreApplication::instance();
  // Without a QCoreApplication, every thread counts as a worker thread.
  const bool windowThread = app != nullptr && QThread::currentThread() == app->thread();
  // The plain drawImage is used on the window's thread, on non-raster engines, under rotation or
  // shear, for images 24 device lines tall or less, and when the transform cannot be inverted.
  if (windowThread || painter.paintEngine() == nullptr ||
      painter.paintEngine()->type() != QPaintEngine::Raster ||
      toDevice.type() > QTransform::TxScale || device.height() <= kBand ||
      !toDevice.isInvertible()) {
    painter.drawImage(target, image);
    return;
  }
  const QTransform toLogical = toDevice.inverted();
  // The clip is widened by one pixel on each side, so antialiased edge pixels are included.
  const int left = int(std::floor(device.left())) - 1;
  const int width = int(std::ceil(device.right())) + 1 - left;
  // Bands start at the floored top and continue until one passes the bottom. For example, a top of
  // 10.3 and a bottom of 70 give bands at 10, 34 and 58.
  for (int y = int(std::floor(device.top())); y < device.bottom(); y += kBand) {
    painter.save();
    // The device band is mapped back to logical coordinates. IntersectClip keeps any clip already
    // set on the painter.
    painter.setClipRect(toLogical.mapRect(QRectF(left, y, width, kBand)), Qt::IntersectClip);
    // The whole image is drawn each time, and the clip keeps only this band.
    painter.drawImage(target, image);
    painter.restore();
  }
}

void paintText(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& t = *e.text();
  const double k = ctx.dotsPerMm;
  TextStyle style;
  style.family = t.fontFamily;
  // Points become millimetres and then pixels. For example, 10 pt at 11.81 dots/mm gives about
  // 41.7 px.
  style.pixelSize = t.fontSize * 25.4 / 72.0 * k;
  style.bold = t.bold;
  style.italic = t.italic;
  style.underline = t.underline;
  style.letterSpacing = t.letterSpacing * k;
  style.lineHeight = t.lineHeight;
  style.wrap = t.wrap;
  const double boxW = e.w * k;
  const double boxH = e.h * k;
  // The fitted size replaces the style's size before layout, so layout and drawing use the same
  // size.
  if (t.autoShrink) style.pixelSize = fittedTextSize(ctx.content, style, boxW, boxH);
  const TextBlock block = layoutText(ctx.content, style, boxW, boxH);
  drawTextBlock(painter, block, style, t.align, t.vAlign, boxW, boxH, colourOr(t.color, Qt::black));
}

void paintCode(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& b = *e.barcode();
  // With an empty display rule the content is shown as it is. Otherwise the rule's result text is
  // shown.
  const QString human = b.displayRule.trimmed().isEmpty()
                            ? ctx.content
                            : data::applyRules(ctx.content, b.displayRule).text;
  const CodeBitmap code = ctx.vector ? renderCodeDrawing(b, ctx.content, e.w, e.h, ctx.dpi, human)
                                     : renderCode(b, ctx.content, e.w, e.h, ctx.dpi, human);
  // A bitmap uses its own size, and a drawing uses drawingSize. If neither gives a size, nothing
  // is drawn.
  const QSize size = code.image.isNull() ? code.drawingSize : code.image.size();
  if (size.isEmpty()) return;
  const double boxW = e.w * ctx.dotsPerMm;
  const double boxH = e.h * ctx.dotsPerMm;
  QRectF target(0, 0, boxW, boxH);
  // These are the same three square kinds named in the renderer header.
  const bool square = b.kind == u"qrcode" || b.kind == u"datamatrix" || b.kind == u"azteccode";
  // Error tiles are not squared and are always stretched over the whole box.
  if (square && code.ok()) {
    const double m = std::min(boxW, boxH);
    target = QRectF((boxW - m) / 2, (boxH - m) / 2, m, m);
  }
  if (code.image.isNull()) {
    painter.save();
    painter.translate(target.topLeft());
    // The drawing's pixel space is scaled so that drawingSize fills `target`.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    code.draw(painter);
    painter.restore();
    return;
  }
  // Smooth scaling applies only to the bitmap path. The bars were already placed on whole pixels
  // at the fitted scale.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  drawScaledImage(painter, target, code.image);
}

// Where a picture will be (or could not be): a light box with a dashed grey outline, one
// device pixel wide at any scale.
void paintImagePlaceholder(QPainter& painter, const QRectF& box) {
  QPen pen(QColor(0x99, 0x99, 0x99), 1);
  // A cosmetic pen stays one device pixel wide under any scale or rotation.
  pen.setCosmetic(true);
  pen.setDashPattern({4, 4});
  painter.setPen(pen);
  painter.setBrush(QColor(0xf4, 0xf4, 0xf4));
  painter.drawRect(box);
}

void paintImage(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& img = *e.image();
  const QRectF box(0, 0, e.w * ctx.dotsPerMm, e.h * ctx.dotsPerMm);
  // An ink is used only when one is set and it is a hex colour.
  const bool inked = img.ink && isHexColour(*img.ink);
  if (ctx.editorView) {
    // The editor reads only the decoded-picture cache. A missing or undecoded picture shows the
    // placeholder.
    const auto image = img.src.isEmpty() ? std::nullopt : findDecodedImage(img.src, img.ink);
    if (!image) {
      paintImagePlaceholder(painter, box);
      return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    drawScaledImage(painter, box, *image);
    return;
  }
  if (img.src.isEmpty()) return;
  // Outside the editor the picture is loaded here. Nothing is drawn when there is no source or the
  // load fails.
  const auto image = inked ? loadInkedImage(img.src, *img.ink) : loadImage(img.src);
  if (!image) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  drawScaledImage(painter, box, image.value());
}

void paintLine(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& l = *e.line();
  // The thickness is at least half a painter unit, so a zero width still draws.
  const double t = std::max(0.5, l.strokeWidth * ctx.dotsPerMm);
  QPen pen(colourOr(l.color, Qt::black), t);
  pen.setCapStyle(Qt::FlatCap);
  // Dash lengths are in units of the pen width: 4t on, 3t off.
  if (l.dash) pen.setDashPattern({4, 3});
  painter.setPen(pen);
  // The line is drawn at t/2, so its top edge lies on the element's top edge.
  painter.drawLine(QPointF(0, t / 2), QPointF(e.w * ctx.dotsPerMm, t / 2));
}

void setFillAndStroke(QPainter& painter, const QString& fill, const QString& stroke,
                      double strokeWidth, double k) {
  // A fill of "transparent" or an unparsable colour means no fill.
  if (fill == u"transparent" || !QColor(fill).isValid())
    painter.setBrush(Qt::NoBrush);
  else
    painter.setBrush(QColor(fill));
  // A stroke width of zero or below means no outline.
  if (strokeWidth > 0) {
    QPen pen(colourOr(stroke, Qt::black), strokeWidth * k);
    // Miter joins keep rectangle corners sharp.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
  } else {
    painter.setPen(Qt::NoPen);
  }
}

void paintRect(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& r = *e.rect();
  const double k = ctx.dotsPerMm;
  setFillAndStroke(painter, r.fill, r.stroke, r.strokeWidth, k);
  const QRectF box(0, 0, e.w * k, e.h * k);
  if (r.cornerRadius > 0)
    painter.drawRoundedRect(box, r.cornerRadius * k, r.cornerRadius * k);
  else
    painter.drawRect(box);
}

void paintEllipse(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& el = *e.ellipse();
  const double k = ctx.dotsPerMm;
  setFillAndStroke(painter, el.fill, el.stroke, el.strokeWidth, k);
  const QPointF centre(e.w * k / 2, e.h * k / 2);
  // Each radius is at least 0.5, so a zero-sized ellipse still draws.
  painter.drawEllipse(centre, std::max(0.5, e.w * k / 2), std::max(0.5, e.h * k / 2));
}

void paintSymbol(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  const auto& s = *e.symbol();
  // This is the symbol_painter drawSymbol overload, which takes a symbol id, a box and a colour.
  drawSymbol(painter, s.symbolId, QRectF(0, 0, e.w * ctx.dotsPerMm, e.h * ctx.dotsPerMm),
             colourOr(s.color, Qt::black));
}

}  // namespace

void paintElement(QPainter& painter, const LabelElement& e, const ElementPaintContext& ctx) {
  // The save here and the restore at the end keep one element's pen, brush, hints and transform
  // from affecting the next.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  // Translating first and then rotating turns the element, in degrees, about its top-left corner.
  painter.translate(e.x * ctx.dotsPerMm, e.y * ctx.dotsPerMm);
  painter.rotate(e.rotation);
  switch (e.type()) {
    case document::ElementType::Text:
      paintText(painter, e, ctx);
      break;
    case document::ElementType::Barcode:
      paintCode(painter, e, ctx);
      break;
    case document::ElementType::Image:
      paintImage(painter, e, ctx);
      break;
    case document::ElementType::Symbol:
      paintSymbol(painter, e, ctx);
      break;
    case document::ElementType::Line:
      paintLine(painter, e, ctx);
      break;
    case document::ElementType::Rect:
      paintRect(painter, e, ctx);
      break;
    case document::ElementType::Ellipse:
      paintEllipse(painter, e, ctx);
      break;
    // Unknown elements draw nothing, but the painter is still restored.
    case document::ElementType::Unknown:
      break;
  }
  painter.restore();
}

}  // namespace kestrel::render
