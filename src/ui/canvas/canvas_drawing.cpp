// Painting the canvas. The backdrop, label face, grid and every element that is not moving
// are kept in a buffer of the viewport's size, so a frame of a drag only blits the buffer and
// draws the moving elements, the selection and the rulers on top.
#include "ui/canvas/canvas_view.h"

#include "render/element_painter.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace kestrel::ui {

using namespace canvas;
using document::LabelElement;

namespace {

// Text and Rect elements are redrawn at their live geometry during resize or rotate. Every other
// type is stretched by the painter transform in paintMoving.
bool absorbsScale(const LabelElement& e) {
  return e.type() == document::ElementType::Text || e.type() == document::ElementType::Rect;
}

// Frame in view pixels: the stored width and height times the gesture's scale factors.
Frame viewFrame(const ElementView& v) {
  return {v.position, v.width * v.scaleX, v.height * v.scaleY, v.rotation};
}

}  // namespace

// Looks stay cached until looksDirty_ is set; they are rebuilt from the template, dataset, preview
// row and counter states.
void CanvasView::ensureLooks() {
  if (!looksDirty_) return;
  looks_ =
      previewLooks(store_.current(), store_.dataset(), store_.previewRow(), store_.counterStates());
  looksDirty_ = false;
}

// Elements left out of the cached scene: the dragged copies during a drag, the targets during
// resize or rotate, and none otherwise, so all elements are drawn into the buffer.
QStringList CanvasView::movingIds() const {
  QStringList ids;
  if (gesture_.kind == GestureKind::Drag) {
    for (const auto& e : gesture_.moving) ids.append(e.id);
  } else if (gesture_.kind == GestureKind::Resize || gesture_.kind == GestureKind::Rotate) {
    for (const auto& e : gesture_.targets) ids.append(e.id);
  }
  return ids;
}

void CanvasView::ensureScene(const QStringList& excluded) {
  const QSize size = viewport()->size();
  const double ratio = pixelRatio();
  const QPointF scroll = scrollOffset();
  // Rebuilds only when marked dirty or when size, pixel ratio, scroll or excluded ids changed. A
  // drag therefore rebuilds once at its start and then reuses the buffer each frame.
  if (!sceneDirty_ && !scene_.isNull() && scene_.deviceIndependentSize() == QSizeF(size) &&
      scene_.devicePixelRatio() == ratio && sceneScroll_ == scroll && sceneExcluded_ == excluded)
    return;
  // Physical pixels: an 800×600 viewport at ratio 1.5 gives a 1200×900 image.
  scene_ =
      QImage(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
             QImage::Format_ARGB32_Premultiplied);
  scene_.setDevicePixelRatio(ratio);
  scene_.fill(kBackdropColour);
  sceneDirty_ = false;
  sceneScroll_ = scroll;
  sceneExcluded_ = excluded;

  const auto& tpl = store_.current();
  const QRectF face(labelOrigin(), QSizeF(tpl.label.widthMm * scale_, tpl.label.heightMm * scale_));
  // A negative corner radius is clamped to 0 before scaling to pixels.
  const double radius = std::max(0.0, tpl.label.cornerRadius) * scale_;
  QPainter painter(&scene_);
  shadow_.paint(painter, face, radius, ratio);
  paintLabelFace(painter, face, radius);
  if (store_.showGrid()) paintGrid(painter, face, store_.gridMm() * scale_);
  // Elements are painted in label-local coordinates, matching element positions in mm times
  // scale_.
  painter.translate(labelOrigin());
  for (const LabelElement& e : tpl.elements)
    if (!excluded.contains(e.id)) paintShownElement(painter, e);
}

void CanvasView::paintShownElement(QPainter& painter, const LabelElement& element) {
  // An id with no cached look gets a default-constructed look.
  const ElementLook look = looks_.value(element.id);
  render::ElementPaintContext context;
  context.dotsPerMm = scale_;
  context.dpi = codeDpi();
  context.content = look.content;
  context.editorView = true;
  painter.save();
  painter.setOpacity(look.opacity);
  render::paintElement(painter, element, context);
  painter.restore();
}

void CanvasView::paintMoving(QPainter& painter) {
  if (gesture_.kind == GestureKind::Drag) {
    // Each element is a copy; the pixel offset becomes mm by dividing by scale_. An offset of 20
    // px at scale 4 moves it 5 mm.
    for (LabelElement e : gesture_.moving) {
      e.x += gesture_.offset.x() / scale_;
      e.y += gesture_.offset.y() / scale_;
      paintShownElement(painter, e);
    }
    return;
  }
  if (gesture_.kind != GestureKind::Resize && gesture_.kind != GestureKind::Rotate) return;
  for (qsizetype i = 0; i < gesture_.targets.size(); ++i) {
    LabelElement e = gesture_.targets[i];
    const ElementView& v = gesture_.views[i];
    if (absorbsScale(e)) {
      // The view's pixel geometry is turned back into mm so the element paints as if already
      // resized.
      e.x = v.position.x() / scale_;
      e.y = v.position.y() / scale_;
      e.w = v.width / scale_;
      e.h = v.height / scale_;
      e.rotation = v.rotation;
      paintShownElement(painter, e);
      continue;
    }
    // Everything else stretches with the gesture and is redrawn at its new size at the end,
    // so codes are not re-encoded on every mouse move.
    painter.save();
    painter.translate(v.position);
    painter.rotate(v.rotation);
    painter.scale(v.scaleX, v.scaleY);
    // Translate and rotate already place it, so the element is drawn at origin with its old size
    // and then stretched by scaleX and scaleY.
    e.x = e.y = e.rotation = 0;
    paintShownElement(painter, e);
    painter.restore();
  }
}

void CanvasView::paintSelection(QPainter& painter) {
  const QStringList& selection = store_.selection();
  if (selection.isEmpty()) return;
  const QList<LabelElement> targets = transformTargets();
  const bool transforming =
      gesture_.kind == GestureKind::Resize || gesture_.kind == GestureKind::Rotate;
  const QPointF offset = gesture_.kind == GestureKind::Drag ? gesture_.offset : QPointF();

  for (const LabelElement& e : store_.current().elements) {
    if (!selection.contains(e.id)) continue;
    // During resize or rotate the outline follows the live view frame. During a drag, locked
    // elements stay put and unlocked ones move by the offset.
    Frame frame = frameFor({e}, scale_);
    if (transforming) {
      for (qsizetype i = 0; i < gesture_.targets.size(); ++i)
        if (gesture_.targets[i].id == e.id) frame = viewFrame(gesture_.views[i]);
    } else if (!e.locked) {
      frame.origin += offset;
    }
    paintSelectionOutline(painter, frame);
  }
  if (targets.isEmpty()) return;
  // While transforming, the gesture's own frame is used; otherwise the frame around the targets is
  // recomputed and shifted by any drag offset.
  Frame frame = transforming ? gesture_.frame : frameFor(targets, scale_);
  if (!transforming) frame.origin += offset;
  paintTransformer(painter, frame, handlesFor(targets).handles);
}

void CanvasView::paintEvent(QPaintEvent*) {
  // Looks come first because the scene and moving elements paint with them. Moving elements and
  // selection go in label coordinates; after the reset, guides, band and rulers go in viewport
  // coordinates, with rulers last on top.
  ensureLooks();
  ensureScene(movingIds());
  QPainter painter(viewport());
  painter.drawImage(QPointF(0, 0), scene_);
  const QPointF origin = labelOrigin();
  painter.translate(origin);
  paintMoving(painter);
  paintSelection(painter);
  painter.resetTransform();

  const auto& label = store_.current().label;
  const QSizeF labelMm(label.widthMm, label.heightMm);
  paintGuides(painter, guides_, origin, labelMm * scale_);
  if (gesture_.kind == GestureKind::Band)
    paintRubberBand(painter, QRectF(gesture_.press, gesture_.pointer).translated(origin));
  paintRulers(painter, viewport()->size(), origin, labelMm, scale_);
}

}  // namespace kestrel::ui
