// The centre of the main window above the status bar: the canvas, with the arrange bar
// floating over it, centred, kBarGap pixels above the canvas's bottom edge.
#pragma once

#include <QPointer>
#include <QWidget>

namespace kestrel::ui {

class ArrangeBar;

class CanvasArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBarGap = 40;

  // Takes `canvas` and `bar` as children.
  CanvasArea(QWidget* canvas, ArrangeBar* bar, QWidget* parent = nullptr);

  // Replaces the canvas (the previous one is deleted); the bar stays on top.
  void setCanvas(QWidget* canvas);
  QWidget* canvas() const { return canvas_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeBar();

  QPointer<QWidget> canvas_;
  ArrangeBar* bar_;
};

}  // namespace kestrel::ui
