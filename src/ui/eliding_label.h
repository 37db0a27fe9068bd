// A one-line label for places that get whatever room is left: it shows as much of its text as
// fits, ending in "…", and the whole text as its tool tip. It can ask for its text's width or
// for almost nothing, depending on whether the surrounding layout should make room for it.
// A text made of items (the status bar's habits, joined by " · ") can give way item by item, so
// the reader never meets a habit cut in half.
#pragma once

#include <QLabel>

namespace kestrel::ui {

class ElidingLabel : public QLabel {
  Q_OBJECT

 public:
  enum class Claim { TextWidth, Nothing };

  explicit ElidingLabel(Claim claim, QWidget* parent = nullptr);

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  // Items of the text are separated by `separator`: when the whole text does not fit, the
  // trailing items are left out whole, and when not even the first one fits nothing is shown.
  void setItemSeparator(const QString& separator);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();

  Claim claim_;
  QString full_;
  QString separator_;
};

}  // namespace kestrel::ui
