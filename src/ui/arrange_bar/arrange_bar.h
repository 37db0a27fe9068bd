// The floating strip of arrange commands over the canvas: align to the label or the
// selection, distribute, duplicate and delete. It shows only while something is selected;
// every button calls the store's operation, one undo step each.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QFrame>

class QToolButton;

namespace kestrel::ui {

class ArrangeBar : public QFrame {
  Q_OBJECT

 public:
  enum class Button {
    AlignLeft,
    HCenter,
    AlignRight,
    AlignTop,
    VCenter,
    AlignBottom,
    HDist,
    VDist,
    Duplicate,
    Delete,
  };

  ArrangeBar(document::DocumentStore& store, const text::Messages& messages,
             QWidget* parent = nullptr);

  void retranslate();
  // Buttons are named "arrange" + the operation ("arrangeLeftButton", "arrangeDeleteButton").
  QToolButton* button(Button which) const;

 signals:
  // The bar appeared or disappeared; the window re-places it.
  void visibilityChanged();

 private:
  void run(Button which);
  void follow();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QList<QToolButton*> buttons_;
  bool shown_ = false;
};

}  // namespace kestrel::ui
