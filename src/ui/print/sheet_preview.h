// The first page of a sheet layout drawn to scale: every cell at its place, the labels of the
// job that land on the first page (their pictures when rendered, else their numbers), the cells
// skipped before the start cell, and the start cell itself. Clicking a cell asks to start there.
#pragma once

#include "document/sheet_layout.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace kestrel::ui {

class PrintSheetPreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSizeF kBox{280, 360};

  explicit PrintSheetPreview(QWidget* parent = nullptr);

  void setSheet(const document::SheetGeometry& geometry);
  // `labels` labels of the job, the first placed at `startSlot` (1-based).
  void setJob(int labels, int startSlot);
  // Rendered labels by cell index; cells without one show their label's number.
  void setImages(const QHash<int, QImage>& images);
  void setTexts(const QString& skipped, const QString& cellTip);

  // The cell under a point in widget coordinates, or -1.
  int cellAt(const QPointF& point) const;
  // A cell's rectangle in widget coordinates.
  QRectF cellRect(int index) const;

  QSize sizeHint() const override;

 signals:
  // 0-based; the dialog sets the start cell to index + 1.
  void cellClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double scale() const;
  QPointF pageOrigin() const;

  document::SheetGeometry geometry_;
  int labels_ = 0;
  int startSlot_ = 1;
  QHash<int, QImage> images_;
  QString skippedText_;
  QString cellTip_;
};

}  // namespace kestrel::ui
