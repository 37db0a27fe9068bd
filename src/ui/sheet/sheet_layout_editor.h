// The sheet layout editor: single or sheet mode, the grid, gaps and margins, the page size
// they compute to and, where the caller wants it, a preview of the page. Every field change is
// one setSheet on the store (one undo step), and only a value that differs is written. The
// template properties show it with a preset picker in front and the page preview under it; the
// print dialog frames it in its layout group, adds the start-cell field and the page-printer
// hint, and shows the page in its own preview column.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QList>
#include <QPair>
#include <QWidget>

class QComboBox;
class QLabel;

namespace kestrel::ui {

class NumberField;
class SheetPreview;

// Message keys of the editor's texts. Both places say the same in Chinese; some English texts
// are worded for the narrow panel or for the dialog, so each place has its own keys.
struct SheetEditorTexts {
  const char16_t* mode;
  const char16_t* single;
  const char16_t* sheet;
  const char16_t* singleHint;
  const char16_t* pagePrinterHint;
  const char16_t* cols;
  const char16_t* rows;
  const char16_t* gapX;
  const char16_t* gapY;
  const char16_t* marginLeft;
  const char16_t* marginRight;
  const char16_t* marginTop;
  const char16_t* marginBottom;
  const char16_t* gapHint;
  const char16_t* startCell;
  const char16_t* startHint;
  const char16_t* paper;
  const char16_t* paperMatch;
  const char16_t* noPaperChoice;
  const char16_t* perPage;
  const char16_t* skipped;

  static const SheetEditorTexts& properties();
  static const SheetEditorTexts& printDialog();
};

class SheetLayoutEditor : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    const SheetEditorTexts* texts = &SheetEditorTexts::properties();
    // The page preview under the fields, drawn into this box.
    bool preview = true;
    QSize previewBox{280, 360};
    // "从第几格开始" with its hint; a preview then also takes clicks on its cells.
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
  // The start cell as it stands, within the cells of a page.
  int startCell() const;
  // Shows a start cell kept elsewhere (the print settings); reports nothing.
  void setStartCell(int startCell);
  // A start cell the user picked (a clicked cell, the field): shown, and reported when it
  // differs from the one that stood.
  void chooseStartCell(int startCell);

  // Shows the store's sheet again.
  void refresh();
  // Re-reads every text after a language switch.
  void retranslate();

  // Null without the inline preview.
  SheetPreview* preview() const { return preview_; }
  QComboBox* modeBox() const { return mode_; }
  NumberField* field(const QString& key) const;
  NumberField* startField() const { return startField_; }

 signals:
  void startCellChanged(int startCell);

 private:
  int perPage() const;
  void showStartCell();
  void commitNumber(const char* key, double value);
  void showTexts();

  document::DocumentStore& store_;
  const text::Messages& messages_;
  Options options_;
  QComboBox* mode_;
  QWidget* singlePart_;
  QLabel* singleHint_;
  QLabel* pagePrinterHint_;
  QWidget* sheetPart_;
  QWidget* leading_ = nullptr;
  QList<QPair<QString, NumberField*>> fields_;
  NumberField* startField_ = nullptr;
  QLabel* startHint_ = nullptr;
  QLabel* gapHint_;
  QLabel* paperText_;
  QLabel* noPaperChoice_;
  QLabel* perPageText_;
  // Field captions with the text each shows, for a language switch.
  QList<QPair<QLabel*, const char16_t * SheetEditorTexts::*>> captions_;
  SheetPreview* preview_ = nullptr;
  bool pagePrinter_ = false;
  int labels_ = 0;
  int startCell_ = 1;
};

// "12.5", "210": a size in the layout texts, to 0.1 mm, without decimals when whole.
QString sheetSizeText(double mm);

}  // namespace kestrel::ui
