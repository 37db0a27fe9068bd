// A number input of the editor's panels: shows its value rounded to 0.01 (or to a whole
// number), commits on Enter, on leaving the field and on each arrow-key step; text that is not
// a number brings the last value back, anything else is clamped and rounded, and only a value
// that differs from the shown one is reported.
#pragma once

#include <QLineEdit>

#include <limits>

namespace kestrel::ui {

class NumberField : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumberField(QWidget* parent = nullptr);

  void setRange(double minimum, double maximum);
  void setStep(double step) { step_ = step; }
  // Rounds to whole numbers instead of 0.01.
  void setWholeNumbers(bool whole) { whole_ = whole; }

  double minimum() const { return min_; }
  double maximum() const { return max_; }
  double step() const { return step_; }
  double value() const { return shown_; }

  // Shows a stored value. Text being typed stays when the value is the one already shown, so
  // an unrelated change elsewhere does not wipe it.
  void showValue(double value);

  // Reads the typed text as a commit does; a focus change or Enter calls it.
  void commit();

  // "12.5", "3", "-0.25": the value as the field shows it.
  static QString format(double value, bool whole = false);

 signals:
  void committed(double value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  double normalised(double value) const;

  double min_ = -std::numeric_limits<double>::infinity();
  double max_ = std::numeric_limits<double>::infinity();
  double step_ = 1;
  bool whole_ = false;
  double shown_ = 0;
  bool hasValue_ = false;
};

}  // namespace kestrel::ui
