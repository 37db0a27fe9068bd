// A one-line label for places that get whatever room is left: it shows as much of its text as
// fits, ending in "…", and the whole text as its tool tip. It can ask for its text's width or
// for almost nothing, depending on whether the surrounding layout should make room for it.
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

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();

  Claim claim_;
  QString full_;
};

}  // namespace kestrel::ui
