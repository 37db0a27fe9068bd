// The print dialog's framed layout section: single label or sheet, the sheet's grid, gaps and
// margins (each change one sheet edit of the document), the start cell of the first page and
// the computed paper. The start cell belongs to the print settings, not to the template, so
// the section only reports it.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QGroupBox>

#include <array>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace kestrel::ui {

class SheetSection : public QGroupBox {
  Q_OBJECT

 public:
  SheetSection(document::DocumentStore& store, const text::Messages& messages,
               QWidget* parent = nullptr);

  void retranslate();
  // Re-reads the template's sheet and label size.
  void refresh();
  void setStartSlot(int slot);
  // A real page printer (neither virtual nor a label printer) gets the sheet suggestion.
  void setPagePrinter(bool pagePrinter);

 signals:
  void startSlotChanged(int slot);

 private:
  struct NumberField {
    const char* key;          // the sheet's field
    const char16_t* textKey;  // its label
    QLabel* label = nullptr;
    QDoubleSpinBox* box = nullptr;
  };

  void buildFields(QWidget* host);
  void commit(const char* key, double value);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  bool pagePrinter_ = false;

  QLabel* modeLabel_;
  QComboBox* mode_;
  QLabel* singleHint_;
  QLabel* pagePrinterHint_;
  QWidget* sheetFields_;
  QSpinBox* cols_;
  QSpinBox* rows_;
  QLabel* colsLabel_;
  QLabel* rowsLabel_;
  std::array<NumberField, 6> numbers_;
  QLabel* gapHint_;
  QLabel* startLabel_;
  QSpinBox* start_;
  QLabel* startHint_;
  QLabel* paper_;
  QLabel* noPaperChoice_;
  QLabel* perPage_;
};

}  // namespace kestrel::ui
