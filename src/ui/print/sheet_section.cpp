// The layout section of the print dialog.
#include "ui/print/sheet_section.h"

#include "document/sheet_layout.h"
#include "document/template_codec.h"
#include "print/printer_info.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kestrel::ui {
namespace {

// Wrapped grey text; the "hint" dynamic property is set on every hint so it can be matched by
// property.
QLabel* hintLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setProperty("hint", true);
  label->setStyleSheet(QStringLiteral("color: #6b7280;"));
  return label;
}

// Spin boxes commit when the value is entered (Enter, focus loss, arrow steps), not per key.
template <typename Box>
Box* numberBox(QWidget* parent) {
  auto* box = new Box(parent);
  // With keyboard tracking off, valueChanged fires only when a value is entered, so typing "12"
  // does not also commit "1".
  box->setKeyboardTracking(false);
  box->setFixedWidth(96);
  return box;
}

// Maps the id from document::paperId to a message key. Unknown ids give an empty key, which means
// no preset-match suffix.
QString paperPresetKey(const QString& id) {
  if (id == u"a4") return QStringLiteral("printPaperA4");
  if (id == u"a4l") return QStringLiteral("printPaperA4l");
  if (id == u"a5") return QStringLiteral("printPaperA5");
  if (id == u"a5l") return QStringLiteral("printPaperA5l");
  if (id == u"letter") return QStringLiteral("printPaperLetter");
  return {};
}

}  // namespace

// The order of numbers_ matters: the first two entries are gaps with a 100 mm cap, the rest are
// margins with 200 mm. refresh's values array must follow the same order.
SheetSection::SheetSection(document::DocumentStore& store, const text::Messages& messages,
                           QWidget* parent)
    : QGroupBox(parent),
      store_(store),
      messages_(messages),
      numbers_{{{"gapXMm", u"printSheetGapX"},
                {"gapYMm", u"printSheetGapY"},
                {"marginLeftMm", u"printSheetMarginLeft"},
                {"marginRightMm", u"printSheetMarginRight"},
                {"marginTopMm", u"printSheetMarginTop"},
                {"marginBottomMm", u"printSheetMarginBottom"}}} {
  setObjectName(QStringLiteral("sheetSection"));
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(6);

  auto* modeRow = new QHBoxLayout;
  modeLabel_ = new QLabel(this);
  mode_ = new QComboBox(this);
  mode_->setObjectName(QStringLiteral("sheetMode"));
  // The item data holds the stored mode values; the visible texts are set in retranslate.
  mode_->addItem(QString(), QStringLiteral("single"));
  mode_->addItem(QString(), QStringLiteral("sheet"));
  modeRow->addWidget(modeLabel_);
  modeRow->addWidget(mode_, 1);
  layout->addLayout(modeRow);

  singleHint_ = hintLabel(this);
  pagePrinterHint_ = hintLabel(this);
  pagePrinterHint_->setObjectName(QStringLiteral("pagePrinterHint"));
  layout->addWidget(singleHint_);
  layout->addWidget(pagePrinterHint_);

  sheetFields_ = new QWidget(this);
  buildFields(sheetFields_);
  layout->addWidget(sheetFields_);

  // activated fires only on user choice, not on refresh's setCurrentIndex. Choosing the mode
  // already in the normalised sheet writes no edit.
  connect(mode_, &QComboBox::activated, this, [this](int index) {
    const QString mode = mode_->itemData(index).toString();
    if (mode != document::normaliseSheet(store_.current().sheet).mode)
      store_.setSheet(document::Json{{"mode", mode.toStdString()}});
  });
  // retranslate calls refresh itself, so the widgets already show the template's sheet before the
  // explicit refresh runs.
  retranslate();
  refresh();
}

void SheetSection::buildFields(QWidget* host) {
  auto* layout = new QVBoxLayout(host);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);

  colsLabel_ = new QLabel(host);
  cols_ = numberBox<QSpinBox>(host);
  cols_->setObjectName(QStringLiteral("sheetCols"));
  cols_->setRange(1, 24);
  rowsLabel_ = new QLabel(host);
  rows_ = numberBox<QSpinBox>(host);
  rows_->setObjectName(QStringLiteral("sheetRows"));
  rows_->setRange(1, 40);
  grid->addWidget(colsLabel_, 0, 0);
  grid->addWidget(cols_, 0, 1);
  grid->addWidget(rowsLabel_, 0, 3);
  grid->addWidget(rows_, 0, 4, Qt::AlignLeft);
  // refresh sets these values under QSignalBlocker, so only user edits reach commit.
  connect(cols_, &QSpinBox::valueChanged, this, [this](int v) { commit("cols", v); });
  connect(rows_, &QSpinBox::valueChanged, this, [this](int v) { commit("rows", v); });

  for (int i = 0; i < int(numbers_.size()); ++i) {
    NumberField& field = numbers_[i];
    field.label = new QLabel(host);
    field.box = numberBox<QDoubleSpinBox>(host);
    field.box->setObjectName(QStringLiteral("sheet_") + QLatin1StringView(field.key));
    field.box->setDecimals(1);
    field.box->setSingleStep(0.5);
    // The first two fields, i < 2, are the gaps.
    field.box->setRange(0, i < 2 ? 100 : 200);  // gaps up to 100 mm, margins up to 200 mm
    field.box->setSuffix(QStringLiteral(" mm"));
    // Two fields go on each grid row: gaps on row 1, left/right margins on row 2, top/bottom
    // margins on row 3. They sit in columns 0 and 3, with column 2 as a 16 px spacer.
    const int row = 1 + i / 2;
    const int column = (i % 2) * 3;
    grid->addWidget(field.label, row, column);
    grid->addWidget(field.box, row, column + 1, Qt::AlignLeft);
    // The key points at a string literal with static storage, so the lambda can capture the
    // pointer itself.
    const char* key = field.key;
    connect(field.box, &QDoubleSpinBox::valueChanged, this,
            [this, key](double v) { commit(key, v); });
  }
  grid->setColumnMinimumWidth(2, 16);
  grid->setColumnStretch(4, 1);
  layout->addLayout(grid);

  gapHint_ = hintLabel(host);
  layout->addWidget(gapHint_);

  auto* startRow = new QHBoxLayout;
  startLabel_ = new QLabel(host);
  start_ = numberBox<QSpinBox>(host);
  start_->setObjectName(QStringLiteral("startSlot"));
  // The range stays 1–1 until refresh widens it to the layout's perPage.
  start_->setRange(1, 1);
  startRow->addWidget(startLabel_);
  startRow->addWidget(start_);
  startRow->addStretch(1);
  layout->addLayout(startRow);
  // User changes are only forwarded as a signal; the section stores no start cell.
  connect(start_, &QSpinBox::valueChanged, this, &SheetSection::startSlotChanged);
  startHint_ = hintLabel(host);
  layout->addWidget(startHint_);

  paper_ = new QLabel(host);
  paper_->setObjectName(QStringLiteral("sheetPaper"));
  paper_->setWordWrap(true);
  noPaperChoice_ = hintLabel(host);
  perPage_ = new QLabel(host);
  perPage_->setObjectName(QStringLiteral("sheetPerPage"));
  layout->addWidget(paper_);
  layout->addWidget(noPaperChoice_);
  layout->addWidget(perPage_);
}

void SheetSection::commit(const char* key, double value) {
  // Compares against the normalised sheet, so a committed value equal to the effective one (within
  // 1e-9) adds no edit. For example, the gap shows 2.0 and 2.0 is committed: nothing is written. A
  // missing or non-numeric key always writes the one-key patch.
  const document::Json current =
      document::sheetToJson(document::normaliseSheet(store_.current().sheet));
  const auto it = current.find(key);
  if (it != current.end() && it->is_number() && std::abs(it->get<double>() - value) < 1e-9) return;
  store_.setSheet(document::Json{{key, value}});
}

void SheetSection::retranslate() {
  const text::Messages& m = messages_;
  setTitle(m(u"printSheetTitle"));
  modeLabel_->setText(m(u"printSheetMode"));
  mode_->setItemText(0, m(u"printSheetSingle"));
  mode_->setItemText(1, m(u"printSheetSheet"));
  singleHint_->setText(m(u"printSheetSingleHint"));
  pagePrinterHint_->setText(m(u"printSheetPagePrinterHint"));
  colsLabel_->setText(m(u"printSheetCols"));
  rowsLabel_->setText(m(u"printSheetRows"));
  for (NumberField& field : numbers_) field.label->setText(m(field.textKey));
  gapHint_->setText(m(u"printSheetGapHint"));
  startLabel_->setText(m(u"printSheetStartCell"));
  startHint_->setText(m(u"printSheetStartHint"));
  noPaperChoice_->setText(m(u"printSheetNoPaperChoice"));
  refresh();
}

void SheetSection::setPagePrinter(bool pagePrinter) {
  pagePrinter_ = pagePrinter;
  refresh();
}

void SheetSection::setStartSlot(int slot) {
  // Blocking keeps a value set by the dialog from coming back as startSlotChanged.
  const QSignalBlocker blocker(start_);
  start_->setValue(slot);
}

void SheetSection::refresh() {
  const document::LabelTemplate& tpl = store_.current();
  // The grid and paper come from computeLayout on the label and sheet, not from the raw sheet
  // JSON.
  const document::SheetGeometry g = document::computeLayout(tpl.label, tpl.sheet);
  const bool sheet = g.sheet.mode == u"sheet";
  {
    const QSignalBlocker blocker(mode_);
    mode_->setCurrentIndex(sheet ? 1 : 0);
  }
  singleHint_->setVisible(!sheet);
  // The page-printer hint needs both single mode and a page printer.
  pagePrinterHint_->setVisible(!sheet && pagePrinter_);
  sheetFields_->setVisible(sheet);

  // These blockers last until the end of refresh, covering both spin boxes.
  const QSignalBlocker colsBlocker(cols_);
  const QSignalBlocker rowsBlocker(rows_);
  cols_->setValue(g.cols);
  rows_->setValue(g.rows);
  // The order matches numbers_: gaps first, then left, right, top and bottom margins.
  const double values[] = {g.sheet.gapXMm,        g.sheet.gapYMm,      g.sheet.marginLeftMm,
                           g.sheet.marginRightMm, g.sheet.marginTopMm, g.sheet.marginBottomMm};
  for (int i = 0; i < int(numbers_.size()); ++i) {
    const QSignalBlocker blocker(numbers_[i].box);
    numbers_[i].box->setValue(values[i]);
  }
  {
    const QSignalBlocker blocker(start_);
    // QSpinBox clamps its value when the range shrinks. Because signals are blocked, such a clamp
    // does not emit startSlotChanged.
    start_->setRange(1, std::max(1, g.perPage));
  }

  const text::Messages& m = messages_;
  QString paper =
      m(u"printSheetPaper", {{QStringLiteral("w"), print::formatMm(g.sheet.sheetWidthMm)},
                             {QStringLiteral("h"), print::formatMm(g.sheet.sheetHeightMm)},
                             {QStringLiteral("lw"), print::formatMm(tpl.label.widthMm)},
                             {QStringLiteral("lh"), print::formatMm(tpl.label.heightMm)},
                             {QStringLiteral("c"), QString::number(g.cols)},
                             {QStringLiteral("r"), QString::number(g.rows)}});
  // The preset name is appended only when the sheet size matches one of the five listed ids.
  const QString preset =
      paperPresetKey(document::paperId(g.sheet.sheetWidthMm, g.sheet.sheetHeightMm));
  if (!preset.isEmpty()) paper += m(u"printSheetPaperMatch", {{QStringLiteral("name"), m(preset)}});
  paper_->setText(paper);
  // Shows the per-page count together with the columns and rows it came from.
  perPage_->setText(m(u"printSheetPerPage", {{QStringLiteral("n"), QString::number(g.perPage)},
                                             {QStringLiteral("c"), QString::number(g.cols)},
                                             {QStringLiteral("r"), QString::number(g.rows)}}));
}

}  // namespace kestrel::ui
