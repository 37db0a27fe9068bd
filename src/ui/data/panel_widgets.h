// Small pieces shared by the data panel and its editors: a field that commits when the user is
// done with it, chips, note labels, style flags and the look of the panel.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

class QHBoxLayout;

namespace kestrel::ui {

// A single-line field that reports its text once, when the user is done with it (Enter or
// focus loss), and only when it differs from the stored value it shows.
class CommitLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CommitLineEdit(QWidget* parent = nullptr);

  // Shows the stored value. Typing in progress is kept while the stored value stays the same,
  // and discarded when the stored value changed elsewhere meanwhile.
  void showStored(const QString& text);
  const QString& stored() const { return stored_; }

 signals:
  void committed(const QString& text);

 private:
  void finish();

  QString stored_;
};

// Rebuilding a list replaces its widgets; the focus goes back to the new widget of the same
// object name, so a field the user tabbed into survives a rebuild caused by the previous one.
class FocusKeeper {
 public:
  explicit FocusKeeper(QWidget* root);
  ~FocusKeeper();
  FocusKeeper(const FocusKeeper&) = delete;
  FocusKeeper& operator=(const FocusKeeper&) = delete;

 private:
  QWidget* root_;
  QString name_;
};

// Hides and deletes a widget once control returns to the event loop, with its signals blocked
// so that losing the focus on the way out commits nothing.
void retireWidget(QWidget* widget);

// Sets a boolean property used by the style sheet and re-applies the style.
void setStyleFlag(QWidget* widget, const char* name, bool on);

// Sets the look of a note label ("muted", "error", …) and re-applies the style.
void setStyleRole(QWidget* widget, const QString& role);

// A rounded button showing a name ("ƒ 到期日", "T 标题").
QPushButton* makeChip(const QString& objectName, QWidget* parent);
// A small flat button for section headers and rows ("＋ 新增", "删除").
QPushButton* makeSmallButton(const QString& objectName, QWidget* parent);
// A word-wrapped label; `role` picks its look: "muted", "error", "warning", "title" or "code".
QLabel* makeNote(const QString& objectName, const QString& role, QWidget* parent);

// The panel's and the editors' style sheet.
QString dataPanelStyleSheet();

// Elides `text` to `width` pixels in the widget's font.
QString elided(const QWidget* widget, const QString& text, int width);

}  // namespace kestrel::ui
