// "框选标志": a box dragged over a PDF page's thumbnail, kept in fractions of the page and
// clamped to it, checked for size and rendered at 600 dpi on a worker thread.
#pragma once

#include "import/pdf_document.h"

#include <QFutureWatcher>
#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace kestrel::ui::pictures {

// The page thumbnail with the box being dragged over it.
class PageBoxWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PageBoxWidget(const QImage& page, QWidget* parent = nullptr);

  // The box in fractions of the page (0..1), when there is one.
  const std::optional<QRectF>& box() const { return box_; }
  void clearBox();
  // As a drag between two corners (fractions): clamped to the page, and discarded when it is
  // under half a percent of the page either way.
  void setBox(const QRectF& fractions);
  QSize sizeHint() const override;

 signals:
  void boxChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF pageRect() const;
  QPointF fractionAt(const QPointF& position) const;

  QImage page_;
  std::optional<QRectF> box_;
  std::optional<QPointF> anchor_;
};

class RegionSelectionView : public QWidget {
  Q_OBJECT

 public:
  RegionSelectionView(std::shared_ptr<import::PdfDocument> doc, int pageNo, QSizeF pageMm,
                      const QImage& thumbnail, QWidget* parent = nullptr);
  ~RegionSelectionView() override;

  PageBoxWidget* pageBox() const { return box_; }
  QString statusText() const;
  QPushButton* saveButton() const { return save_; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* backButton() const { return back_; }
  bool busy() const { return watcher_->isRunning(); }
  // Sets the box as a drag would (fractions of the page).
  void setBox(const QRectF& fractions);

 signals:
  // The region rendered at up to 600 dpi.
  void regionRendered(const QImage& image);
  void backRequested();
  void failed(const QString& message);

 private:
  void update();
  std::optional<QRectF> boxMm() const;

  std::shared_ptr<import::PdfDocument> doc_;
  int pageNo_;
  QSizeF pageMm_;
  PageBoxWidget* box_;
  QLabel* status_;
  QLabel* hint_;
  QPushButton* save_;
  QPushButton* clear_;
  QPushButton* back_;
  QFutureWatcher<host::Result<QImage>>* watcher_;
};

}  // namespace kestrel::ui::pictures
