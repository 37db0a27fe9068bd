// The data panel's first section, "组件（n）": one block per text or code element, the header
// buttons for assistant naming and the column-header export, and "重新自动匹配列".
#pragma once

#include "data/data_panel_model.h"
#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrel::ui {

class ElementBlock;

class ElementsSection : public QWidget {
  Q_OBJECT

 public:
  ElementsSection(document::DocumentStore& store, const text::Messages& messages,
                  QWidget* parent = nullptr);

  void display(const data::DataPanelModel& model);
  void retranslate();
  // The naming assistant is another window; until one is connected the button stays disabled.
  void setAssistantAvailable(bool available);
  // "导出 Excel 表头" stays disabled while its workbook is written.
  void setHeaderExportRunning(bool running);

 signals:
  void formulaEditRequested(const QString& name);
  void counterEditRequested(const QString& name);
  void assistantNamingRequested();
  void exportHeaderRequested();

 private:
  void rebuildBlocks(const data::DataPanelModel& model);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  data::DataPanelModel model_;
  QLabel* title_;
  QPushButton* aiNaming_;
  QPushButton* exportHeader_;
  QLabel* empty_;
  QVBoxLayout* blocks_;
  QPushButton* rematch_;
  QList<ElementBlock*> blockWidgets_;
};

}  // namespace kestrel::ui
