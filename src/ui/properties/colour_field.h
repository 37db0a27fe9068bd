// A colour input: a swatch that opens the colour picker (white while the value is
// "transparent") and a "无" button, pressed while the value is "transparent", that toggles
// between "transparent" and black. Both commit at once.
#pragma once

#include <QWidget>

class QToolButton;

namespace kestrel::ui {

class ColourField : public QWidget {
  Q_OBJECT

 public:
  ColourField(const QString& noneText, QWidget* parent = nullptr);
  void showValue(const QString& value);
  const QString& value() const { return value_; }
  QToolButton* swatch() const { return swatch_; }
  QToolButton* noneButton() const { return none_; }

 signals:
  void committed(const QString& colour);

 private:
  void pick();
  void toggleNone();

  QToolButton* swatch_;
  QToolButton* none_;
  QString value_;
};

}  // namespace kestrel::ui
