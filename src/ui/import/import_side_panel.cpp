/*
 * Shows an import conversion's outcome and options next to its preview, and supplies the footer
 * buttons and the two ways of committing the result. ImportSidePanel turns its three checkboxes
 * into ConversionOptions through options(), emits optionsChanged when one is toggled, and fills
 * its labels from a page and result passed to showResult. ImportFooter enables its append and
 * new-template buttons only for a result that has elements. The commit functions run
 * commitPendingEdit and then hand the store and result to the import module, passing the returned
 * line to the optional status callback. Only the new-template path asks first, and only when the
 * store has unsaved changes.
 */
#include "ui/import/import_side_panel.h"

#include "import/import_commit.h"
#include "ui/editing_keys.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kestrel::ui {

namespace {

// Rounds to one decimal, and QString::number drops trailing zeros: 50.04 gives "50", 50.06 gives
// "50.1".
QString mm(double v) {
  return QString::number(std::round(v * 10) / 10);
}

QLabel* wrapped(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// pdf decides whether the crop box is shown and whether the size line says 页面 or 标签. Variable
// inference and barcode-text merging start on.
ImportSidePanel::ImportSidePanel(bool pdf, const QString& hint, QWidget* parent)
    : QWidget(parent), pdf_(pdf) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  size_ = wrapped(this, QStringLiteral("importSize"));
  counts_ = wrapped(this, QStringLiteral("importCounts"));
  crop_ = new QCheckBox(QStringLiteral("按内容范围裁切页面"), this);
  crop_->setObjectName(QStringLiteral("importCrop"));
  // Visible only for PDF. options() also masks the box with pdf_, so it never takes effect
  // otherwise.
  crop_->setVisible(pdf);
  infer_ = new QCheckBox(QStringLiteral("自动把「标签：值」、日期、条码内容变成变量"), this);
  infer_->setObjectName(QStringLiteral("importInferVariables"));
  infer_->setChecked(true);
  merge_ = new QCheckBox(QStringLiteral("条码下方的数字并入条码"), this);
  merge_->setObjectName(QStringLiteral("importMergeBarcodeText"));
  merge_->setChecked(true);
  extra_ = new QVBoxLayout;
  notesTitle_ = wrapped(this, QStringLiteral("importNotesTitle"));
  notesTitle_->setText(
      QStringLiteral("推断出的变量，导入后可在「数据」页改名或改回固定文字，也可以用「AI "
                     "命名」批量起有含义的名字："));
  notes_ = wrapped(this, QStringLiteral("importNotes"));
  warnings_ = wrapped(this, QStringLiteral("importWarnings"));
  warnings_->setStyleSheet(QStringLiteral("color: #b45309;"));
  hint_ = wrapped(this, QStringLiteral("importHint"));
  hint_->setText(hint);
  hint_->setStyleSheet(QStringLiteral("color: #6b7280;"));
  for (QWidget* w :
       {static_cast<QWidget*>(size_), static_cast<QWidget*>(counts_), static_cast<QWidget*>(crop_),
        static_cast<QWidget*>(infer_), static_cast<QWidget*>(merge_)})
    layout->addWidget(w);
  layout->addLayout(extra_);
  for (QWidget* w : {notesTitle_, notes_, warnings_, hint_}) layout->addWidget(w);
  layout->addStretch(1);
  // Each toggle emits optionsChanged; setCropToContent suppresses it.
  for (QCheckBox* box : {crop_, infer_, merge_})
    connect(box, &QCheckBox::toggled, this, &ImportSidePanel::optionsChanged);
  // Starts in the empty state; the hint line stays visible in that state.
  showResult(nullptr, nullptr);
}

auto ImportSidePanel::options() const -> import::ConversionOptions {
  import::ConversionOptions o;
  o.cropToContent = pdf_ && crop_->isChecked();
  o.inferVariables = infer_->isChecked();
  o.mergeBarcodeText = merge_->isChecked();
  return o;
}

// Signals are blocked, so setting the box from code does not emit optionsChanged.
void ImportSidePanel::setCropToContent(bool on) {
  const QSignalBlocker block(crop_);
  crop_->setChecked(on);
}

// A null page or result clears the size and count lines and hides the notes and warnings.
void ImportSidePanel::showResult(const import::ImportPage* page,
                                 const import::ImportResult* result) {
  if (!page || !result) {
    size_->clear();
    counts_->clear();
    notesTitle_->hide();
    notes_->hide();
    warnings_->hide();
    return;
  }
  QString size = (pdf_ ? QStringLiteral("页面") : QStringLiteral("标签")) + u' ' +
                 mm(page->widthMm) + QStringLiteral(" × ") + mm(page->heightMm) +
                 QStringLiteral(" mm");
  // The cropped size appears only when cropping applies, for example "页面 100 × 150 mm，裁切后 62.5 ×
  // 40 mm".
  if (options().cropToContent)
    size += QStringLiteral("，裁切后 ") + mm(result->widthMm) + QStringLiteral(" × ") +
            mm(result->heightMm) + QStringLiteral(" mm");
  size_->setText(size);
  const auto& c = result->counts;
  counts_->setText(QStringLiteral("文本 %1　条码 %2　线条 %3　矩形 %4　图片 %5　变量 %6")
                       .arg(c.text)
                       .arg(c.barcode)
                       .arg(c.line)
                       .arg(c.rect)
                       .arg(c.image)
                       .arg(c.variable));
  // The notes title appears only together with notes.
  notesTitle_->setVisible(!result->notes.isEmpty());
  notes_->setVisible(!result->notes.isEmpty());
  notes_->setText(result->notes.join(u'\n'));
  QStringList warnings;
  // Warnings come from the page, not the result, each on its own line with a bullet.
  for (const QString& w : page->warnings) warnings.append(QStringLiteral("• ") + w);
  warnings_->setVisible(!warnings.isEmpty());
  warnings_->setText(warnings.join(u'\n'));
}

ImportFooter::ImportFooter(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  note_ = new QLabel(QStringLiteral("追加时不会改变当前标签尺寸，组件按原坐标放置。"), this);
  note_->setObjectName(QStringLiteral("importSizeNote"));
  note_->setStyleSheet(QStringLiteral("color: #6b7280;"));
  extra_ = new QWidget(this);
  auto* extraRow = new QHBoxLayout(extra_);
  extraRow->setContentsMargins(0, 0, 0, 0);
  cancel_ = new QPushButton(QStringLiteral("取消"), this);
  cancel_->setObjectName(QStringLiteral("importCancel"));
  append_ = new QPushButton(QStringLiteral("追加到当前标签"), this);
  append_->setObjectName(QStringLiteral("importAppend"));
  create_ = new QPushButton(QStringLiteral("作为新模板"), this);
  create_->setObjectName(QStringLiteral("importNewTemplate"));
  // Creating a new template is the default button.
  create_->setDefault(true);
  row->addWidget(note_, 1);
  row->addWidget(extra_);
  row->addWidget(cancel_);
  row->addWidget(append_);
  row->addWidget(create_);
  connect(cancel_, &QPushButton::clicked, this, &ImportFooter::cancelRequested);
  connect(append_, &QPushButton::clicked, this, &ImportFooter::appendRequested);
  connect(create_, &QPushButton::clicked, this, &ImportFooter::newTemplateRequested);
  // Starts with both commit buttons disabled and the note hidden; the template argument is a
  // default-constructed one.
  showResult(nullptr, {});
}

void ImportFooter::showResult(const import::ImportResult* result,
                              const document::LabelTemplate& current) {
  // A result without elements cannot be committed either way.
  const bool usable = result && !result->elements.isEmpty();
  append_->setEnabled(usable);
  create_->setEnabled(usable);
  // The note shows only when the result's size differs from the current template's.
  note_->setVisible(result && import::importSizeDiffers(*result, current));
}

// Extra buttons go into extra_'s row, between the note and cancel.
void ImportFooter::addButton(QPushButton* button) {
  extra_->layout()->addWidget(button);
}

// Returns false when the user keeps the unsaved changes; No is the preselected answer. Otherwise
// the store is replaced and true is returned.
bool commitImportAsNewTemplate(QWidget* parent, document::DocumentStore& store,
                               const import::ImportResult& result, const QString& name,
                               const QString& sourceWord,
                               const std::function<void(const QString&)>& status) {
  // Runs before the dirty check, so whatever commitPendingEdit commits is counted by isDirty.
  commitPendingEdit();
  if (store.isDirty()) {
    const auto answer = QMessageBox::question(parent, QStringLiteral("导入"),
                                              QStringLiteral("当前模板有未保存的修改，是否放弃？"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  const QString line = import::commitAsNewTemplate(store, result, name, sourceWord);
  if (status) status(line);
  return true;
}

// No question is asked here, because appending keeps the current template and its size.
void commitImportByAppending(document::DocumentStore& store, const import::ImportResult& result,
                             const std::function<void(const QString&)>& status) {
  commitPendingEdit();
  const QString line = import::commitByAppending(store, result);
  if (status) status(line);
}

}  // namespace kestrel::ui
