// The layers list of the left panel: every element from the topmost to the bottommost with
// its type mark, name and resolved content, lock and visibility switches, selection by click
// (Shift or Ctrl adds and removes), and reordering by dragging a row onto another.
#pragma once

#include "document/document_store.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kestrel::ui {

class LayersList;

// One element's row. Mouse gestures on it are the list's to interpret.
class LayerRow : public QFrame {
  Q_OBJECT

 public:
  LayerRow(LayersList& list, const document::LabelElement& element, const QString& content,
           const text::Messages& messages);

  const QString& elementId() const { return elementId_; }
  QLabel* glyphLabel() const { return glyph_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* contentLabel() const { return content_; }
  QToolButton* lockButton() const { return lock_; }
  QToolButton* visibleButton() const { return visible_; }
  void setSelected(bool selected);
  void setDropTarget(bool target);
  bool isSelected() const { return selected_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void applyStyle();

  LayersList& list_;
  QString elementId_;
  bool dimmed_;
  bool selected_ = false;
  bool dropTarget_ = false;
  QLabel* glyph_;
  QLabel* name_;
  QLabel* content_ = nullptr;
  QToolButton* lock_;
  QToolButton* visible_;
};

class LayersList : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;

  LayersList(document::DocumentStore& store, EditorEvents& events, const text::Messages& messages,
             QWidget* parent = nullptr);

  void retranslate();

  // Rows from the top of the stack down.
  int rowCount() const { return static_cast<int>(rows_.size()); }
  LayerRow* row(int index) const { return rows_.value(index); }
  QLabel* emptyText() const { return empty_; }

  // "T", "▦", "▥", "▣", "―", "▭", "○", "✧": the mark of an element's type.
  static QString typeGlyph(const document::LabelElement& element);

 private:
  friend class LayerRow;
  void rebuild();
  void showSelection();
  void pressRow(LayerRow* row, QPoint pos);
  void moveOnRow(LayerRow* row, QPoint pos, Qt::MouseButtons buttons);
  void releaseOnRow(LayerRow* row, QPoint pos, Qt::KeyboardModifiers modifiers);
  // The row under a point of `from` (which may lie outside it), or null.
  LayerRow* rowAt(QWidget* from, QPoint pos) const;
  void setDropTarget(LayerRow* target);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QWidget* container_;
  QVBoxLayout* rowsLayout_;
  QLabel* empty_;
  QList<LayerRow*> rows_;
  QPointer<LayerRow> pressed_;
  QPoint pressPos_;
  bool dragging_ = false;
  QPointer<LayerRow> dropTarget_;
};

}  // namespace kestrel::ui
