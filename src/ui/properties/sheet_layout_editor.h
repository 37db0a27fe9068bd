// The sheet layout editor: single or sheet mode, the grid, gaps and margins, the page size
// they compute to and a preview of the page. Every field change is one setSheet on the
// store. The template properties show it with a preset picker in front; the print dialog
// can show it with the start-cell field and a clickable preview.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace kestrel::ui {

class NumberField;
class SheetPreview;

class SheetLayoutEditor : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QSize previewBox{280, 360};
    // The print dialog's "从第几格开始" with its hint, and cells that set it when clicked.
    bool startCell = false;
  };

  SheetLayoutEditor(document::DocumentStore& store, const text::Messages& messages, Options options,
                    QWidget* parent = nullptr);

  // Shown in sheet mode before the grid fields (the template properties' preset picker).
  void setLeadingWidget(QWidget* widget);
  // The printer is a page printer: single mode also suggests sheet mode.
  void setPagePrinter(bool pagePrinter);
  // The job the preview places on the first page.
  void setJobLabels(int labels);
  int startCell() const { return startCell_; }
  void setStartCell(int startCell);

  // Shows the store's sheet again.
  void refresh();

  SheetPreview* preview() const { return preview_; }
  QComboBox* modeBox() const { return mode_; }
  NumberField* field(const QString& key) const;

 signals:
  void startCellChanged(int startCell);

 private:
  void commitNumber(const char* key, double value);
  void showTexts();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  Options options_;
  QComboBox* mode_;
  QWidget* singlePart_;
  QLabel* pagePrinterHint_;
  QWidget* sheetPart_;
  QWidget* leading_ = nullptr;
  QList<QPair<QString, NumberField*>> fields_;
  NumberField* startField_ = nullptr;
  QLabel* paperText_;
  QLabel* perPageText_;
  SheetPreview* preview_;
  bool pagePrinter_ = false;
  int labels_ = 0;
  int startCell_ = 1;
};

// "12.5", "210": a size in the layout texts, to 0.1 mm, without decimals when whole.
QString sheetSizeText(double mm);

}  // namespace kestrel::ui
