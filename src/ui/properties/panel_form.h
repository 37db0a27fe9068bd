// Building blocks shared by the properties panel's pages: section titles, labelled rows with
// a unit, hints in small grey type, warning and error lines, and rows of segment buttons.
#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QToolButton;
class QVBoxLayout;

namespace kestrel::ui {

enum class NoteStyle { Hint, Warning, Error, Plain };

// A label styled as a hint, warning or error line; wraps and selects with the mouse.
QLabel* makeNote(const QString& text, NoteStyle style, QWidget* parent = nullptr);
void setNoteStyle(QLabel* label, NoteStyle style);

// A small checkable button for segment groups and toggle rows.
QToolButton* makeToggle(const QString& text, const QString& toolTip = {},
                        QWidget* parent = nullptr);

// Rows laid out into one page: label column, field, unit.
class PanelForm {
 public:
  static constexpr int kLabelWidth = 72;
  static constexpr int kPairLabelWidth = 40;  // the second label of a pair

  // A nested form (a section group inside a page) has no margins of its own and puts a rule
  // above its first section too.
  explicit PanelForm(QWidget* page, bool nested = false);

  // A section: a rule above (except for the first), then the title and an optional widget at
  // the right of the title. Returns the title label.
  QLabel* section(const QString& title, QWidget* trailing = nullptr);

  // "label [field] unit". A label wider than the label column goes above the field.
  QWidget* row(const QString& label, QWidget* field, const QString& unit = {});
  // Two short fields side by side ("X [..] mm   Y [..] mm").
  QWidget* pair(const QString& label1, QWidget* field1, const QString& unit1, const QString& label2,
                QWidget* field2, const QString& unit2);
  // A widget across the whole width, indented like fields when `indent`.
  QWidget* wide(QWidget* widget, bool indent = false);
  // Widgets side by side, left aligned, in the field column when `indent`.
  QWidget* line(const QList<QWidget*>& widgets, bool indent = false);
  QLabel* note(const QString& text, NoteStyle style = NoteStyle::Hint);
  void addStretch();

  QVBoxLayout* layout() const { return layout_; }
  // The captions of the rows and pairs in the order they were added, for new texts after a
  // language switch.
  const QList<QLabel*>& captions() const { return captions_; }

 private:
  QWidget* page_;
  QVBoxLayout* layout_;
  int sections_ = 0;
  QList<QLabel*> captions_;
};

// A caption for the label column (right side of a row); exposed for tests and screenshots.
QLabel* makeFieldLabel(const QString& text, QWidget* parent = nullptr);

}  // namespace kestrel::ui
