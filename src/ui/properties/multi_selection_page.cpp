// Several selected elements.
#include "ui/properties/multi_selection_page.h"

#include "document/arrange.h"
#include "document/template_codec.h"
#include "ui/properties/number_field.h"
#include "ui/properties/panel_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace kestrel::ui {

const QStringList& textFontFamilies() {
  // A function-local static, built on first call and shared by every caller. The font box shows
  // the families in this order.
  static const QStringList families = {
      QStringLiteral("微软雅黑"),    QStringLiteral("黑体"),
      QStringLiteral("宋体"),        QStringLiteral("楷体"),
      QStringLiteral("仿宋"),        QStringLiteral("Arial"),
      QStringLiteral("Helvetica"),   QStringLiteral("Times New Roman"),
      QStringLiteral("Courier New"), QStringLiteral("Consolas"),
      QStringLiteral("Verdana"),     QStringLiteral("Tahoma")};
  return families;
}

MultiSelectionPage::MultiSelectionPage(PanelContext& context, const QStringList& ids,
                                       QWidget* parent)
    : PanelPage(context, parent), ids_(ids) {
  PanelForm form(this);
  form.section(
      context_.tr(u"propSelectedCount", {{QStringLiteral("n"), QString::number(ids.size())}}));
  form.note(context_.tr(u"propMultiHint"));
  sameW_ = new QPushButton(context_.tr(u"propSameWidth"));
  auto* sameH = new QPushButton(context_.tr(u"propSameHeight"));
  auto* sameSize = new QPushButton(context_.tr(u"propSameSize"));
  // These buttons pass no ids to the store's align command, so the store decides which elements
  // they act on.
  connect(sameW_, &QPushButton::clicked, this,
          [this] { context_.store.align(document::AlignKind::SameW); });
  connect(sameH, &QPushButton::clicked, this,
          [this] { context_.store.align(document::AlignKind::SameH); });
  connect(sameSize, &QPushButton::clicked, this,
          [this] { context_.store.align(document::AlignKind::SameSize); });
  form.line({sameW_, sameH, sameSize});

  // The text count is fixed here. With none, the batch-text widgets are never built and stay null,
  // and refresh returns before touching them.
  textCount_ = static_cast<int>(textElements().size());
  if (textCount_ > 0) {
    form.section(
        context_.tr(u"propBatchText", {{QStringLiteral("n"), QString::number(textCount_)}}));
    font_ = new QComboBox;
    font_->addItems(textFontFamilies());
    connect(font_, &QComboBox::activated, this,
            [this](int index) { writeAll("fontFamily", document::toStd(font_->itemText(index))); });
    form.row(context_.tr(u"propFont"), font_);
    size_ = new NumberField;
    size_->setRange(2, 200);
    size_->setStep(0.5);
    connect(size_, &NumberField::committed, this, [this](double v) { writeAll("fontSize", v); });
    form.row(context_.tr(u"propFontSize"), size_, QStringLiteral("pt"));
    bold_ = new QCheckBox(context_.tr(u"propBold"));
    shrink_ = new QCheckBox(context_.tr(u"propAutoShrink"));
    connect(bold_, &QCheckBox::clicked, this, [this](bool on) { writeAll("bold", on); });
    connect(shrink_, &QCheckBox::clicked, this, [this](bool on) { writeAll("autoShrink", on); });
    form.line({bold_, shrink_}, true);
  }
  form.addStretch();
}

QList<const document::LabelElement*> MultiSelectionPage::textElements() const {
  QList<const document::LabelElement*> texts;
  // Walks the document's elements and filters by the ids, so the order is the document's, not the
  // selection's.
  for (const auto& e : context_.store.current().elements)
    if (e.text() && ids_.contains(e.id)) texts.append(&e);
  return texts;
}

// Only elements that the patch would actually change are included, all in one updateElements call.
// If none would change, nothing is written.
void MultiSelectionPage::writeAll(const char* key, const document::Json& value) {
  QList<QPair<QString, document::Json>> patches;
  const document::Json patch{{key, value}};
  for (const auto* e : textElements())
    if (document::applyElementPatch(*e, patch) != *e) patches.append({e->id, patch});
  if (!patches.isEmpty()) context_.store.updateElements(patches);
}

bool MultiSelectionPage::refresh() {
  const auto texts = textElements();
  // False when the number of selected text elements differs from the one built for, or any
  // selected id is gone, so the caller can rebuild the page.
  if (texts.size() != textCount_) return false;
  for (const QString& id : ids_)
    if (!context_.store.current().findElement(id)) return false;
  if (texts.isEmpty()) return true;
  const document::TextProps& first = *texts.first()->text();
  // The font shown is the first text element's. A family missing from the list is inserted at the
  // top and selected, and later refreshes then find it there.
  int index = font_->findText(first.fontFamily);
  if (index < 0) {
    font_->insertItem(0, first.fontFamily);
    index = 0;
  }
  font_->setCurrentIndex(index);
  size_->showValue(first.fontSize);
  // Bold and shrink are checked only when every selected text element has them set. A mixed
  // selection shows them unchecked.
  bool allBold = true, allShrink = true;
  for (const auto* e : texts) {
    allBold &= e->text()->bold;
    allShrink &= e->text()->autoShrink;
  }
  bold_->setChecked(allBold);
  shrink_->setChecked(allShrink);
  return true;
}

}  // namespace kestrel::ui
