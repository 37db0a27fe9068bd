// The canvas widget: following the store, surface size and scrolling, fitting and zooming.
#include "ui/canvas/canvas_view.h"

#include "ui/canvas/image_preloader.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QWheelEvent>

#include <cmath>

namespace kestrel::ui {

using namespace canvas;

// Set the scale from the store's zoom, connect to the store's signals, start preloading images and
// lay out the surface.
CanvasView::CanvasView(document::DocumentStore& store, EditorEvents& events,
                       const text::Messages& messages, QWidget* parent)
    : QAbstractScrollArea(parent),
      store_(store),
      events_(events),
      messages_(messages),
      preloader_(new ImagePreloader(this)) {
  setObjectName(QStringLiteral("canvas"));
  setFrameShape(QFrame::NoFrame);
  // A click on the canvas takes the focus, so a half-typed field elsewhere commits.
  setFocusPolicy(Qt::ClickFocus);
  // Tracking delivers moves without a button held, which updateCursor needs.
  viewport()->setMouseTracking(true);
  // The whole viewport is repainted from our own buffer; no background fill needed.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
  scale_ = screenScale(store_.zoom());
  previewRow_ = store_.previewRow();

  connect(&store_, &document::DocumentStore::templateChanged, this, &CanvasView::onTemplateChanged);
  connect(&store_, &document::DocumentStore::viewChanged, this, &CanvasView::onViewChanged);
  // Snap candidates depend on the selection, so they are rebuilt on its next use.
  connect(&store_, &document::DocumentStore::selectionChanged, this, [this] {
    snap_.reset();
    viewport()->update();
  });
  // Data and counter changes only change what elements show, not the layout.
  auto refreshContents = [this] {
    looksDirty_ = true;
    sceneDirty_ = true;
    viewport()->update();
  };
  connect(&store_, &document::DocumentStore::datasetChanged, this, refreshContents);
  connect(&store_, &document::DocumentStore::counterStatesChanged, this, refreshContents);
  connect(preloader_, &ImagePreloader::imagesReady, this, [this] {
    sceneDirty_ = true;
    viewport()->update();
  });

  preloader_->request(store_.current().elements);
  retranslate();
  updateSurface();
}

void CanvasView::retranslate() {
  setAccessibleName(messages_(u"canvasName"));
}

// --- store ---

void CanvasView::onTemplateChanged() {
  // Changes from outside cancel a gesture in progress; the view's own writes are exempted by
  // writing_.
  if (!writing_ && gesture_.kind != GestureKind::None) cancelGesture();
  looksDirty_ = true;
  sceneDirty_ = true;
  snap_.reset();
  preloader_->request(store_.current().elements);
  fitIfNeeded();
  updateSurface();
  viewport()->update();
}

void CanvasView::onViewChanged() {
  const double scale = screenScale(store_.zoom());
  // Only a real change of scale drops the snap cache, cancels the gesture and lays out the surface
  // again.
  if (scale != scale_) {
    scale_ = scale;
    snap_.reset();
    if (gesture_.kind != GestureKind::None) cancelGesture();
    updateSurface();
    if (zoomAnchor_) {
      const auto [mm, at] = *zoomAnchor_;
      // Scroll so the anchored mm point lands back under the mouse. Example: origin (150,100), mm
      // (40,30) at scale 10 and mouse (300,200) give (250,200).
      const QPointF wanted = layout_.origin + mm * scale_ - at;
      horizontalScrollBar()->setValue(int(std::lround(wanted.x())));
      verticalScrollBar()->setValue(int(std::lround(wanted.y())));
    }
  }
  // The anchor applies to one zoom change only.
  zoomAnchor_.reset();
  if (store_.previewRow() != previewRow_) {
    previewRow_ = store_.previewRow();
    looksDirty_ = true;
  }
  // Grid visibility and step live here too; redrawing the scene is the simple answer.
  sceneDirty_ = true;
  viewport()->update();
}

// --- layout ---

void CanvasView::fitIfNeeded() {
  // A hidden canvas may still carry a provisional size; the real one arrives with showing.
  const QSize available = maximumViewportSize();
  if (!isVisible() || available.isEmpty()) return;
  const auto& label = store_.current().label;
  const FitKey key{store_.current().id, label.widthMm, label.heightMm};
  // Fit once per template id and label size, so later resizes keep the user's zoom.
  if (fitted_ == key) return;
  fitted_ = key;
  store_.setZoom(fitZoom(QSizeF(label.widthMm, label.heightMm), available));
}

void CanvasView::updateSurface() {
  const auto& label = store_.current().label;
  const SurfaceLayout next =
      layoutSurface(QSizeF(label.widthMm, label.heightMm), scale_, viewport()->size());
  // The scene is redrawn only when the surface or the origin moved.
  if (next.surface != layout_.surface || next.origin != layout_.origin) sceneDirty_ = true;
  layout_ = next;
  const QSize vp = viewport()->size();
  horizontalScrollBar()->setPageStep(vp.width());
  verticalScrollBar()->setPageStep(vp.height());
  // The scroll range is the surface's overhang, which is 0 when the surface fits.
  horizontalScrollBar()->setRange(0, std::max(0, layout_.surface.width() - vp.width()));
  verticalScrollBar()->setRange(0, std::max(0, layout_.surface.height() - vp.height()));
}

QPointF CanvasView::scrollOffset() const {
  return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPointF CanvasView::labelOrigin() const {
  // The surface origin minus the scroll position gives the label origin in viewport coordinates.
  return layout_.origin - scrollOffset();
}

QPointF CanvasView::toLabel(const QPointF& viewportPos) const {
  return viewportPos - labelOrigin();
}

// The inverse of toLabel, scaled from mm.
QPointF CanvasView::viewportPoint(const QPointF& mm) const {
  return labelOrigin() + mm * scale_;
}

double CanvasView::pixelRatio() const {
  return cappedPixelRatio(viewport()->devicePixelRatioF());
}

double CanvasView::codeDpi() const {
  return codePreviewDpi(scale_, pixelRatio());
}

QList<document::LabelElement> CanvasView::transformTargets() const {
  QList<document::LabelElement> targets;
  const QStringList& selection = store_.selection();
  for (const auto& e : store_.current().elements)
    if (!e.locked && selection.contains(e.id)) targets.append(e);
  return targets;
}

const SnapCandidates& CanvasView::snapCandidates() {
  // Built lazily and kept until a selection, template or scale change resets it.
  if (!snap_) snap_ = canvas::snapCandidates(store_.current(), store_.selection(), scale_);
  return *snap_;
}

// --- events ---

void CanvasView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  fitIfNeeded();
  updateSurface();
}

void CanvasView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  fitIfNeeded();
  updateSurface();
}

bool CanvasView::viewportEvent(QEvent* event) {
  // The viewport can resize without the widget resizing, for example when scroll bars appear.
  if (event->type() == QEvent::Resize) updateSurface();
  return QAbstractScrollArea::viewportEvent(event);
}

// Painting reads the scroll values itself, so a repaint is enough.
void CanvasView::scrollContentsBy(int, int) {
  viewport()->update();
}

void CanvasView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  const int delta = event->angleDelta().y();
  if (delta == 0) return;
  const QPointF at = event->position();
  // The anchor is set before setZoom so that onViewChanged can use it. Each notch scales the zoom
  // by 1.1 or 0.9, whatever the delta's size.
  zoomAnchor_ = qMakePair(toLabel(at) / scale_, at);
  store_.setZoom(store_.zoom() * (delta > 0 ? 1.1 : 0.9));
  zoomAnchor_.reset();
}

}  // namespace kestrel::ui
