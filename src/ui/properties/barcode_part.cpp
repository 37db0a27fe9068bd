// Barcode element sections.
#include "ui/properties/barcode_part.h"

#include "data/rules.h"
#include "data/substitution.h"
#include "document/template_codec.h"
#include "print/dot_grid.h"
#include "render/code_kind_change.h"
#include "render/code_kinds.h"
#include "ui/properties/colour_field.h"
#include "ui/properties/content_block.h"
#include "ui/properties/number_field.h"
#include "ui/properties/properties_panel.h"
#include "ui/properties/rule_help_window.h"
#include "ui/properties/text_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {

using document::Json;

BarcodePart::BarcodePart(PanelContext& context, const document::LabelElement& element,
                         PanelForm& form, QObject* parent)
    : ElementPart(context, element.id, parent) {
  // The title text is left empty here; refresh sets it per kind to either the 2D or the linear
  // content heading.
  sectionTitle_ = form.section(QString());
  kind_ = new QComboBox;
  // Item data holds the kind id, which chooseKind reads back.
  for (const render::CodeKind& k : render::codeKinds()) kind_->addItem(k.label, k.kind);
  connect(kind_, &QComboBox::activated, this, &BarcodePart::chooseKind);
  form.row(msg(u"propSymbology"), kind_);
  content_ = new ContentBlock(context, element, form, this);
  hint_ = form.note(QString());

  form.section(msg(u"propAppearance"));
  showText_ = new QCheckBox(msg(u"propShowText"));
  // clicked fires only for user clicks, not for refresh's setChecked, so refreshing writes
  // nothing.
  connect(showText_, &QCheckBox::clicked, this, [this](bool on) { write(Json{{"showText", on}}); });
  form.line({showText_}, true);
  textSize_ = new NumberField;
  // Text size is limited to 4–30 pt in half-point steps.
  textSize_->setRange(4, 30);
  textSize_->setStep(0.5);
  connect(textSize_, &NumberField::committed, this, [this](double v) {
    write(Json{{"textSize", v}});
  });
  form.row(msg(u"propTextSize"), textSize_, QStringLiteral("pt"));

  rule_ = new AreaField(2);
  rule_->setPlaceholderText(msg(u"propRulePlaceholder"));
  connect(rule_, &AreaField::committed, this, [this](const QString& rule) {
    write(Json{{"displayRule", document::toStd(rule)}});
  });
  help_ = new QPushButton(msg(u"propRuleHelp"));
  connect(help_, &QPushButton::clicked, this, &BarcodePart::openRuleHelp);
  auto* ruleLabelRow = new QWidget;
  auto* ruleLabelLayout = new QHBoxLayout(ruleLabelRow);
  ruleLabelLayout->setContentsMargins(0, 0, 0, 0);
  ruleLabelLayout->addWidget(makeFieldLabel(msg(u"propDisplayRule")), 1);
  ruleLabelLayout->addWidget(help_);
  form.wide(ruleLabelRow);
  form.wide(rule_);

  rulePreview_ = new QWidget;
  rulePreview_->setObjectName(QStringLiteral("rulePreview"));
  rulePreview_->setStyleSheet(QStringLiteral(
      "#rulePreview { background: #f9fafb; border: 1px solid #e5e7eb; border-radius: 4px; }"));
  auto* previewLayout = new QVBoxLayout(rulePreview_);
  previewLayout->setContentsMargins(8, 6, 8, 6);
  previewLayout->setSpacing(2);
  ruleHeading_ = makeNote(QString(), NoteStyle::Hint, rulePreview_);
  ruleResult_ = makeNote(QString(), NoteStyle::Plain, rulePreview_);
  ruleErrors_ = makeNote(QString(), NoteStyle::Error, rulePreview_);
  previewLayout->addWidget(ruleHeading_);
  previewLayout->addWidget(ruleResult_);
  previewLayout->addWidget(ruleErrors_);
  form.wide(rulePreview_);

  eclevel_ = new QComboBox;
  // Item data is the stored level letter; the label adds its recovery percentage.
  eclevel_->addItem(QStringLiteral("L (7%)"), QStringLiteral("L"));
  eclevel_->addItem(QStringLiteral("M (15%)"), QStringLiteral("M"));
  eclevel_->addItem(QStringLiteral("Q (25%)"), QStringLiteral("Q"));
  eclevel_->addItem(QStringLiteral("H (30%)"), QStringLiteral("H"));
  connect(eclevel_, &QComboBox::activated, this, [this](int index) {
    write(Json{{"eclevel", document::toStd(eclevel_->itemData(index).toString())}});
  });
  eclevelRow_ = form.row(msg(u"propEcLevel"), eclevel_);
  colour_ = new ColourField(msg(u"propColourNone"));
  connect(colour_, &ColourField::committed, this, [this](const QString& c) {
    write(Json{{"color", document::toStd(c)}});
  });
  form.row(msg(u"propColour"), colour_);

  // Thermal heads print whole dots: a module of 1.5 dots prints as bars of 1 and 2.
  dotFitDpi_ = new QComboBox;
  // Item data is the dpi as an int, which fitToDots passes to snapCodeToDotGrid.
  for (int dpi : {203, 300, 600}) dotFitDpi_->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
  dotFitButton_ = new QPushButton(msg(u"propDotFit"));
  dotFitButton_->setToolTip(msg(u"propDotFitTip"));
  connect(dotFitButton_, &QPushButton::clicked, this, &BarcodePart::fitToDots);
  auto* dotFit = new QWidget;
  auto* dotFitLayout = new QHBoxLayout(dotFit);
  dotFitLayout->setContentsMargins(0, 0, 0, 0);
  dotFitLayout->addWidget(dotFitDpi_);
  dotFitLayout->addWidget(dotFitButton_, 1);
  dotFitRow_ = form.row(msg(u"propDotGrid"), dotFit);
}

// Snaps the width against the chosen dpi, using the current template, and writes only when the
// snapped width differs from the current one.
void BarcodePart::fitToDots() {
  const document::LabelElement* e = this->element();
  if (!e) return;
  const auto snapped =
      print::snapCodeToDotGrid(context_.store.current(), *e, dotFitDpi_->currentData().toInt());
  // Content the symbology rejects has no modules to fit; the code shows its error tile.
  if (!snapped || snapped->w == e->w) return;
  write(Json{{"w", snapped->w}});
}

BarcodePart::~BarcodePart() {
  // The help window is created on demand, so there may be none to close.
  if (helpWindow_) helpWindow_->close();
}

// codeKindChange derives the patch from the element, the new kind, the template and the preview
// record. The patch is written first; a variable default is stored only when the change names one.
void BarcodePart::chooseKind(int index) {
  const document::LabelElement* e = this->element();
  if (!e) return;
  const render::CodeKindChange change = render::codeKindChange(
      *e, kind_->itemData(index).toString(), context_.store.current(), context_.previewRecord());
  write(change.patch);
  if (change.variableDefault)
    context_.store.setVariableDefault(change.variableDefault->first,
                                      change.variableDefault->second);
}

void BarcodePart::openRuleHelp() {
  // Created once and then reused. A rule chosen there is written the same way as a typed rule.
  if (!helpWindow_) {
    helpWindow_ = new RuleHelpWindow(context_.messages, context_.panel);
    connect(helpWindow_, &RuleHelpWindow::ruleChosen, this, [this](const QString& rule) {
      write(Json{{"displayRule", document::toStd(rule)}});
    });
  }
  helpWindow_->show();
  helpWindow_->raise();
  helpWindow_->activateWindow();
}

// Returns false and leaves every widget untouched when the element has no barcode properties.
bool BarcodePart::refresh(const document::LabelElement& e) {
  const document::BarcodeProps* code = e.barcode();
  if (!code) return false;
  const bool twoD = document::isTwoDimensionalKind(code->kind);
  sectionTitle_->setText(msg(twoD ? u"propQrContentSection" : u"propCodeContentSection"));
  int index = kind_->findData(code->kind);
  // The inserted item is found by findData on later refreshes, so an unlisted kind is added only
  // once.
  if (index < 0) {
    // A kind this version does not list stays visible as it is stored.
    kind_->insertItem(0, code->kind, code->kind);
    index = 0;
  }
  kind_->setCurrentIndex(index);
  content_->refresh(e);
  const render::CodeKind* kind = render::findCodeKind(code->kind);
  hint_->setVisible(kind && !kind->hint.isEmpty());
  if (kind) hint_->setText(kind->hint);
  showText_->setChecked(code->showText);
  textSize_->showValue(code->textSize);
  // Text size can only be edited while the text is shown.
  textSize_->setEnabled(code->showText);
  rule_->showValue(code->displayRule);
  showRulePreview(e);
  // The error-level row appears for any kind whose id contains "qrcode".
  eclevelRow_->setVisible(code->kind.contains(u"qrcode"));
  const int level = eclevel_->findData(code->eclevel);
  // An unknown stored level selects index 1, "M (15%)".
  eclevel_->setCurrentIndex(level >= 0 ? level : 1);
  colour_->showValue(code->color);
  // Dot fitting is offered only for linear codes.
  dotFitRow_->setVisible(!twoD);
  return true;
}

// Relies on refresh having checked that barcode() is non-null. A blank rule hides the preview.
// Otherwise the value is substituted with the preview record, and the rules are applied to the
// result.
void BarcodePart::showRulePreview(const document::LabelElement& e) {
  const document::BarcodeProps* code = e.barcode();
  if (code->displayRule.trimmed().isEmpty()) {
    rulePreview_->hide();
    return;
  }
  data::ResolutionContext resolution = context_.previewResolution();
  const QString resolved = data::substitute(code->value, resolution);
  const data::RuleResult result = data::applyRules(resolved, code->displayRule);
  // The heading gains an extra note when the code's text is switched off.
  ruleHeading_->setText(msg(u"propRuleResult") +
                        (code->showText ? QString() : msg(u"propRuleResultOff")));
  ruleResult_->setText(result.text);
  ruleErrors_->setText(result.errors.join(u'\n'));
  // The error line is shown only when applying the rules reported errors.
  ruleErrors_->setVisible(!result.errors.isEmpty());
  rulePreview_->show();
}

}  // namespace kestrel::ui
