// The print dialog's widgets: building the form once, wiring its controls to the dialog state,
// and the texts that change with the language.
#include "ui/print/print_dialog.h"

#include "host/key_value_store.h"
#include "print/print_history.h"

#include "print/print_job_runner.h"
#include "ui/sheet/sheet_layout_editor.h"
#include "ui/sheet/sheet_preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrel::ui {
namespace {

// Grey explanatory text.
QLabel* hintLabel(QWidget* parent, const char* name = nullptr) {
  // Creates a word-wrapped grey label; the object name is set only when one is given, so callers
  // that pass nothing get an unnamed label.
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setStyleSheet(QStringLiteral("color: #6b7280;"));
  if (name) label->setObjectName(QLatin1StringView(name));
  return label;
}

// A form row: a fixed-width label, then the fields.
QWidget* formRow(QWidget* parent, QLabel* label, std::initializer_list<QWidget*> fields,
                 bool stretch = true) {
  // Builds one horizontal row with no margins: the label first (when given), then each field in
  // the order listed.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  if (label) {
    // Label and fields may be created without a parent or under another widget; setParent moves
    // each of them into this row.
    label->setParent(row);
    layout->addWidget(label);
  }
  for (QWidget* field : fields) {
    field->setParent(row);
    layout->addWidget(field);
  }
  // With stretch the fields keep their size hint and sit on the left; without it, callers can hand
  // the spare width to one field through a stretch factor.
  if (stretch) layout->addStretch(1);
  return row;
}

template <typename Box>
Box* numberBox(QWidget* parent, const char* name) {
  // Shared set-up for the spin boxes of the form: each one has an object name and is at least 96
  // pixels wide.
  auto* box = new Box(parent);
  box->setObjectName(QLatin1StringView(name));
  box->setKeyboardTracking(false);  // commit on Enter, focus loss and arrow steps
  box->setMinimumWidth(96);
  return box;
}

// Printers listed under a group heading are drawn indented in the drop-down's list only; the
// closed drop-down shows the bare name.

class GroupedItemDelegate : public QStyledItemDelegate {
 public:
  // groupedRole is the item data role that holds the flag; the dialog passes kGroupedRole.
  GroupedItemDelegate(int groupedRole, QObject* parent)
      : QStyledItemDelegate(parent), groupedRole_(groupedRole) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Works on a copy of the style option so that only this item's rectangle is narrowed; the
    // caller's option stays unchanged.
    QStyleOptionViewItem indented = option;
    // A flagged item starts 16 pixels further right; items without the flag, or with a false value
    // in that role, are painted at full width.
    if (index.data(groupedRole_).toBool()) indented.rect.adjust(16, 0, 0, 0);
    QStyledItemDelegate::paint(painter, indented, index);
  }

 private:
  // The role is read for every painted item, so changing which items are flagged needs no new
  // delegate.
  int groupedRole_;
};

// The rendering resolutions offered for driver printing without a known device resolution.
constexpr int kRenderDpis[] = {203, 300, 600};

}  // namespace

QLabel* PrintDialog::fieldLabel(QWidget* parent) {
  // Every label made here joins fieldLabels_, the column that alignFieldLabels sizes; plain
  // QLabels made elsewhere in the form stay out of that column.
  auto* label = new QLabel(parent);
  fieldLabels_.append(label);
  return label;
}

QWidget* PrintDialog::indented(QWidget* parent, QWidget* content) {
  // The row's label is a field label that never gets text, so it only reserves the column's width
  // and the content begins where the fields begin.
  QWidget* row = formRow(parent, fieldLabel(parent), {content}, false);
  // formRow was called without a trailing stretch, so this factor gives all the remaining width to
  // the content.
  static_cast<QHBoxLayout*>(row->layout())->setStretchFactor(content, 1);
  return row;
}

void PrintDialog::alignFieldLabels() {
  // One label column for the whole form, as wide as its longest label in this language.
  int width = 72;
  // Example: labels 60 and 130 pixels wide give 134, as each width gets 4 added; when every label
  // is shorter than 68 pixels the 72 floor applies.
  for (QLabel* label : fieldLabels_)
    width = std::max(width, label->fontMetrics().horizontalAdvance(label->text()) + 4);
  // The column never grows past 180 pixels, so a long translated label gets at most that much
  // room.
  width = std::min(width, 180);
  // A fixed width on every label lines up the fields of all rows, including empty spacer labels;
  // it has to be run again whenever the label texts change.
  for (QLabel* label : fieldLabels_) label->setFixedWidth(width);
}

void PrintDialog::buildForm() {
  // The minimum size leaves room for the scrolling form beside the fixed-width preview column.
  setMinimumSize(900, 640);
  resize(1000, 760);
  auto* root = new QVBoxLayout(this);
  root->setSpacing(10);

  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  // The form scrolls only vertically; the horizontal bar is switched off and the content is
  // resized to the scroll area's width.
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* form = new QWidget(scroll_);
  auto* formLayout = new QVBoxLayout(form);
  // The 8-pixel right margin keeps the fields clear of the vertical scroll bar.
  formLayout->setContentsMargins(0, 0, 8, 0);
  formLayout->setSpacing(8);
  // Sections are added top to bottom in this order; row selection comes before the sheet, media,
  // offset and advanced sections.
  formLayout->addWidget(buildPrinterRows(form));
  formLayout->addWidget(buildOutputRows(form));
  formLayout->addWidget(buildRowSelection(form));
  formLayout->addWidget(buildSheetSection(form));
  formLayout->addWidget(buildMediaRows(form));
  formLayout->addWidget(buildOffsetRows(form));
  formLayout->addWidget(buildAdvanced(form));
  formLayout->addStretch(1);
  scroll_->setWidget(form);
  // The form column takes all spare width (stretch 1); the preview column keeps the fixed width it
  // sets for itself.
  body->addWidget(scroll_, 1);
  body->addWidget(buildPreview(this));
  root->addLayout(body, 1);
  // The footer sits outside the scroll area, under both columns.
  root->addWidget(buildFooter(this));
  // Enter in a field commits the field; no button of this dialog is ever pressed by it.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  // The runner is created here, after all widgets exist; connectForm connects to jobs_'s signals,
  // so this method has to run before it.
  jobs_ =
      new print::PrintJobRunner(std::make_shared<print::CommandTablePrintHost>(commands_), this);
  // Every job leaves its record from the job itself, also one that outlives this dialog.
  if (services_.stores)
    jobs_->setHistory(std::make_shared<const print::PrintHistory>(
        print::PrintHistory::inFolder(services_.stores->folder())));
}

// The printer drop-down with its refresh button, and under them the summary line and one status
// row.
QWidget* PrintDialog::buildPrinterRows(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);

  printerLabel_ = fieldLabel(box);
  printerBox_ = new QComboBox(box);
  printerBox_->setObjectName(QStringLiteral("printerBox"));
  // The drop-down's width follows a minimum of 24 characters instead of its longest printer name.
  printerBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  printerBox_->setMinimumContentsLength(24);
  // The delegate is parented to the drop-down and indents the list entries that have kGroupedRole
  // set.
  printerBox_->setItemDelegate(new GroupedItemDelegate(kGroupedRole, printerBox_));
  refreshButton_ = new QPushButton(box);
  refreshButton_->setObjectName(QStringLiteral("refreshButton"));
  refreshButton_->setFlat(true);
  refreshButton_->setCursor(Qt::PointingHandCursor);
  // The flat refresh button is styled as a link: blue text and a pointing-hand cursor.
  refreshButton_->setStyleSheet(QStringLiteral("color: #1f6feb; padding: 2px 6px;"));
  auto* choice = formRow(box, printerLabel_, {printerBox_, refreshButton_}, false);
  static_cast<QHBoxLayout*>(choice->layout())->setStretchFactor(printerBox_, 1);
  layout->addWidget(choice);

  // The information lines sit under the drop-down, indented to the fields' column.
  auto* info = new QWidget(box);
  auto* infoLayout = new QVBoxLayout(info);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infoLayout->setSpacing(2);
  printerSummary_ = hintLabel(info, "printerSummary");
  infoLayout->addWidget(printerSummary_);
  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  // The status row holds the printer status, the probing note, the device line and the chip, in
  // that order, left-aligned by the trailing stretch.
  printerStatus_ = new QLabel(info);
  printerStatus_->setObjectName(QStringLiteral("printerStatus"));
  probingLabel_ = hintLabel(info, "probingLabel");
  // The probing note and the device line share one row, so neither of them wraps.
  probingLabel_->setWordWrap(false);
  deviceLine_ = hintLabel(info, "deviceLine");
  deviceLine_->setWordWrap(false);
  printerChip_ = new QLabel(info);
  printerChip_->setObjectName(QStringLiteral("printerChip"));
  printerChip_->setStyleSheet(
      QStringLiteral("background: #eef2ff; color: #3730a3; border-radius: 8px; padding: 1px 8px;"));
  for (QWidget* w : {static_cast<QWidget*>(printerStatus_), static_cast<QWidget*>(probingLabel_),
                     static_cast<QWidget*>(deviceLine_), static_cast<QWidget*>(printerChip_)})
    statusRow->addWidget(w);
  statusRow->addStretch(1);
  infoLayout->addLayout(statusRow);
  layout->addWidget(indented(box, info));
  return box;
}

QWidget* PrintDialog::buildOutputRows(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(6);

  modeLabel_ = fieldLabel(box);
  // Each mode item stores its mode string as item data; the text starts empty, and connectForm
  // passes the data string of the chosen item to chooseMode.
  modeBox_ = new QComboBox(box);
  modeBox_->setObjectName(QStringLiteral("modeBox"));
  for (const char* mode : {"driver", "zpl", "tspl"})
    modeBox_->addItem(QString(), QString::fromLatin1(mode));
  modeBox_->setMinimumWidth(220);
  layout->addWidget(formRow(box, modeLabel_, {modeBox_}));
  // Amber wrapping text in its own indented row, held in lockHintRow_ so the whole row can be
  // shown or hidden.
  lockHint_ = new QLabel(box);
  lockHint_->setObjectName(QStringLiteral("lockHint"));
  lockHint_->setWordWrap(true);
  lockHint_->setStyleSheet(QStringLiteral("color: #b45309;"));
  lockHintRow_ = indented(box, lockHint_);
  layout->addWidget(lockHintRow_);

  copiesLabel_ = fieldLabel(box);
  copies_ = numberBox<QSpinBox>(box, "copies");
  // Copies run from 1 to 999; the spin box cannot go down to zero.
  copies_->setRange(1, 999);
  layout->addWidget(formRow(box, copiesLabel_, {copies_}));

  renderDpiLabel_ = fieldLabel(box);
  // Two pages for the render resolution: index 0 is a fixed-text label and index 1 is the
  // drop-down of kRenderDpis.
  renderDpiStack_ = new QStackedWidget(box);
  driverDpiFixed_ = new QLabel(renderDpiStack_);
  driverDpiFixed_->setObjectName(QStringLiteral("driverDpiFixed"));
  renderDpiBox_ = new QComboBox(renderDpiStack_);
  renderDpiBox_->setObjectName(QStringLiteral("renderDpiBox"));
  // The item data holds the dots per inch as an int (203, 300 or 600); connectForm writes it into
  // settings_.dpi.
  for (int dpi : kRenderDpis) renderDpiBox_->addItem(QString(), dpi);
  renderDpiStack_->addWidget(driverDpiFixed_);
  renderDpiStack_->addWidget(renderDpiBox_);
  // Fixed vertical policy keeps the row at the stack's hint height.
  renderDpiStack_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  renderDpiRow_ = formRow(box, renderDpiLabel_, {renderDpiStack_});
  layout->addWidget(renderDpiRow_);

  printerDpiLabel_ = fieldLabel(box);
  // This drop-down is created empty here; its entries and their int data are added outside this
  // method.
  printerDpiBox_ = new QComboBox(box);
  printerDpiBox_->setObjectName(QStringLiteral("printerDpiBox"));
  printerDpiBox_->setMinimumWidth(180);
  printerDpiRow_ = formRow(box, printerDpiLabel_, {printerDpiBox_});
  layout->addWidget(printerDpiRow_);
  return box;
}

QWidget* PrintDialog::buildRowSelection(QWidget* parent) {
  // inner holds the all-rows checkbox above the range row; the whole block is wrapped into an
  // indented row, and that wrapper, not inner, is returned.
  auto* inner = new QWidget(parent);
  auto* layout = new QVBoxLayout(inner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  rowSelection_ = indented(parent, inner);
  rowSelection_->setObjectName(QStringLiteral("rowSelection"));
  allRowsBox_ = new QCheckBox(inner);
  allRowsBox_->setObjectName(QStringLiteral("allRows"));
  layout->addWidget(allRowsBox_);
  // The range labels are created without a parent; formRow moves them into the range row.
  fromLabel_ = new QLabel;
  rangeFrom_ = numberBox<QSpinBox>(inner, "rangeFrom");
  toLabel_ = new QLabel;
  rangeTo_ = numberBox<QSpinBox>(inner, "rangeTo");
  toSuffix_ = new QLabel;
  // No label is passed, so the range row starts at the left edge of inner, which is already in the
  // fields' column.
  rangeRow_ = formRow(inner, nullptr, {fromLabel_, rangeFrom_, toLabel_, rangeTo_, toSuffix_});
  layout->addWidget(rangeRow_);
  return rowSelection_;
}

// The framed layout section: the sheet layout editor with the dialog's texts, the start cell
// (a print setting, reported to the dialog, not stored in the template) and the page-printer
// hint. The page itself shows in the preview column.
QWidget* PrintDialog::buildSheetSection(QWidget* parent) {
  sheetBox_ = new QGroupBox(parent);
  sheetBox_->setObjectName(QStringLiteral("sheetSection"));
  auto* layout = new QVBoxLayout(sheetBox_);
  SheetLayoutEditor::Options options;
  // The editor is told to use the print dialog's text set and to show a start-cell control, but
  // not its own preview.
  options.texts = &SheetEditorTexts::printDialog();
  options.preview = false;
  options.startCell = true;
  // The editor reads the same document store and messages as the dialog; its startCellChanged
  // signal feeds settings_.startSlot in connectForm.
  sheetEditor_ = new SheetLayoutEditor(store_, messages_, options, sheetBox_);
  layout->addWidget(sheetEditor_);
  return sheetBox_;
}

QWidget* PrintDialog::buildMediaRows(QWidget* parent) {
  // mediaRows_ is kept as a member so the darkness, speed, gap and media lines can be handled as
  // one block.
  mediaRows_ = new QWidget(parent);
  mediaRows_->setObjectName(QStringLiteral("mediaRows"));
  auto* layout = new QVBoxLayout(mediaRows_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  darknessLabel_ = fieldLabel(mediaRows_);
  darkness_ = numberBox<QSpinBox>(mediaRows_, "darkness");
  // Darkness runs from 0 to 15 and speed from 0 to 14, shown with an ips suffix; both are whole
  // numbers.
  darkness_->setRange(0, 15);
  // The speed label sits inside the darkness row and is not part of the label column.
  speedLabel_ = new QLabel;
  speed_ = numberBox<QSpinBox>(mediaRows_, "speed");
  speed_->setRange(0, 14);
  speed_->setSuffix(QStringLiteral(" ips"));
  layout->addWidget(formRow(mediaRows_, darknessLabel_, {darkness_, speedLabel_, speed_}));
  gapLabel_ = fieldLabel(mediaRows_);
  gap_ = numberBox<QDoubleSpinBox>(mediaRows_, "gap");
  // Gap runs from 0 to 20 mm in steps of 0.5 with one decimal; gapRow_ is kept so this row can be
  // handled apart from the darkness row.
  gap_->setRange(0, 20);
  gap_->setSingleStep(0.5);
  gap_->setDecimals(1);
  gap_->setSuffix(QStringLiteral(" mm"));
  gapRow_ = formRow(mediaRows_, gapLabel_, {gap_});
  layout->addWidget(gapRow_);
  mediaLine_ = hintLabel(mediaRows_, "mediaLine");
  layout->addWidget(indented(mediaRows_, mediaLine_));
  return mediaRows_;
}

QWidget* PrintDialog::buildOffsetRows(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  // Both offsets range over plus or minus 50 mm in 0.1 mm steps, one decimal shown; the lambda
  // only saves repeating that set-up for X and Y.
  auto offsetBox = [&](const char* name) {
    auto* spin = numberBox<QDoubleSpinBox>(box, name);
    spin->setRange(-50, 50);
    spin->setSingleStep(0.1);
    spin->setDecimals(1);
    spin->setSuffix(QStringLiteral(" mm"));
    return spin;
  };
  offsetXLabel_ = fieldLabel(box);
  offsetX_ = offsetBox("offsetX");
  // The Y label shares the X row, between the two spin boxes, and does not get the column width.
  offsetYLabel_ = new QLabel;
  offsetY_ = offsetBox("offsetY");
  layout->addWidget(formRow(box, offsetXLabel_, {offsetX_, offsetYLabel_, offsetY_}));
  calibrationButton_ = new QPushButton;
  calibrationButton_->setObjectName(QStringLiteral("calibrationButton"));
  mediaSenseButton_ = new QPushButton;
  mediaSenseButton_->setObjectName(QStringLiteral("mediaSenseButton"));
  // An empty field label puts the calibration and media-sense buttons under the offset fields
  // instead of at the left edge.
  layout->addWidget(formRow(box, fieldLabel(box), {calibrationButton_, mediaSenseButton_}));
  offsetHint_ = hintLabel(box, "offsetHint");
  layout->addWidget(indented(box, offsetHint_));
  return box;
}

QWidget* PrintDialog::buildAdvanced(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 4, 0, 0);
  layout->setSpacing(6);
  // A checkable, borderless arrow button; connectForm turns its arrow down and shows advancedRow_
  // while it is checked.
  advancedToggle_ = new QToolButton(box);
  advancedToggle_->setObjectName(QStringLiteral("advancedToggle"));
  advancedToggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  advancedToggle_->setArrowType(Qt::RightArrow);
  advancedToggle_->setAutoRaise(true);
  advancedToggle_->setCheckable(true);
  advancedToggle_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px 0; }"));
  layout->addWidget(advancedToggle_);

  advancedBody_ = new QWidget(box);
  advancedBody_->setObjectName(QStringLiteral("advancedBody"));
  auto* body = new QVBoxLayout(advancedBody_);
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(6);
  auto* switches = new QGridLayout;
  switches->setHorizontalSpacing(8);
  switches->setVerticalSpacing(6);
  // Each switch drop-down has three items whose data is "", "on" and "off"; retranslate labels
  // them automatic, on and off by that same index order.
  auto switchBox = [&](const char* name) {
    auto* combo = new QComboBox(advancedBody_);
    combo->setObjectName(QLatin1StringView(name));
    for (const char* value : {"", "on", "off"})
      combo->addItem(QString(), QString::fromLatin1(value));
    return combo;
  };
  monoLabel_ = new QLabel(advancedBody_);
  monoBox_ = switchBox("monoBox");
  z64Label_ = new QLabel(advancedBody_);
  z64Box_ = switchBox("z64Box");
  // Labels in column 0 and drop-downs in column 1; the stretch in column 2 keeps both columns at
  // their natural width on the left.
  switches->addWidget(monoLabel_, 0, 0);
  switches->addWidget(monoBox_, 0, 1);
  switches->addWidget(z64Label_, 1, 0);
  switches->addWidget(z64Box_, 1, 1);
  switches->setColumnStretch(2, 1);
  body->addLayout(switches);
  commandFileButton_ = new QPushButton(advancedBody_);
  commandFileButton_->setObjectName(QStringLiteral("commandFileButton"));
  body->addWidget(formRow(advancedBody_, nullptr, {commandFileButton_}));
  capabilityLine_ = hintLabel(advancedBody_, "capabilityLine");
  body->addWidget(capabilityLine_);
  advancedRow_ = indented(box, advancedBody_);
  // The advanced body starts hidden, matching advancedOpen_ being false and the right-pointing
  // arrow.
  advancedRow_->setVisible(false);
  layout->addWidget(advancedRow_);
  return box;
}

QWidget* PrintDialog::buildPreview(QWidget* parent) {
  auto* column = new QWidget(parent);
  // The column is 60 pixels wider than the preview's default box, and its frame is 24 pixels
  // taller than that box.
  column->setFixedWidth(int(SheetPreview::kDefaultBox.width()) + 60);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* frame = new QFrame(column);
  frame->setObjectName(QStringLiteral("previewFrame"));
  frame->setStyleSheet(QStringLiteral(
      "#previewFrame { background: #f3f4f6; border: 1px solid #e5e7eb; border-radius: 6px; }"));
  frame->setMinimumHeight(int(SheetPreview::kDefaultBox.height()) + 24);
  auto* frameLayout = new QVBoxLayout(frame);
  previewImage_ = new QLabel(frame);
  previewImage_->setObjectName(QStringLiteral("previewImage"));
  previewImage_->setAlignment(Qt::AlignCenter);
  // The plain preview image and the interactive sheet preview share one frame and are both
  // centred; its startCellChosen signal leads into the layout editor.
  sheetPreview_ = new SheetPreview(frame);
  sheetPreview_->setObjectName(QStringLiteral("sheetPreview"));
  sheetPreview_->setInteractive(true);
  frameLayout->addWidget(previewImage_, 1, Qt::AlignCenter);
  frameLayout->addWidget(sheetPreview_, 1, Qt::AlignCenter);
  layout->addWidget(frame);
  previewCaption_ = new QLabel(column);
  previewCaption_->setObjectName(QStringLiteral("previewCaption"));
  previewCaption_->setWordWrap(true);
  previewSizes_ = hintLabel(column, "previewSizes");
  layout->addWidget(previewCaption_);
  layout->addWidget(previewSizes_);
  layout->addStretch(1);
  return column;
}

QWidget* PrintDialog::buildFooter(QWidget* parent) {
  auto* footer = new QWidget(parent);
  // The footer holds, from top to bottom: a rule, the check list, the summary, the progress row,
  // the result and status lines, the buttons and the large-job hint.
  auto* layout = new QVBoxLayout(footer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  // The checks and the summary stay in sight however far the form is scrolled.
  auto* rule = new QFrame(footer);
  rule->setFrameShape(QFrame::HLine);
  rule->setStyleSheet(QStringLiteral("color: #e5e7eb;"));
  layout->addWidget(rule);
  checkList_ = new QWidget(footer);
  checkList_->setObjectName(QStringLiteral("checkList"));
  // checkLayout_ is kept as a member, so check entries can be added to the list after the form is
  // built.
  checkLayout_ = new QVBoxLayout(checkList_);
  checkLayout_->setContentsMargins(0, 0, 0, 0);
  checkLayout_->setSpacing(3);
  layout->addWidget(checkList_);
  summary_ = new QLabel(footer);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setWordWrap(true);
  summary_->setStyleSheet(QStringLiteral("font-weight: 600;"));
  layout->addWidget(summary_);
  auto* progressRow = new QHBoxLayout;
  progressLabel_ = new QLabel(footer);
  progressLabel_->setObjectName(QStringLiteral("progressLabel"));
  progress_ = new QProgressBar(footer);
  progress_->setObjectName(QStringLiteral("progress"));
  progress_->setTextVisible(true);
  progressRow->addWidget(progressLabel_);
  progressRow->addWidget(progress_, 1);
  cancelButton_ = new QPushButton(footer);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  progressRow->addWidget(cancelButton_);
  layout->addLayout(progressRow);
  resultLine_ = new QLabel(footer);
  resultLine_->setObjectName(QStringLiteral("resultLine"));
  resultLine_->setWordWrap(true);
  // The result line can be selected with the mouse, so its text can be copied.
  resultLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  statusLine_ = new QLabel(footer);
  statusLine_->setObjectName(QStringLiteral("statusLine"));
  statusLine_->setWordWrap(true);
  layout->addWidget(resultLine_);
  layout->addWidget(statusLine_);

  auto* buttons = new QHBoxLayout;
  historyButton_ = new QPushButton(footer);
  historyButton_->setObjectName(QStringLiteral("historyButton"));
  pdfButton_ = new QPushButton(footer);
  pdfButton_->setObjectName(QStringLiteral("pdfButton"));
  pdfStyleBox_ = new QComboBox(footer);
  pdfStyleBox_->setObjectName(QStringLiteral("pdfStyleBox"));
  // Item data false comes first and is labelled as the raster style by retranslate; true is the
  // vector style.
  pdfStyleBox_->addItem(QString(), false);
  pdfStyleBox_->addItem(QString(), true);
  printButton_ = new QPushButton(footer);
  printButton_->setObjectName(QStringLiteral("printButton"));
  closeButton_ = new QPushButton(footer);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  buttons->addWidget(historyButton_);
  buttons->addStretch(1);
  buttons->addWidget(pdfStyleBox_);
  buttons->addWidget(pdfButton_);
  buttons->addWidget(printButton_);
  buttons->addWidget(closeButton_);
  layout->addLayout(buttons);
  largeJobHint_ = hintLabel(footer, "largeJobHint");
  largeJobHint_->setAlignment(Qt::AlignRight);
  layout->addWidget(largeJobHint_);
  // The progress widgets, the result line and the status line start hidden, so the footer shows
  // only the checks, the summary and the buttons until something sets them.
  progress_->hide();
  progressLabel_->hide();
  cancelButton_->hide();
  resultLine_->hide();
  statusLine_->hide();
  return footer;
}

void PrintDialog::connectForm() {
  // activated is emitted only on a user choice, not when the list is filled from code; items whose
  // data is an empty string do not select a printer.
  connect(printerBox_, &QComboBox::activated, this, [this](int index) {
    const QString name = printerBox_->itemData(index).toString();
    if (!name.isEmpty()) selectPrinter(name);
  });
  connect(refreshButton_, &QPushButton::clicked, this, &PrintDialog::refresh);
  connect(modeBox_, &QComboBox::activated, this,
          [this](int index) { chooseMode(modeBox_->itemData(index).toString()); });
  // valueChanged also fires when code sets a different value, so the form refresh writes the same
  // number back into settings_.copies.
  connect(copies_, &QSpinBox::valueChanged, this, [this](int n) {
    settings_.copies = n;
    refreshChecksAndSummary();
    schedulePreview();
  });
  // Without a known device resolution the render resolution is the job's dot density, which
  // the code checks measure against.
  connect(renderDpiBox_, &QComboBox::activated, this, [this](int index) {
    settings_.dpi = renderDpiBox_->itemData(index).toInt();
    refreshChecksAndSummary();
  });
  connect(printerDpiBox_, &QComboBox::activated, this,
          [this](int index) { choosePrinterDpi(printerDpiBox_->itemData(index).toInt()); });
  // Darkness and speed are only stored; no check, summary or preview depends on them here.
  connect(darkness_, &QSpinBox::valueChanged, this, [this](int v) { settings_.darkness = v; });
  connect(speed_, &QSpinBox::valueChanged, this, [this](int v) { settings_.speed = v; });
  // A gap change refreshes the mode and resolution part of the form, not the preview.
  connect(gap_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    settings_.gapMm = v;
    refreshModeAndResolution();
  });
  // Each offset box changes one axis and takes the other from settings_, so setOffsets always
  // receives both values.
  connect(offsetX_, &QDoubleSpinBox::valueChanged, this,
          [this](double x) { setOffsets(x, settings_.offsetYMm); });
  connect(offsetY_, &QDoubleSpinBox::valueChanged, this,
          [this](double y) { setOffsets(settings_.offsetXMm, y); });
  connect(calibrationButton_, &QPushButton::clicked, this, &PrintDialog::printCalibrationPage);
  connect(mediaSenseButton_, &QPushButton::clicked, this, &PrintDialog::senseMedia);
  connect(advancedToggle_, &QToolButton::toggled, this, [this](bool open) {
    advancedOpen_ = open;
    advancedToggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    advancedRow_->setVisible(open);
  });
  // field is a pointer to a QString member of PrinterProfile; box and field are captured by value,
  // so the same wiring serves the mono and the zplCompress switches.
  auto switchWriter = [this](QComboBox* box, QString print::PrinterProfile::*field) {
    connect(box, &QComboBox::activated, this, [this, box, field](int index) {
      const QString value = box->itemData(index).toString();
      // The selected item's data ("", "on" or "off") is written into the current printer's profile
      // through writeProfile, then the whole form is refreshed.
      writeProfile([&](print::PrinterProfile& p) { p.*field = value; });
      refreshForm();
    });
  };
  switchWriter(monoBox_, &print::PrinterProfile::mono);
  switchWriter(z64Box_, &print::PrinterProfile::zplCompress);
  connect(commandFileButton_, &QPushButton::clicked, this, &PrintDialog::saveCommandFile);
  // Unlike the range boxes, the all-rows checkbox refreshes the whole form before it schedules the
  // preview.
  connect(allRowsBox_, &QCheckBox::toggled, this, [this](bool all) {
    allRows_ = all;
    refreshForm();
    schedulePreview();
  });
  // From and to are stored as they come; nothing here keeps from below or equal to to.
  connect(rangeFrom_, &QSpinBox::valueChanged, this, [this](int v) {
    settings_.rangeFrom = v;
    refreshChecksAndSummary();
    schedulePreview();
  });
  connect(rangeTo_, &QSpinBox::valueChanged, this, [this](int v) {
    settings_.rangeTo = v;
    refreshChecksAndSummary();
    schedulePreview();
  });
  // A typed start cell and a clicked cell both go through the layout editor, which reports
  // the cell when it changed.
  connect(sheetEditor_, &SheetLayoutEditor::startCellChanged, this, [this](int cell) {
    // The cell reported by the editor is the only value written to settings_.startSlot in this
    // file.
    settings_.startSlot = cell;
    refreshChecksAndSummary();
    schedulePreview();
  });
  connect(sheetPreview_, &SheetPreview::startCellChosen, sheetEditor_,
          &SheetLayoutEditor::chooseStartCell);
  connect(jobs_, &print::PrintJobRunner::progressChanged, this, &PrintDialog::showProgress);
  connect(jobs_, &print::PrintJobRunner::reported, this, &PrintDialog::jobReported);
  connect(
      jobs_, &print::PrintJobRunner::statusChanged, this,
      [this](const print::JobStatusLine& line) { showStatus(line.text, line.busy, line.error); });
  connect(jobs_, &print::PrintJobRunner::finished, this, &PrintDialog::jobEnded);
  connect(printButton_, &QPushButton::clicked, this, &PrintDialog::startPrint);
  connect(pdfButton_, &QPushButton::clicked, this, &PrintDialog::exportPdf);
  connect(cancelButton_, &QPushButton::clicked, this, [this] {
    // The button is disabled before the runner is asked to cancel, so a second click cannot cancel
    // again.
    cancelButton_->setEnabled(false);
    jobs_->cancel();
  });
  connect(closeButton_, &QPushButton::clicked, this, &PrintDialog::close);
  connect(historyButton_, &QPushButton::clicked, this, &PrintDialog::historyRequested);

  // Template changes arriving before the opening reads are applied are ignored; afterwards the
  // editor, the form and the preview are all refreshed.
  auto documentChanged = [this] {
    if (!loaded_) return;
    sheetEditor_->refresh();
    refreshForm();
    schedulePreview();
  };
  connect(&store_, &document::DocumentStore::templateChanged, this, documentChanged);
  // Counter states change only what the labels show, so only the preview is scheduled.
  connect(&store_, &document::DocumentStore::counterStatesChanged, this,
          &PrintDialog::schedulePreview);
  connect(&store_, &document::DocumentStore::datasetChanged, this, [this] {
    if (!loaded_) return;
    // A new dataset resets the range to all of its rows: 250 rows give 1 to 250; an empty dataset
    // gives 1 to 1, because rowCount() of 0 is raised to 1.
    settings_.rangeFrom = 1;
    settings_.rangeTo = std::max(1, rowCount());
    refreshForm();
    schedulePreview();
  });
}

void PrintDialog::retranslate() {
  // Every visible text is taken from the message table by key; labels come first, then the item
  // texts and tooltips.
  const text::Messages& m = messages_;
  setWindowTitle(m(u"printExport"));
  printerLabel_->setText(m(u"printPrinter"));
  refreshButton_->setText(m(u"printRefresh"));
  modeLabel_->setText(m(u"printOutputMode"));
  copiesLabel_->setText(m(u"printCopies"));
  renderDpiLabel_->setText(m(u"printRenderDpi"));
  printerDpiLabel_->setText(m(u"printPrinterDpi"));
  darknessLabel_->setText(m(u"printDarkness"));
  speedLabel_->setText(m(u"printSpeed"));
  gapLabel_->setText(m(u"printGap"));
  offsetXLabel_->setText(m(u"printOffsetX"));
  offsetYLabel_->setText(m(u"printOffsetY"));
  calibrationButton_->setText(m(u"printCalibration"));
  mediaSenseButton_->setText(m(u"printMediaSense"));
  offsetHint_->setText(m(u"printOffsetHint"));
  advancedToggle_->setText(m(u"printAdvanced"));
  monoLabel_->setText(m(u"printMonoSwitch"));
  z64Label_->setText(m(u"printZ64Switch"));
  // Indexes 0, 1 and 2 match the "", "on", "off" order that switchBox used for its items.
  for (QComboBox* box : {monoBox_, z64Box_}) {
    box->setItemText(0, m(u"printSwitchAuto"));
    box->setItemText(1, m(u"printSwitchOn"));
    box->setItemText(2, m(u"printSwitchOff"));
  }
  commandFileButton_->setText(m(u"printSaveCommandFile"));
  fromLabel_->setText(m(u"printRowFrom"));
  toLabel_->setText(m(u"printRowTo"));
  toSuffix_->setText(m(u"printRowSuffix"));
  printButton_->setText(m(u"printStart"));
  pdfButton_->setText(m(u"printExportPdf"));
  pdfButton_->setToolTip(m(u"tipExportPdf"));
  pdfStyleBox_->setItemText(0, m(u"printPdfRaster"));
  pdfStyleBox_->setItemText(1, m(u"printPdfVector"));
  pdfStyleBox_->setToolTip(m(u"printPdfStyleTip"));
  cancelButton_->setText(m(u"printCancelJob"));
  closeButton_->setText(m(u"printClose"));
  historyButton_->setText(m(u"printHistory"));
  historyButton_->setToolTip(m(u"printTipHistory"));
  sheetPreview_->setTexts(m(u"printCellSkipped"), m(u"printSheetStartCell"));
  sheetBox_->setTitle(m(u"printSheetTitle"));
  sheetEditor_->retranslate();
  // The label column is sized after all label texts are set, because its width comes from the
  // longest text in the new language.
  alignFieldLabels();
  // The printer list and the form are filled again so that texts built from the current state use
  // the new language too.
  refreshPrinterList();
  refreshForm();
  // The preview is scheduled only once the opening reads have been applied.
  if (loaded_) schedulePreview();
}

}  // namespace kestrel::ui
