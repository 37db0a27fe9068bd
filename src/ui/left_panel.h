// The left panel of the main window: two tabs, the object list ("组件 (n)") and the data panel
// ("数据 (rows)"), bound to the store's active panel so other parts of the editor can switch it.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QFrame>

class QStackedWidget;
class QTabBar;

namespace kestrel::ui {

class LeftPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;

  LeftPanel(document::DocumentStore& store, const text::Messages& messages,
            QWidget* parent = nullptr);

  // Each replaces the page (the previous widget is deleted).
  void setLayersPanel(QWidget* panel);
  void setDataPanel(QWidget* panel);
  QWidget* layersPanel() const;
  QWidget* dataPanel() const;

  QTabBar* tabs() const { return tabs_; }
  void retranslate();

 private:
  void setPage(int index, QWidget* panel);
  void showCounts();
  void followStore();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  QTabBar* tabs_;
  QStackedWidget* pages_;
};

}  // namespace kestrel::ui
