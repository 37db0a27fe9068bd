// The canvas: the label at its physical size on a scrolling surface, with rulers and grid,
// drawn by the same element painter as the rasterizer, and the mouse gestures that select,
// move, resize and rotate elements. Every change goes through the document store; the view
// keeps only the state of the gesture in progress.
#pragma once

#include "document/document_store.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/label_shadow.h"
#include "ui/canvas/preview_looks.h"
#include "ui/canvas/snapping.h"
#include "ui/canvas/surface_painter.h"
#include "ui/canvas/transform_math.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

#include <optional>

namespace kestrel::ui {

namespace canvas {
class ImagePreloader;
}

class CanvasView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  CanvasView(document::DocumentStore& store, EditorEvents& events, const text::Messages& messages,
             QWidget* parent = nullptr);

  void retranslate();

  // S: logical pixels per millimetre at the store's zoom.
  double scale() const { return scale_; }
  // The drawing surface's size and the label origin on it.
  const canvas::SurfaceLayout& surfaceLayout() const { return layout_; }
  // Where a point of the label (in mm) is in viewport coordinates.
  QPointF viewportPoint(const QPointF& mm) const;
  // The snap guides of the drag in progress.
  const QList<canvas::Guide>& guides() const { return guides_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  enum class GestureKind { None, Press, Drag, Resize, Rotate, Band };

  struct Gesture {
    GestureKind kind = GestureKind::None;
    QPointF press;  // label pixels
    QPointF pointer;
    // Press and drag: the element under the mouse and everything that moves with it.
    QString leadId;
    QList<document::LabelElement> moving;
    QPointF offset;
    // Resize and rotate.
    canvas::Handle handle = canvas::Handle::BottomRight;
    canvas::AspectRule aspect = canvas::AspectRule::Free;
    canvas::Frame startFrame;
    canvas::Frame frame;
    QList<document::LabelElement> targets;
    QList<canvas::ElementView> views;
  };

  // --- store and layout (canvas_view.cpp) ---
  void onTemplateChanged();
  void onViewChanged();
  void fitIfNeeded();
  void updateSurface();
  QPointF scrollOffset() const;
  QPointF labelOrigin() const;  // in viewport coordinates
  QPointF toLabel(const QPointF& viewportPos) const;
  double pixelRatio() const;
  double codeDpi() const;
  QList<document::LabelElement> transformTargets() const;
  const canvas::SnapCandidates& snapCandidates();

  // --- drawing (canvas_drawing.cpp) ---
  void ensureLooks();
  void ensureScene(const QStringList& excluded);
  void paintShownElement(QPainter& painter, const document::LabelElement& element);
  void paintMoving(QPainter& painter);
  void paintSelection(QPainter& painter);
  QStringList movingIds() const;

  // --- gestures (canvas_gestures.cpp) ---
  // Whether a handle of the selection is at `labelPos`: a resize handle (`handle` set) or the
  // rotation handle (`rotation` set).
  bool handleAt(const QPointF& labelPos, canvas::Handle* handle, bool* rotation) const;
  void startTransform(const QPointF& labelPos, canvas::Handle handle, bool rotation);
  void startPress(const QPointF& labelPos, const document::LabelElement& element,
                  Qt::KeyboardModifiers modifiers);
  void startBand(const QPointF& labelPos, Qt::KeyboardModifiers modifiers);
  void moveDrag(const QPointF& labelPos);
  void moveTransform(const QPointF& labelPos);
  void finishDrag();
  void finishTransform();
  void finishBand();
  void writeGestureResult(const QList<QPair<QString, document::Json>>& patches);
  void updateCursor(const QPointF& labelPos);
  void cancelGesture();

  document::DocumentStore& store_;
  EditorEvents& events_;
  const text::Messages& messages_;
  canvas::ImagePreloader* preloader_;

  double scale_ = canvas::kPixelsPerMm;
  canvas::SurfaceLayout layout_;
  struct FitKey {
    QString id;
    double widthMm = 0;
    double heightMm = 0;
    bool operator==(const FitKey&) const = default;
  };
  std::optional<FitKey> fitted_;
  int previewRow_ = 0;
  // Zooming with the wheel keeps the label point under the mouse where it is.
  std::optional<QPair<QPointF, QPointF>> zoomAnchor_;  // label mm, viewport position

  QHash<QString, canvas::ElementLook> looks_;
  bool looksDirty_ = true;
  std::optional<canvas::SnapCandidates> snap_;

  // Everything below the moving elements and the overlays, for the current viewport.
  QImage scene_;
  bool sceneDirty_ = true;
  QStringList sceneExcluded_;
  QPointF sceneScroll_;
  canvas::LabelShadow shadow_;

  Gesture gesture_;
  QList<canvas::Guide> guides_;
  bool writing_ = false;  // our own store writes do not cancel the gesture
};

}  // namespace kestrel::ui
