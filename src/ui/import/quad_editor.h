// The corner editor of photo import: the photo fitted into its box with the label's
// quadrilateral drawn over it and four round handles to drag. Corners stay on the photo.
#pragma once

#include "import/photo_geometry.h"

#include <QImage>
#include <QWidget>

namespace kestrel::ui {

class QuadEditor : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kBox{580, 440};
  static constexpr double kHandleRadius = 9;

  explicit QuadEditor(QWidget* parent = nullptr);

  void setPhoto(const QImage& photo);
  void setQuad(const import::Quad& quad);  // source pixels
  const import::Quad& quad() const { return quad_; }

  // The handle names, in corner order: "左上角", "右上角", "右下角", "左下角".
  static QString cornerName(int corner);
  // Where a corner's handle is drawn, in widget pixels (for tests).
  QPointF handleCentre(int corner) const;

 signals:
  void quadChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  QSize sizeHint() const override { return kBox; }

 private:
  QRectF photoRect() const;  // where the photo is drawn
  double scale() const;      // widget pixels per photo pixel

  QImage photo_;
  import::Quad quad_{};
  int dragging_ = -1;
};

}  // namespace kestrel::ui
