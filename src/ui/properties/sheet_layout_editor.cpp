// Sheet layout editor.
#include "ui/properties/sheet_layout_editor.h"

#include "document/json_number.h"
#include "document/sheet_layout.h"
#include "document/sheet_presets.h"
#include "document/template_codec.h"
#include "ui/properties/number_field.h"
#include "ui/properties/panel_form.h"
#include "ui/properties/sheet_preview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace kestrel::ui {

namespace {

// Unit suffix shown after every grid field that is not a whole-number field.
const QString kMm = QStringLiteral("mm");

// One numeric sheet setting. `key` is both its name in the JSON from sheetToJson and the key of
// the setSheet patch, `label` is a message key, `min`/`max`/`step` configure the NumberField, and
// `whole` makes it integer-only and drops the mm unit.
struct GridField {
  const char* key;
  const char16_t* label;
  double min, max, step;
  bool whole;
};

// In the order they are shown, in pairs.
const GridField kGridFields[] = {
    {"cols", u"sheetCols", 1, 24, 1, true},
    {"rows", u"sheetRows", 1, 40, 1, true},
    {"gapXMm", u"sheetGapX", 0, 100, 0.5, false},
    {"gapYMm", u"sheetGapY", 0, 100, 0.5, false},
    {"marginLeftMm", u"sheetMarginLeft", 0, 200, 0.5, false},
    {"marginRightMm", u"sheetMarginRight", 0, 200, 0.5, false},
    {"marginTopMm", u"sheetMarginTop", 0, 200, 0.5, false},
    {"marginBottomMm", u"sheetMarginBottom", 0, 200, 0.5, false},
};

// Serialises the whole layout to JSON and looks the key up, so the fields need no per-key
// accessors. A missing or non-numeric entry reads as 0. refresh calls this once per grid field,
// and commitNumber once per commit.
double sheetValue(const document::SheetLayout& s, const std::string& key) {
  const document::Json json = document::sheetToJson(s);
  const auto it = json.find(key);
  return it != json.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

// Rounds to the nearest 0.1 mm and passes an exact integer when the rounded value is whole. For
// example, 209.96 becomes 210.0, which is passed as 210; 12.54 becomes 12.5 and keeps its decimal.
QString sheetSizeText(double mm) {
  const double rounded = std::round(mm * 10) / 10;
  return NumberField::format(rounded == std::round(rounded) ? std::round(rounded) : rounded);
}

// Builds the mode picker, the single-mode notes and the sheet-mode grid, then ends with refresh so
// every widget starts from the store's current sheet.
SheetLayoutEditor::SheetLayoutEditor(document::DocumentStore& store, const text::Messages& messages,
                                     Options options, QWidget* parent)
    : QWidget(parent), store_(store), messages_(messages), options_(options) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(6);

  auto* top = new QWidget(this);
  PanelForm topForm(top, true);
  mode_ = new QComboBox;
  mode_->addItem(messages_(u"sheetModeSingle"), QStringLiteral("single"));
  mode_->addItem(messages_(u"sheetModeSheet"), QStringLiteral("sheet"));
  topForm.row(messages_(u"sheetLayout"), mode_);
  outer->addWidget(top);
  // activated fires only on a user choice, not on setCurrentIndex in refresh. Choosing the mode
  // already stored sends nothing, and otherwise the patch carries only the "mode" key.
  connect(mode_, &QComboBox::activated, this, [this](int index) {
    const QString mode = mode_->itemData(index).toString();
    if (mode == store_.current().sheet.mode) return;
    store_.setSheet(document::Json{{"mode", document::toStd(mode)}});
  });

  // Shown only in single mode. pagePrinterHint_ is kept so setPagePrinter and refresh can toggle
  // it.
  singlePart_ = new QWidget(this);
  {
    PanelForm form(singlePart_, true);
    form.note(messages_(u"sheetSingleHint"));
    pagePrinterHint_ = form.note(messages_(u"sheetPagePrinterHint"));
  }
  outer->addWidget(singlePart_);

  sheetPart_ = new QWidget(this);
  PanelForm form(sheetPart_, true);
  // Steps two entries at a time, one form row per pair; with the eight entries this gives four
  // rows: columns/rows, the two gaps, left/right margins and top/bottom margins. The `i + 1 <`
  // test skips a trailing unpaired entry.
  for (std::size_t i = 0; i + 1 < std::size(kGridFields); i += 2) {
    NumberField* pair[2];
    for (int k = 0; k < 2; ++k) {
      const GridField& f = kGridFields[i + k];
      auto* field = new NumberField;
      field->setRange(f.min, f.max);
      field->setStep(f.step);
      field->setWholeNumbers(f.whole);
      // The key points at a string literal in kGridFields, so the lambda can keep the raw pointer
      // for the widget's whole lifetime.
      const char* key = f.key;
      connect(field, &NumberField::committed, this,
              [this, key](double value) { commitNumber(key, value); });
      // Field and key are kept together so refresh can show each value and field() can find a
      // field by key.
      fields_.append({QString::fromLatin1(f.key), field});
      pair[k] = field;
    }
    const GridField& a = kGridFields[i];
    const GridField& b = kGridFields[i + 1];
    form.pair(messages_(QStringView(a.label)), pair[0], a.whole ? QString() : kMm,
              messages_(QStringView(b.label)), pair[1], b.whole ? QString() : kMm);
  }
  form.note(messages_(u"sheetGapHint"));
  // The start-cell field exists only with this option; its range is set in refresh from the cells
  // per page.
  if (options_.startCell) {
    startField_ = new NumberField;
    startField_->setWholeNumbers(true);
    startField_->setStep(1);
    // The value is truncated to an int here; setStartCell does the clamping.
    connect(startField_, &NumberField::committed, this,
            [this](double value) { setStartCell(static_cast<int>(value)); });
    form.row(messages_(u"sheetStartCell"), startField_);
    form.note(messages_(u"sheetStartCellHint"));
  }
  // Filled by showTexts on every refresh.
  paperText_ = form.note(QString(), NoteStyle::Plain);
  form.note(messages_(u"sheetNoPaperChoice"));
  perPageText_ = form.note(QString(), NoteStyle::Plain);
  preview_ = new SheetPreview;
  preview_->setBox(options_.previewBox);
  // Clicks on cells are accepted only when the start-cell option is on.
  preview_->setInteractive(options_.startCell);
  preview_->setTexts(messages_(u"sheetSkipped"), messages_(u"sheetStartCell"));
  // Preview clicks take the same clamping path as the field.
  connect(preview_, &SheetPreview::startCellChosen, this, &SheetLayoutEditor::setStartCell);
  form.wide(preview_);
  outer->addWidget(sheetPart_);
  refresh();
}

// Removes any previous leading widget and inserts the new one at the top of the sheet part. A null
// widget only removes the old one. The static_cast requires sheetPart_'s layout to be a
// QVBoxLayout.
void SheetLayoutEditor::setLeadingWidget(QWidget* widget) {
  if (leading_) leading_->deleteLater();
  leading_ = widget;
  if (!widget) return;
  widget->setParent(sheetPart_);
  static_cast<QVBoxLayout*>(sheetPart_->layout())->insertWidget(0, widget);
}

// The flag is stored so that refresh reapplies the hint's visibility.
void SheetLayoutEditor::setPagePrinter(bool pagePrinter) {
  pagePrinter_ = pagePrinter;
  pagePrinterHint_->setVisible(pagePrinter);
}

void SheetLayoutEditor::setJobLabels(int labels) {
  // Negative counts become 0, which the preview shows as plain cells.
  labels_ = std::max(0, labels);
  preview_->setJob(labels_, startCell_);
}

// Clamps into 1..perPage using the current geometry. With a 3×8 grid (24 per page), 30 becomes 24
// and 0 becomes 1. The field is re-shown even when nothing changes, so an out-of-range entry is
// corrected on screen. The signal fires only when the stored start cell actually changes.
void SheetLayoutEditor::setStartCell(int startCell) {
  const document::SheetGeometry g =
      document::computeLayout(store_.current().label, store_.current().sheet);
  const int clamped = std::clamp(startCell, 1, g.perPage);
  if (startField_) startField_->showValue(clamped);
  if (clamped == startCell_) return;
  startCell_ = clamped;
  preview_->setJob(labels_, startCell_);
  emit startCellChanged(startCell_);
}

// Linear search over the grid fields; returns nullptr for a key that is not one of them.
NumberField* SheetLayoutEditor::field(const QString& key) const {
  for (const auto& [name, field] : fields_)
    if (name == key) return field;
  return nullptr;
}

// Compares against the normalised sheet, so committing the value already in effect causes no store
// change. The patch holds only this one key.
void SheetLayoutEditor::commitNumber(const char* key, double value) {
  if (sheetValue(document::normaliseSheet(store_.current().sheet), key) == value) return;
  store_.setSheet(document::Json{{key, document::numberJson(value)}});
}

// Shows the normalised sheet, so the fields display effective values rather than raw stored ones.
// Any mode other than "sheet" selects the single entry (index 0).
void SheetLayoutEditor::refresh() {
  const document::LabelTemplate& tpl = store_.current();
  const document::SheetLayout sheet = document::normaliseSheet(tpl.sheet);
  const bool sheetMode = sheet.mode == u"sheet";
  mode_->setCurrentIndex(sheetMode ? 1 : 0);
  singlePart_->setVisible(!sheetMode);
  pagePrinterHint_->setVisible(pagePrinter_);
  sheetPart_->setVisible(sheetMode);
  for (const auto& [key, field] : fields_) field->showValue(sheetValue(sheet, key.toStdString()));

  const document::SheetGeometry g = document::computeLayout(tpl.label, sheet);
  // When the grid shrinks below the current start cell, the start cell moves to the last cell and
  // listeners are told. For example, start 20 on a grid shrunk to 2×5 becomes 10.
  if (startField_) {
    startField_->setRange(1, g.perPage);
    if (startCell_ > g.perPage) {
      startCell_ = g.perPage;
      emit startCellChanged(startCell_);
    }
    startField_->showValue(startCell_);
  }
  // The geometry must be set before the job so the preview places the labels on the new grid.
  preview_->setSheetGeometry(g);
  preview_->setJob(labels_, startCell_);
  showTexts();
}

void SheetLayoutEditor::showTexts() {
  const document::LabelTemplate& tpl = store_.current();
  // The layout is computed from the sheet as stored, unlike refresh, which normalises it first.
  const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);
  const QString cols = QString::number(g.cols);
  const QString rows = QString::number(g.rows);
  QString paper =
      messages_(u"sheetPaper", {{QStringLiteral("w"), sheetSizeText(g.sheet.sheetWidthMm)},
                                {QStringLiteral("h"), sheetSizeText(g.sheet.sheetHeightMm)},
                                {QStringLiteral("lw"), sheetSizeText(g.cellW)},
                                {QStringLiteral("lh"), sheetSizeText(g.cellH)},
                                {QStringLiteral("c"), cols},
                                {QStringLiteral("r"), rows}});
  // When the page size matches a known paper, that paper's name is appended to the size text.
  if (const auto* match = document::matchingPaper(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm))
    paper += messages_(u"sheetPaperMatch", {{QStringLiteral("name"), messages_(match->nameKey)}});
  paperText_->setText(paper);
  perPageText_->setText(
      messages_(u"sheetPerPage", {{QStringLiteral("n"), QString::number(g.perPage)},
                                  {QStringLiteral("c"), cols},
                                  {QStringLiteral("r"), rows}}));
}

}  // namespace kestrel::ui
