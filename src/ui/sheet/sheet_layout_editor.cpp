// Sheet layout editor.
#include "ui/sheet/sheet_layout_editor.h"

#include "document/json_number.h"
#include "document/sheet_layout.h"
#include "document/sheet_presets.h"
#include "document/template_codec.h"
#include "ui/properties/number_field.h"
#include "ui/properties/panel_form.h"
#include "ui/sheet/sheet_preview.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kestrel::ui {

namespace {

// Unit suffix shown after every field that does not take whole numbers (the gaps and margins); the
// whole-number fields (cols, rows) get no unit.
const QString kMm = QStringLiteral("mm");

using TextKey = const char16_t* SheetEditorTexts::*;

// One grid field: the sheet JSON key it reads and writes, the SheetEditorTexts member holding its
// caption's message key, its allowed range and step, and whether it takes whole numbers only.
struct GridField {
  const char* key;
  TextKey label;
  double min, max, step;
  bool whole;
};

// In the order they are shown, in pairs.
const GridField kGridFields[] = {
    {"cols", &SheetEditorTexts::cols, 1, 24, 1, true},
    {"rows", &SheetEditorTexts::rows, 1, 40, 1, true},
    {"gapXMm", &SheetEditorTexts::gapX, 0, 100, 0.5, false},
    {"gapYMm", &SheetEditorTexts::gapY, 0, 100, 0.5, false},
    {"marginLeftMm", &SheetEditorTexts::marginLeft, 0, 200, 0.5, false},
    {"marginRightMm", &SheetEditorTexts::marginRight, 0, 200, 0.5, false},
    {"marginTopMm", &SheetEditorTexts::marginTop, 0, 200, 0.5, false},
    {"marginBottomMm", &SheetEditorTexts::marginBottom, 0, 200, 0.5, false},
};

// Message keys for the template properties panel. The initialiser is positional, so the 21 entries
// must stay in the order of SheetEditorTexts' members, from mode to skipped.
const SheetEditorTexts kPropertiesTexts{
    u"sheetLayout",
    u"sheetModeSingle",
    u"sheetModeSheet",
    u"sheetSingleHint",
    u"sheetPagePrinterHint",
    u"sheetCols",
    u"sheetRows",
    u"sheetGapX",
    u"sheetGapY",
    u"sheetMarginLeft",
    u"sheetMarginRight",
    u"sheetMarginTop",
    u"sheetMarginBottom",
    u"sheetGapHint",
    u"sheetStartCell",
    u"sheetStartCellHint",
    u"sheetPaper",
    u"sheetPaperMatch",
    u"sheetNoPaperChoice",
    u"sheetPerPage",
    u"sheetSkipped",
};

// The same 21 keys for the print dialog, in the same member order.
const SheetEditorTexts kPrintDialogTexts{
    u"printSheetMode",
    u"printSheetSingle",
    u"printSheetSheet",
    u"printSheetSingleHint",
    u"printSheetPagePrinterHint",
    u"printSheetCols",
    u"printSheetRows",
    u"printSheetGapX",
    u"printSheetGapY",
    u"printSheetMarginLeft",
    u"printSheetMarginRight",
    u"printSheetMarginTop",
    u"printSheetMarginBottom",
    u"printSheetGapHint",
    u"printSheetStartCell",
    u"printSheetStartHint",
    u"printSheetPaper",
    u"printSheetPaperMatch",
    u"printSheetNoPaperChoice",
    u"printSheetPerPage",
    u"printCellSkipped",
};

// Reads one number of a sheet by its JSON key, going through sheetToJson so the keys in
// kGridFields are the ones the codec writes. A missing or non-numeric key reads as 0. Each call
// serialises the whole sheet.
double sheetValue(const document::SheetLayout& s, const std::string& key) {
  const document::Json json = document::sheetToJson(s);
  const auto it = json.find(key);
  return it != json.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

// Returns references to namespace-scope constants, so the pointer that Options keeps by default
// stays valid for the life of the program.
const SheetEditorTexts& SheetEditorTexts::properties() {
  return kPropertiesTexts;
}

const SheetEditorTexts& SheetEditorTexts::printDialog() {
  return kPrintDialogTexts;
}

// Rounds to 0.1 mm, then drops the decimals when the result is whole. For example, 12.54 becomes
// 125.4, rounds to 125, and gives 12.5. Likewise, 209.97 becomes 2099.7, rounds to 2100, and gives
// 210.0, which equals its own round, so 210 is what is passed to NumberField::format.
QString sheetSizeText(double mm) {
  const double rounded = std::round(mm * 10) / 10;
  return NumberField::format(rounded == std::round(rounded) ? std::round(rounded) : rounded);
}

SheetLayoutEditor::SheetLayoutEditor(document::DocumentStore& store, const text::Messages& messages,
                                     Options options, QWidget* parent)
    : QWidget(parent), store_(store), messages_(messages), options_(options) {
  // No outer margins, so the editor sits flush in whichever panel or dialog group hosts it.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);

  auto* top = new QWidget(this);
  {
    PanelForm topForm(top, true);
    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("sheetMode"));
    // The item data carries the mode string stored in the sheet. The item texts stay empty until
    // retranslate, which, like refresh, addresses the items by index: index 0 must remain "single"
    // and index 1 "sheet".
    mode_->addItem(QString(), QStringLiteral("single"));
    mode_->addItem(QString(), QStringLiteral("sheet"));
    topForm.row(QString(), mode_);
    // The caption PanelForm just made for this row is kept with the key of its text, so
    // retranslate can fill it and fill it again after a language switch.
    captions_.append({topForm.captions().constLast(), &SheetEditorTexts::mode});
  }
  outer->addWidget(top);
  // QComboBox::activated fires only on a user's choice, not on the setCurrentIndex in refresh, so
  // showing the store's sheet never writes it back.
  connect(mode_, &QComboBox::activated, this, [this](int index) {
    const QString mode = mode_->itemData(index).toString();
    // Picking the mode already in effect writes nothing to the store.
    if (mode == document::normaliseSheet(store_.current().sheet).mode) return;
    store_.setSheet(document::Json{{"mode", document::toStd(mode)}});
  });

  // Shown only in single mode; refresh switches this part and the sheet part opposite to each
  // other.
  singlePart_ = new QWidget(this);
  {
    PanelForm form(singlePart_, true);
    singleHint_ = form.note(QString());
    pagePrinterHint_ = form.note(QString());
    pagePrinterHint_->setObjectName(QStringLiteral("pagePrinterHint"));
  }
  outer->addWidget(singlePart_);

  sheetPart_ = new QWidget(this);
  // This form stays in scope for the rest of the constructor, because the gap hint, the start-cell
  // row, the paper texts and the preview are all appended to the sheet part through it.
  PanelForm form(sheetPart_, true);
  // Fields are placed two per row in table order. The loop stops when fewer than two entries
  // remain, so the table keeps an even count.
  for (std::size_t i = 0; i + 1 < std::size(kGridFields); i += 2) {
    NumberField* pair[2];
    for (int k = 0; k < 2; ++k) {
      const GridField& f = kGridFields[i + k];
      auto* field = new NumberField;
      field->setObjectName(QStringLiteral("sheet_") + QLatin1StringView(f.key));
      field->setRange(f.min, f.max);
      field->setStep(f.step);
      field->setWholeNumbers(f.whole);
      // The lambda captures a pointer into the static table, which outlives every editor.
      const char* key = f.key;
      connect(field, &NumberField::committed, this,
              [this, key](double value) { commitNumber(key, value); });
      // fields_ maps each JSON key to its field, for refresh and for field() lookups.
      fields_.append({QString::fromLatin1(f.key), field});
      pair[k] = field;
    }
    const GridField& a = kGridFields[i];
    const GridField& b = kGridFields[i + 1];
    form.pair(QString(), pair[0], a.whole ? QString() : kMm, QString(), pair[1],
              b.whole ? QString() : kMm);
    // pair() added two captions, so the newest two are this row's left and right captions.
    const qsizetype n = form.captions().size();
    captions_.append({form.captions().at(n - 2), a.label});
    captions_.append({form.captions().at(n - 1), b.label});
  }
  gapHint_ = form.note(QString());
  // Without this option, startField_ and startHint_ stay null, and every later use checks for
  // that.
  if (options_.startCell) {
    startField_ = new NumberField;
    startField_->setObjectName(QStringLiteral("startSlot"));
    startField_->setWholeNumbers(true);
    startField_->setStep(1);
    connect(startField_, &NumberField::committed, this,
            [this](double value) { chooseStartCell(static_cast<int>(value)); });
    // The caption is as long as its text: set now so the row puts it beside or above the field.
    form.row(messages_(options_.texts->startCell), startField_);
    captions_.append({form.captions().constLast(), &SheetEditorTexts::startCell});
    startHint_ = form.note(QString());
  }
  paperText_ = form.note(QString(), NoteStyle::Plain);
  paperText_->setObjectName(QStringLiteral("sheetPaper"));
  noPaperChoice_ = form.note(QString());
  perPageText_ = form.note(QString(), NoteStyle::Plain);
  perPageText_->setObjectName(QStringLiteral("sheetPerPage"));
  // The preview takes clicks only when the start cell is offered, and a clicked cell goes through
  // the same chooseStartCell as the field.
  if (options_.preview) {
    preview_ = new SheetPreview;
    preview_->setBox(options_.previewBox);
    preview_->setInteractive(options_.startCell);
    connect(preview_, &SheetPreview::startCellChosen, this, &SheetLayoutEditor::chooseStartCell);
    form.wide(preview_);
  }
  outer->addWidget(sheetPart_);
  // retranslate sets every text and ends in refresh, so the editor shows the store's sheet as soon
  // as it is built.
  retranslate();
}

void SheetLayoutEditor::retranslate() {
  const SheetEditorTexts& t = *options_.texts;
  mode_->setItemText(0, messages_(t.single));
  mode_->setItemText(1, messages_(t.sheet));
  for (const auto& [caption, key] : captions_) {
    // t.*key picks the caption's message key out of the active text set through the stored
    // pointer-to-member.
    caption->setText(messages_(t.*key));
    // A caption longer than its column (English) widens it rather than being cut off.
    const int wanted = caption->fontMetrics().horizontalAdvance(caption->text()) + 2;
    // Only non-wrapping captions are widened. For example, text 120 px wide in a column with a 100
    // px maximum gives wanted 122, and the caption is fixed at 122 px.
    if (!caption->wordWrap() && wanted > caption->maximumWidth()) caption->setFixedWidth(wanted);
  }
  singleHint_->setText(messages_(t.singleHint));
  pagePrinterHint_->setText(messages_(t.pagePrinterHint));
  gapHint_->setText(messages_(t.gapHint));
  if (startHint_) startHint_->setText(messages_(t.startHint));
  noPaperChoice_->setText(messages_(t.noPaperChoice));
  if (preview_) preview_->setTexts(messages_(t.skipped), messages_(t.startCell));
  // Calls refresh so the paper and per-page texts, which are built from messages, are rebuilt in
  // the new language.
  refresh();
}

void SheetLayoutEditor::setLeadingWidget(QWidget* widget) {
  // The old widget is deleted later by the event loop. Passing null just removes it.
  if (leading_) leading_->deleteLater();
  leading_ = widget;
  if (!widget) return;
  widget->setParent(sheetPart_);
  // Relies on PanelForm having given sheetPart_ a QVBoxLayout. Index 0 puts the widget ahead of
  // the grid rows.
  static_cast<QVBoxLayout*>(sheetPart_->layout())->insertWidget(0, widget);
}

void SheetLayoutEditor::setPagePrinter(bool pagePrinter) {
  // Kept so that refresh can reapply the hint's visibility each time.
  pagePrinter_ = pagePrinter;
  pagePrinterHint_->setVisible(pagePrinter);
}

void SheetLayoutEditor::setJobLabels(int labels) {
  // A negative count is treated as 0.
  labels_ = std::max(0, labels);
  showStartCell();
}

int SheetLayoutEditor::perPage() const {
  // Computed from the store on every call, with no caching, so it follows every edit of the label
  // or the sheet.
  return document::computeLayout(store_.current().label, store_.current().sheet).perPage;
}

int SheetLayoutEditor::startCell() const {
  // The stored value stays unclamped; only the read clamps it. For example, a stored 30 on a
  // 24-cell page reads as 24. A page of 0 cells still gives an upper bound of 1.
  return std::clamp(startCell_, 1, std::max(1, perPage()));
}

void SheetLayoutEditor::setStartCell(int startCell) {
  // Only the lower bound is applied here, so a start cell beyond the current grid is kept until
  // the grid grows back.
  startCell_ = std::max(1, startCell);
  showStartCell();
}

void SheetLayoutEditor::chooseStartCell(int startCell) {
  // Unlike setStartCell, a user's pick is stored already clamped. For example, with 24 per page
  // and 5 stored, a click on cell 5 stores 5 again and emits nothing.
  const int clamped = std::clamp(startCell, 1, std::max(1, perPage()));
  const bool changed = clamped != startCell_;
  startCell_ = clamped;
  showStartCell();
  if (changed) emit startCellChanged(startCell_);
}

// The stored start cell may lie beyond a grid made smaller since; it shows clamped and comes
// back when the grid grows again.
void SheetLayoutEditor::showStartCell() {
  const int shown = startCell();
  if (startField_) startField_->showValue(shown);
  if (preview_) preview_->setJob(labels_, shown);
}

// Linear search over the grid fields; an unknown key gives null.
NumberField* SheetLayoutEditor::field(const QString& key) const {
  for (const auto& [name, field] : fields_)
    if (name == key) return field;
  return nullptr;
}

void SheetLayoutEditor::commitNumber(const char* key, double value) {
  // Compares against the sheet as normaliseSheet gives it, which is the value refresh shows, so
  // committing the value a field already shows writes nothing.
  if (sheetValue(document::normaliseSheet(store_.current().sheet), key) == value) return;
  store_.setSheet(document::Json{{key, document::numberJson(value)}});
}

void SheetLayoutEditor::refresh() {
  const document::LabelTemplate& tpl = store_.current();
  // A normalised copy drives the mode switch and the field values.
  const document::SheetLayout sheet = document::normaliseSheet(tpl.sheet);
  const bool sheetMode = sheet.mode == u"sheet";
  // setCurrentIndex does not emit activated, so this causes no store write.
  mode_->setCurrentIndex(sheetMode ? 1 : 0);
  singlePart_->setVisible(!sheetMode);
  pagePrinterHint_->setVisible(pagePrinter_);
  sheetPart_->setVisible(sheetMode);
  for (const auto& [key, field] : fields_) field->showValue(sheetValue(sheet, key.toStdString()));

  const document::SheetGeometry g = document::computeLayout(tpl.label, sheet);
  // The start field's upper bound follows the cells per page, with at least 1 so the range stays
  // valid for an empty grid.
  if (startField_) startField_->setRange(1, std::max(1, g.perPage));
  if (preview_) preview_->setSheetGeometry(g);
  // Must come after setSheetGeometry, because the preview clamps the start cell it is given
  // against the geometry it already holds.
  showStartCell();
  showTexts();
}

void SheetLayoutEditor::showTexts() {
  const SheetEditorTexts& t = *options_.texts;
  const document::LabelTemplate& tpl = store_.current();
  const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);
  const QString cols = QString::number(g.cols);
  const QString rows = QString::number(g.rows);
  // Placeholders: w and h are the sheet size, lw and lh the cell size, each passed through
  // sheetSizeText, and c and r are the grid counts.
  QString paper = messages_(t.paper, {{QStringLiteral("w"), sheetSizeText(g.sheet.sheetWidthMm)},
                                      {QStringLiteral("h"), sheetSizeText(g.sheet.sheetHeightMm)},
                                      {QStringLiteral("lw"), sheetSizeText(g.cellW)},
                                      {QStringLiteral("lh"), sheetSizeText(g.cellH)},
                                      {QStringLiteral("c"), cols},
                                      {QStringLiteral("r"), rows}});
  // Only when the sheet size matches a known paper is its translated name appended; otherwise the
  // text stays as built.
  if (const auto* match = document::matchingPaper(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm))
    paper += messages_(t.paperMatch, {{QStringLiteral("name"), messages_(match->nameKey)}});
  paperText_->setText(paper);
  perPageText_->setText(messages_(t.perPage, {{QStringLiteral("n"), QString::number(g.perPage)},
                                              {QStringLiteral("c"), cols},
                                              {QStringLiteral("r"), rows}}));
}

}  // namespace kestrel::ui
