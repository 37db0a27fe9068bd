// Template properties page.
#include "ui/properties/template_page.h"

#include "document/json_number.h"
#include "document/sheet_layout.h"
#include "document/sheet_presets.h"
#include "document/template_codec.h"
#include "ui/properties/media_section.h"
#include "ui/properties/number_field.h"
#include "ui/properties/panel_form.h"
#include "ui/properties/text_fields.h"
#include "ui/sheet/sheet_layout_editor.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace kestrel::ui {

namespace {

// Unit suffix for the label size fields.
const QString kMm = QStringLiteral("mm");
// Item data roles holding a preset's size. Group headers and the custom row have no such data,
// which is how chooseSizePreset tells them apart.
constexpr int kWidthRole = Qt::UserRole;
constexpr int kHeightRole = Qt::UserRole + 1;

// Wraps HTML-escaped text in an inline-styled code element for the rich-text guide note.
QString codeHtml(const QString& text) {
  return QStringLiteral(
             "<code style=\"background:#f3f4f6; color:#111827; font-family:monospace;\">") +
         text.toHtmlEscaped() + QStringLiteral("</code>");
}

}  // namespace

TemplatePage::TemplatePage(PanelContext& context, QWidget* parent) : PanelPage(context, parent) {
  PanelForm form(this);
  form.section(context_.tr(u"propTemplate"));
  name_ = new LineField;
  connect(name_, &LineField::committed, this,
          [this](const QString& name) { context_.store.setTemplateName(name); });
  form.row(context_.tr(u"propTemplateName"), name_);

  form.section(context_.tr(u"propLabelSize"));
  sizePreset_ = new QComboBox;
  // A standard item model is used so that group headers can be styled, non-selectable rows. The
  // combo box owns it.
  sizePreset_->setModel(new QStandardItemModel(sizePreset_));
  connect(sizePreset_, &QComboBox::activated, this, &TemplatePage::chooseSizePreset);
  form.row(context_.tr(u"propSizePresets"), sizePreset_);
  // Every label size field uses a step of 0.5 and commits through setLabelSize under its JSON key.
  // The key is a string literal, so capturing the pointer stays valid.
  auto numberField = [this](double min, double max, const char* key) {
    auto* field = new NumberField;
    field->setRange(min, max);
    field->setStep(0.5);
    connect(field, &NumberField::committed, this,
            [this, key](double value) { setLabelSize(key, value); });
    return field;
  };
  width_ = numberField(5, 1000, "widthMm");
  height_ = numberField(5, 1000, "heightMm");
  corner_ = numberField(0, 20, "cornerRadius");
  form.pair(context_.tr(u"propLabelWidth"), width_, kMm, context_.tr(u"propLabelHeight"), height_,
            kMm);
  form.row(context_.tr(u"propCornerRadius"), corner_, kMm);

  form.section(context_.tr(u"propSheetSection"));
  // The default options leave startCell off, so here there is no start-cell field and the preview
  // is not clickable.
  SheetLayoutEditor::Options options;
  options.previewBox = kPreviewBox;
  sheet_ = new SheetLayoutEditor(context_.store, context_.messages, options);
  sheetPreset_ = new QComboBox;
  sheetPreset_->addItem(context_.tr(u"sheetPresetPick"));
  // Index 0 is the placeholder, so preset i sits at index i + 1; chooseSheetPreset relies on this
  // offset.
  for (const auto& preset : document::sheetPresets()) sheetPreset_->addItem(preset.name);
  connect(sheetPreset_, &QComboBox::activated, this, &TemplatePage::chooseSheetPreset);
  auto* presetRow = new QWidget;
  {
    PanelForm presetForm(presetRow, true);
    presetForm.row(context_.tr(u"sheetPreset"), sheetPreset_);
  }
  // Placed inside the editor's sheet part, so the preset picker appears only in sheet mode.
  sheet_->setLeadingWidget(presetRow);
  form.wide(sheet_);

  media_ = new MediaSection(context_.store, context_.messages);
  form.wide(media_);

  form.section(context_.tr(u"propGuide"));
  auto* guide = form.note(QString(), NoteStyle::Hint);
  guide->setTextFormat(Qt::RichText);
  // Only the translated texts are escaped; the code snippet in the middle stays markup.
  guide->setText(context_.tr(u"propGuideBefore").toHtmlEscaped() +
                 codeHtml(QStringLiteral("{{变量名}}")) +
                 context_.tr(u"propGuideAfter").toHtmlEscaped());
  form.addStretch();
}

// Always reports success; it re-shows every field from the store's current template.
bool TemplatePage::refresh() {
  const document::LabelTemplate& tpl = context_.store.current();
  name_->showValue(tpl.name);
  width_->showValue(tpl.label.widthMm);
  height_->showValue(tpl.label.heightMm);
  corner_->showValue(tpl.label.cornerRadius);
  showSizePresets();
  // The sheet preset picker acts as a one-shot action and always returns to its placeholder.
  sheetPreset_->setCurrentIndex(0);
  sheet_->refresh();
  // Media settings are hidden whenever the normalised sheet is in sheet mode.
  media_->setVisible(document::normaliseSheet(tpl.sheet).mode != u"sheet");
  media_->refresh();
  return true;
}

// Rebuilds the whole list on each call. A "custom" row comes first only when no preset matches,
// and index 0 then selects it. Headers get NoItemFlags, so they cannot be chosen.
void TemplatePage::showSizePresets() {
  const document::LabelSize& label = context_.store.current().label;
  auto* model = static_cast<QStandardItemModel*>(sizePreset_->model());
  model->clear();
  const auto* match = document::matchingLabelSizePreset(label.widthMm, label.heightMm);
  int current = 0;
  if (!match) model->appendRow(new QStandardItem(context_.tr(u"propSizeCustom")));
  for (const auto& group : document::labelSizePresets()) {
    auto* header = new QStandardItem(group.name);
    header->setFlags(Qt::NoItemFlags);
    QFont bold = sizePreset_->font();
    bold.setBold(true);
    header->setFont(bold);
    model->appendRow(header);
    for (const auto& preset : group.presets) {
      auto* item = new QStandardItem(preset.name + QStringLiteral(" mm"));
      item->setData(preset.widthMm, kWidthRole);
      item->setData(preset.heightMm, kHeightRole);
      // Compares addresses, so matchingLabelSizePreset must return a pointer into the same storage
      // that labelSizePresets iterates. The row count before appending is this item's index.
      if (&preset == match) current = model->rowCount();
      model->appendRow(item);
    }
  }
  sizePreset_->setCurrentIndex(current);
}

// Rows without size data (headers, custom) do nothing. Picking the current size sends nothing;
// otherwise both dimensions go in one patch.
void TemplatePage::chooseSizePreset(int index) {
  const QModelIndex item = sizePreset_->model()->index(index, 0);
  const QVariant w = item.data(kWidthRole);
  const QVariant h = item.data(kHeightRole);
  if (!w.isValid() || !h.isValid()) return;
  const document::LabelSize& label = context_.store.current().label;
  if (label.widthMm == w.toDouble() && label.heightMm == h.toDouble()) return;
  context_.store.setLabelSize(
      document::Json{{"widthMm", w.toDouble()}, {"heightMm", h.toDouble()}});
}

// Index 0 (the placeholder) and out-of-range indexes are ignored.
void TemplatePage::chooseSheetPreset(int index) {
  const auto& presets = document::sheetPresets();
  if (index < 1 || index > presets.size()) return;
  const document::SheetPreset& preset = presets[index - 1];
  const document::LabelSize& label = context_.store.current().label;
  // The label size is applied before the sheet as a separate store change, and only when it
  // differs.
  if (label.widthMm != preset.labelWidthMm || label.heightMm != preset.labelHeightMm) {
    context_.store.setLabelSize(
        document::Json{{"widthMm", preset.labelWidthMm}, {"heightMm", preset.labelHeightMm}});
  }
  document::Json sheet = document::sheetToJson(preset.sheet);
  // Comparing JSON forms of the normalised current sheet and the preset skips a no-op setSheet.
  if (document::sheetToJson(document::normaliseSheet(context_.store.current().sheet)) != sheet)
    context_.store.setSheet(sheet);
  sheetPreset_->setCurrentIndex(0);
}

// A key missing from the serialised size is always written; an equal value is not.
void TemplatePage::setLabelSize(const char* key, double value) {
  const document::Json current = document::labelSizeToJson(context_.store.current().label);
  if (current.contains(key) && current[key].get<double>() == value) return;
  context_.store.setLabelSize(document::Json{{key, document::numberJson(value)}});
}

}  // namespace kestrel::ui
