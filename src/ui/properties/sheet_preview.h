// A sheet page drawn to scale with its label cells: the cells a job's labels land on (with
// their number or preview picture), the start cell, and the cells skipped before it. When
// interactive, clicking a cell makes it the start cell.
#pragma once

#include "document/sheet_layout.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace kestrel::ui {

class SheetPreview : public QWidget {
  Q_OBJECT

 public:
  // Numbers and "跳过" are drawn only in cells at least this big on screen.
  static constexpr QSizeF kMinTextCell{18, 14};

  explicit SheetPreview(QWidget* parent = nullptr);

  void setSheetGeometry(const document::SheetGeometry& geometry);
  // The largest size the page is drawn at.
  void setBox(QSize box);
  // A job of `labels` labels starting at `startCell` (from 1); 0 labels shows plain cells.
  void setJob(int labels, int startCell);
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

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // A click on cell i asks for start cell i + 1.
  void startCellChosen(int startCell);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRectF pageRect() const;

  document::SheetGeometry geometry_;
  QSize box_{280, 360};
  int labels_ = 0;
  int startCell_ = 1;
  bool interactive_ = false;
  QString skippedText_;
  QString cellToolTip_;
  QHash<int, QImage> cellPictures_;
  QImage jobPicture_;
};

}  // namespace kestrel::ui
