// Text inputs of the editor's panels: a single line that commits on Enter and on leaving it,
// and a text area that commits on leaving it. Both report only a changed text, and both keep
// what is being typed when the stored value they show has not changed.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>

namespace kestrel::ui {

class LineField : public QLineEdit {
  Q_OBJECT

 public:
  explicit LineField(QWidget* parent = nullptr);
  void showValue(const QString& value);
  void commit();
  const QString& value() const { return shown_; }

 signals:
  void committed(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QString shown_;
  bool hasValue_ = false;
};

class AreaField : public QPlainTextEdit {
  Q_OBJECT

 public:
  // Tall enough for `rows` lines of text.
  explicit AreaField(int rows, QWidget* parent = nullptr);
  void showValue(const QString& value);
  void commit();
  const QString& value() const { return shown_; }

 signals:
  void committed(const QString& text);

 protected:
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString shown_;
  bool hasValue_ = false;
};

}  // namespace kestrel::ui
