// Content block of text and barcode elements.
#include "ui/properties/content_block.h"

#include "data/data_variables.h"
#include "data/placeholder.h"
#include "data/substitution.h"
#include "data/system_variables.h"
#include "data/variable_content.h"
#include "data/variable_rename.h"
#include "document/template_codec.h"
#include "ui/properties/properties_panel.h"
#include "ui/properties/text_fields.h"

#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrel::ui {

using document::Json;
using document::LabelElement;

namespace {

// Pairs a caption with the placeholder text to insert; both point at static UTF-16 literals, so
// the table needs no ownership.
struct InlineExample {
  const char16_t* caption;
  const char16_t* text;
};

// Inserted verbatim; each vertical bar has one space on each side.
const InlineExample kInlineExamples[] = {
    {u"日期换格式：", u"{{生产日期 | date:YYYY-MM-DD:YYYY/MM/DD}}"},
    {u"左侧补零到 6 位：", u"{{编号 | pad:left:6:0}}"},
    {u"转大写：", u"{{型号 | upper}}"},
    {u"每 4 位加空格：", u"{{条码 | group:4:space}}"},
    {u"内联公式：", u"{{=DATEADD(生产日期, 12, \"M\")}}"},
    {u"内联公式：", u"{{=PAD(序号, 5) & \"/\" & 总数}}"},
    {u"内联公式：", u"{{=DECIMAL(单价 * 数量, 2)}}"},
};

// The text is HTML-escaped before wrapping, so braces, ampersands and angle brackets in it show
// literally inside the rich-text label.
QString codeHtml(const QString& text) {
  return QStringLiteral(
             "<code style=\"background:#f3f4f6; color:#111827; font-family:monospace;\">") +
         text.toHtmlEscaped() + QStringLiteral("</code>");
}

// The placeholder a content ends with and the text before it, when the content is exactly
// that: nothing else after it and no other placeholder.
struct TrailingVariable {
  QString prefix;
  QString name;
};
// Example: "批号-{{编号}}" has one placeholder starting at 3 with length 6, and 3 + 6 equals the size
// 9, so the result has prefix "批号-". Adding any text after the braces, a second placeholder, an
// expression or an empty head gives nullopt.
std::optional<TrailingVariable> trailingVariable(const QString& content) {
  const QList<data::Placeholder> placeholders = data::parsePlaceholders(content);
  if (placeholders.size() != 1) return std::nullopt;
  const data::Placeholder& p = placeholders.first();
  if (p.isExpression() || p.head.isEmpty() || p.start + p.length != content.size())
    return std::nullopt;
  return TrailingVariable{content.left(p.start), p.name()};
}

// NoItemFlags leaves the heading neither selectable nor enabled, so the user cannot choose it and
// it never reaches insertChosen with insert text.
QStandardItem* header(const QString& text, const QFont& font) {
  auto* item = new QStandardItem(text);
  item->setFlags(Qt::NoItemFlags);
  QFont bold = font;
  bold.setBold(true);
  item->setFont(bold);
  return item;
}

// The shown text and the text inserted can differ. Counters and formulas show a description but
// insert only their name.
QStandardItem* entry(const QString& text, const QString& insert) {
  auto* item = new QStandardItem(text);
  item->setData(insert, ContentBlock::kInsertRole);
  return item;
}

}  // namespace

InsertBox::InsertBox(std::function<void(InsertBox&)> fill, QWidget* parent)
    : QComboBox(parent), fill_(std::move(fill)) {
  // The combo box owns this model as its child. fillInsertList casts model() back to
  // QStandardItemModel and relies on that.
  setModel(new QStandardItemModel(this));
}

void InsertBox::showPopup() {
  // The entries are rebuilt just before the popup opens, so formulas, counters and dataset columns
  // added since the last opening show up.
  fill();
  QComboBox::showPopup();
}

ContentBlock::ContentBlock(PanelContext& context, const LabelElement& element, PanelForm& form,
                           QObject* parent)
    : ElementPart(context, element.id, parent), key_(element.text() ? "text" : "value") {
  fixed_ = makeToggle(msg(u"propFixedContent"), msg(u"propFixedContentTip"));
  variable_ = makeToggle(msg(u"propVariableContent"), msg(u"propVariableContentTip"));
  auto* segments = new QWidget;
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(0);
  for (QToolButton* b : {fixed_, variable_}) {
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    segmentRow->addWidget(b);
  }
  connect(fixed_, &QToolButton::clicked, this, &ContentBlock::makeFixed);
  connect(variable_, &QToolButton::clicked, this, &ContentBlock::makeVariable);
  form.row(msg(u"propContentType"), segments);

  variableName_ = new LineField;
  connect(variableName_, &LineField::committed, this, &ContentBlock::renameVariable);
  variableRow_ = form.row(msg(u"propVariableName"), variableName_);
  // The row's label is looked up as a child QLabel so that showVariableInfo can change its text
  // later to name the prefix.
  variableLabel_ = variableRow_->findChild<QLabel*>();
  variables_ = form.note(QString());
  shared_ = form.note(QString(), NoteStyle::Warning);

  auto* boxLabel = makeFieldLabel(QString());
  if (element.text()) {
    boxLabel->setTextFormat(Qt::RichText);
    boxLabel->setText(msg(u"propTextBoxBefore").toHtmlEscaped() +
                      codeHtml(QStringLiteral("{{变量}}")) +
                      msg(u"propTextBoxAfter").toHtmlEscaped());
  } else {
    boxLabel->setTextFormat(Qt::PlainText);
    boxLabel->setText(msg(u"propCodeBox"));
  }
  form.wide(boxLabel);
  content_ = new AreaField(element.text() ? 3 : 2);
  connect(content_, &AreaField::committed, this, &ContentBlock::writeContent);
  form.wide(content_);

  insert_ = new InsertBox([this](InsertBox& box) { fillInsertList(box); });
  // Filling once at construction puts the pick prompt at index 0 before the list is ever opened.
  insert_->fill();
  connect(insert_, &QComboBox::activated, this, &ContentBlock::insertChosen);
  form.wide(insert_);

  preview_ = new QWidget;
  auto* previewLayout = new QVBoxLayout(preview_);
  previewLayout->setContentsMargins(8, 6, 8, 6);
  previewLayout->setSpacing(2);
  preview_->setObjectName(QStringLiteral("contentPreview"));
  preview_->setStyleSheet(QStringLiteral(
      "#contentPreview { background: #f9fafb; border: 1px solid #e5e7eb; border-radius: 4px; }"));
  previewHeading_ = makeNote(QString(), NoteStyle::Hint, preview_);
  previewValue_ = makeNote(QString(), NoteStyle::Plain, preview_);
  previewErrors_ = makeNote(QString(), NoteStyle::Error, preview_);
  previewLayout->addWidget(previewHeading_);
  previewLayout->addWidget(previewValue_);
  previewLayout->addWidget(previewErrors_);
  form.wide(preview_);
}

void ContentBlock::focusContent() {
  content_->setFocus(Qt::OtherFocusReason);
  content_->selectAll();
}

void ContentBlock::writeContent(const QString& content) {
  write(Json{{key_, document::toStd(content)}});
}

void ContentBlock::makeFixed() {
  const LabelElement* e = this->element();
  if (!e) return;
  const QString content = e->content().value_or(QString());
  // Only content that holds placeholders is rewritten. contentMadeFixed gets the template and the
  // preview record. Plain content stays as it is, but the segments are synced either way, because
  // the click has already toggled the button.
  if (!data::parsePlaceholders(content).isEmpty())
    writeContent(
        data::contentMadeFixed(content, context_.store.current(), context_.previewRecord()));
  syncSegments();
}

void ContentBlock::makeVariable() {
  const LabelElement* e = this->element();
  if (!e) return;
  const QString content = e->content().value_or(QString());
  // Plain content is turned into a variable. Its old text becomes the variable's default only when
  // it is non-empty and the template has no default for that name yet, so an existing default is
  // never overwritten.
  if (data::parsePlaceholders(content).isEmpty()) {
    const data::VariableContent made = data::contentAsVariable(*e, context_.store.current());
    writeContent(made.content);
    if (!made.oldValue.isEmpty() &&
        !context_.store.current().variableDefaults.contains(made.variable))
      context_.store.setVariableDefault(made.variable, made.oldValue);
  }
  syncSegments();
}

void ContentBlock::syncSegments() {
  // A click on the pressed segment must not leave it released.
  const LabelElement* e = this->element();
  // The state comes from the stored element, not the click: when the element is missing, the
  // content counts as fixed.
  const bool variable = e && !data::parsePlaceholders(e->content().value_or(QString())).isEmpty();
  fixed_->setChecked(!variable);
  variable_->setChecked(variable);
}

void ContentBlock::renameVariable(const QString& typed) {
  const QString name = data::cleanVariableName(typed);
  const LabelElement* e = this->element();
  // A name that is empty after cleaning, the same as before, or an element that has gone puts the
  // shown name back in the field and writes nothing.
  if (name.isEmpty() || !e || name == variableShown_) {
    variableName_->showValue(variableShown_);
    return;
  }
  // The rename passes a one-pair map from the old name to the new one and writes the rewritten
  // content back under key_.
  writeContent(data::renameInContent(*e->content(), {{variableShown_, name}}));
}

bool ContentBlock::refresh(const LabelElement& e) {
  const QString content = e.content().value_or(QString());
  // syncSegments reads the element from the store through element(), not from the argument.
  syncSegments();
  content_->showValue(content);
  showVariableInfo(e, content);
  showPreview(content);
  return true;
}

void ContentBlock::showVariableInfo(const LabelElement& e, const QString& content) {
  const auto trailing = trailingVariable(content);
  // The row appears only when the content is an optional prefix followed by exactly one variable
  // placeholder. variableShown_ is not cleared when the row hides, so it keeps the last name.
  variableRow_->setVisible(trailing.has_value());
  if (trailing) {
    variableShown_ = trailing->name;
    variableLabel_->setText(
        trailing->prefix.isEmpty()
            ? msg(u"propVariableName")
            : msg(u"propVariableNamePrefix", {{QStringLiteral("prefix"), trailing->prefix}}));
    variableName_->showValue(trailing->name);
  }

  const QStringList names = data::namesUsed(content);
  // The list of names used appears only when there are at least two, joined with "、", for example
  // "2" and "批号、编号".
  variables_->setVisible(names.size() > 1);
  if (names.size() > 1)
    variables_->setText(
        msg(u"propVariablesUsed", {{QStringLiteral("n"), QString::number(names.size())},
                                   {QStringLiteral("names"), names.join(u"、")}}));
  QStringList others;
  // Only the first name used is checked against each other element's content. The current element
  // is skipped by id, and the names of the matching elements are collected for the warning.
  if (!names.isEmpty()) {
    for (const auto& other : context_.store.current().elements) {
      if (other.id == e.id) continue;
      if (const auto c = other.content(); c && data::namesUsed(*c).contains(names.first()))
        others.append(other.name);
    }
  }
  shared_->setVisible(!others.isEmpty());
  if (!others.isEmpty())
    shared_->setText(msg(u"propVariableShared", {{QStringLiteral("name"), names.first()},
                                                 {QStringLiteral("others"), others.join(u"、")}}));
}

void ContentBlock::showPreview(const QString& content) {
  if (data::parsePlaceholders(content).isEmpty()) {
    preview_->hide();
    return;
  }
  const auto record = context_.previewRecord();
  // The substitution and the error check each get a fresh context from previewResolution rather
  // than sharing one.
  data::ResolutionContext resolution = context_.previewResolution();
  const QString value = data::substitute(content, resolution);
  data::ResolutionContext errorContext = context_.previewResolution();
  const QStringList errors = data::placeholderErrors(content, errorContext);
  // The heading tells whether the value was resolved from a preview record or from the variable
  // defaults.
  previewHeading_->setText(msg(record ? u"propPreviewRow" : u"propPreviewDefaults"));
  previewValue_->setText(value);
  setNoteStyle(previewValue_, errors.isEmpty() ? NoteStyle::Plain : NoteStyle::Error);
  previewErrors_->setText(errors.join(u'\n'));
  previewErrors_->setVisible(!errors.isEmpty());
  preview_->show();
}

void ContentBlock::fillInsertList(InsertBox& box) {
  auto* model = static_cast<QStandardItemModel*>(box.model());
  // The whole model is cleared on every fill. Row 0 is the prompt, which carries no insert text or
  // action, so activating it does nothing.
  model->clear();
  const QFont font = box.font();
  model->appendRow(new QStandardItem(msg(u"propInsertPick")));
  const document::LabelTemplate& tpl = context_.store.current();

  // Formula and counter names are kept out of the variables group because they have their own
  // groups. A name found in the template, the dataset columns and the master columns is listed
  // once, in the order first seen.
  QStringList excluded;
  for (const auto& f : tpl.formulas) excluded.append(f.name);
  for (const auto& c : tpl.counters) excluded.append(c.name);
  QStringList variables;
  auto addVariable = [&](const QString& name) {
    if (!name.isEmpty() && !excluded.contains(name) && !variables.contains(name))
      variables.append(name);
  };
  for (const QString& name : data::dataVariables(tpl)) addVariable(name);
  if (const auto& dataset = context_.store.dataset()) {
    for (const QString& column : dataset->columns) addVariable(column);
    if (dataset->master)
      for (const QString& column : dataset->master->columns) addVariable(column);
  }
  if (!variables.isEmpty()) {
    model->appendRow(header(msg(u"propInsertVariables"), font));
    for (const QString& name : variables) model->appendRow(entry(name, name));
  }

  model->appendRow(header(msg(u"propInsertFormulas"), font));
  for (const auto& f : tpl.formulas)
    model->appendRow(entry(QStringLiteral("ƒ ") + f.name + QStringLiteral(" = ") + f.expr, f.name));
  auto* newFormula = new QStandardItem(msg(u"propInsertNewFormula"));
  // Action rows carry only kActionRole. insertChosen emits a request for them instead of inserting
  // text.
  newFormula->setData(QStringLiteral("formula"), kActionRole);
  model->appendRow(newFormula);

  model->appendRow(header(msg(u"propInsertCounters"), font));
  for (const auto& c : tpl.counters) {
    // The sample counter value shows the digit width as zeros. Digits 3, prefix "A" and suffix
    // "-X" show "A000-X…", while digits 0 or fewer show "1".
    const QString number = c.digits > 0 ? QString(c.digits, u'0') : QStringLiteral("1");
    model->appendRow(entry(QStringLiteral("№ ") + c.name + QStringLiteral("（") + c.prefix +
                               number + c.suffix + QStringLiteral("…）"),
                           c.name));
  }
  auto* newCounter = new QStandardItem(msg(u"propInsertNewCounter"));
  newCounter->setData(QStringLiteral("counter"), kActionRole);
  model->appendRow(newCounter);

  model->appendRow(header(msg(u"propInsertSystem"), font));
  for (const auto& v : data::systemVariables())
    model->appendRow(entry(v.name + QStringLiteral(" — ") + v.description, v.name));

  model->appendRow(header(msg(u"propInsertExamples"), font));
  for (const auto& example : kInlineExamples) {
    const QString text = QString::fromUtf16(example.text);
    model->appendRow(entry(QString::fromUtf16(example.caption) + text, text));
  }
  // The box is reset to the prompt so no real entry shows as the current one.
  box.setCurrentIndex(0);
}

void ContentBlock::insertChosen(int index) {
  // The item's data is read before the current index is reset to 0, because the box is back on the
  // prompt once a choice has been handled.
  const QModelIndex item = insert_->model()->index(index, 0);
  const QString action = item.data(kActionRole).toString();
  const QString insert = item.data(kInsertRole).toString();
  insert_->setCurrentIndex(0);
  if (action == u"formula") {
    emit context_.panel->newCalculatedFieldRequested(elementId_);
    return;
  }
  if (action == u"counter") {
    emit context_.panel->newCounterRequested(elementId_);
    return;
  }
  // Headings and the prompt have no insert text and are ignored.
  if (insert.isEmpty()) return;
  // The panel appends the text to the element, found by id, rather than the block editing the
  // content box itself.
  context_.panel->appendToContent(elementId_, insert);
}

}  // namespace kestrel::ui
