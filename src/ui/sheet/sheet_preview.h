// The first page of a sheet layout drawn to scale: every cell at its place, the labels of a job
// that land on the first page (their pictures when supplied, else their numbers), the cells
// skipped before the start cell, and the start cell itself. The template properties show it
// small and passive; the print dialog shows it large, with rendered labels, and lets a click on
// a cell choose the start cell.
#pragma once

#include "document/sheet_layout.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace kestrel::ui {

class SheetPreview : public QWidget {
  Q_OBJECT

 public:
  // The largest size the page is drawn at unless the caller gives its own box.
  static constexpr QSize kDefaultBox{280, 360};
  // Numbers and "跳过" are drawn only in cells at least this big on screen.
  static constexpr QSizeF kMinTextCell{18, 14};

  explicit SheetPreview(QWidget* parent = nullptr);

  void setSheetGeometry(const document::SheetGeometry& geometry);
  // The largest size the page is drawn at.
  void setBox(QSize box);
  // A job of `labels` labels starting at `startCell` (from 1); 0 labels shows plain cells.
  void setJob(int labels, int startCell);
  // Cells take clicks (and show the hand cursor and the tool tip).
  void setInteractive(bool interactive);
  // Texts drawn in skipped cells and shown over cells when interactive.
  void setTexts(const QString& skipped, const QString& cellToolTip);
  // Pictures of the first page's cells by cell index, or one picture for the first filled cell.
  void setCellPictures(const QHash<int, QImage>& pictures);
  void setJobPicture(const QImage& picture);

  double scale() const;
  // The cell's rectangle on screen.
  QRectF cellRect(int cell) const;
  // The cell under a point, or -1.
  int cellAt(QPointF point) const;
  int startCell() const { return startCell_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // A click on cell i asks for start cell i + 1.
  void startCellChosen(int startCell);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRectF pageRect() const;

  document::SheetGeometry geometry_;
  QSize box_ = kDefaultBox;
  int labels_ = 0;
  int startCell_ = 1;
  bool interactive_ = false;
  QString skippedText_;
  QString cellToolTip_;
  QHash<int, QImage> cellPictures_;
  QImage jobPicture_;
};

}  // namespace kestrel::ui
