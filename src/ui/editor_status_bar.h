// The status bar under the canvas: the label's name (with " *" while modified), its size and,
// in sheet layout, the sheet's grid, what is selected, a transient message and the hint line
// with the editor's mouse and key habits.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QFrame>
#include <QTimer>

class QLabel;

namespace kestrel::ui {

class ElidingLabel;

class EditorStatusBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kMessageMs = 3000;

  EditorStatusBar(document::DocumentStore& store, const text::Messages& messages,
                  QWidget* parent = nullptr);

  void retranslate();
  // Shows `text` for kMessageMs; a newer message replaces it.
  void showMessage(const QString& text);

  QString documentText() const;
  QString sizeText() const;
  QString selectionText() const;
  QString messageText() const;
  QString hintText() const;

 private:
  void showDocument();
  void showSelection();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QLabel* document_;
  QLabel* size_;
  QLabel* selection_;
  QLabel* message_;
  ElidingLabel* hint_;
  QTimer clearTimer_;
};

}  // namespace kestrel::ui
