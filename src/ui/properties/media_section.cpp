// Media settings section.
#include "ui/properties/media_section.h"

#include "document/element_factory.h"
#include "document/json_number.h"
#include "document/template_codec.h"
#include "ui/properties/number_field.h"
#include "ui/properties/panel_form.h"

#include <QComboBox>
#include <QLabel>

namespace kestrel::ui {

MediaSection::MediaSection(document::DocumentStore& store, const text::Messages& messages,
                           QWidget* parent)
    : QWidget(parent), store_(store), messages_(messages) {
  // A nested form has no outer margins, and its section counter starts at one, so even this first
  // section gets a rule above it.
  PanelForm form(this, true);
  form.section(messages_(u"propMedia"));
  // Each choice keeps its stored value as item data. The visible text comes from the messages.
  type_ = choice({{QStringLiteral("gap"), messages_(u"propMediaGap")},
                  {QStringLiteral("blackmark"), messages_(u"propMediaBlackmark")},
                  {QStringLiteral("continuous"), messages_(u"propMediaContinuous")}},
                 "type");
  form.row(messages_(u"propMediaType"), type_);

  gap_ = new NumberField;
  gap_->setRange(0, 20);
  gap_->setStep(0.5);
  connect(gap_, &NumberField::committed, this,
          [this](double v) { write("gapMm", document::numberJson(v)); });
  gapRow_ = form.row(messages_(u"propMediaGapHeight"), gap_, QStringLiteral("mm"));
  // PanelForm::row creates the caption before any unit label, so the first QLabel child is the
  // caption. refresh retitles it for black-mark stock.
  gapLabel_ = gapRow_->findChild<QLabel*>();

  rotation_ = new QComboBox;
  rotation_->addItem(messages_(u"propMediaRotation0"), 0);
  rotation_->addItem(messages_(u"propMediaRotation180"), 180);
  // activated fires only on user choice, so refresh's setCurrentIndex writes nothing. The item
  // data (0 or 180) is written as an integer.
  connect(rotation_, &QComboBox::activated, this,
          [this](int index) { write("rotation", rotation_->itemData(index).toInt()); });
  form.row(messages_(u"propMediaDirection"), rotation_);

  // The empty value stands for automatic and is written as an empty string.
  mode_ = choice({{QString(), messages_(u"propMediaModeAuto")},
                  {QStringLiteral("driver"), messages_(u"propMediaModeDriver")},
                  {QStringLiteral("zpl"), messages_(u"propMediaModeZpl")},
                  {QStringLiteral("tspl"), messages_(u"propMediaModeTspl")}},
                 "mode");
  form.row(messages_(u"propMediaMode"), mode_);
  thermal_ = choice({{QString(), messages_(u"propMediaThermalNone")},
                     {QStringLiteral("direct"), messages_(u"propMediaThermalDirect")},
                     {QStringLiteral("transfer"), messages_(u"propMediaThermalTransfer")}},
                    "thermal");
  form.row(messages_(u"propMediaThermal"), thermal_);

  darkness_ = new NumberField;
  // The committed value is already whole and within range, so the int cast loses nothing.
  darkness_->setRange(-1, 15);
  darkness_->setWholeNumbers(true);
  connect(darkness_, &NumberField::committed, this,
          [this](double v) { write("darkness", static_cast<int>(v)); });
  form.row(messages_(u"propMediaDarkness"), darkness_);
  speed_ = new NumberField;
  speed_->setRange(0, 14);
  speed_->setWholeNumbers(true);
  connect(speed_, &NumberField::committed, this,
          [this](double v) { write("speed", static_cast<int>(v)); });
  form.row(messages_(u"propMediaSpeed"), speed_, QStringLiteral("ips"));
  form.note(messages_(u"propMediaHint"));
  // Filled from the store once here. Later refresh calls are up to the owner.
  refresh();
}

// The lambda keeps the key pointer, so key must outlive the box; the string literals passed here
// do.
QComboBox* MediaSection::choice(const QList<QPair<QString, QString>>& items, const char* key) {
  auto* box = new QComboBox;
  for (const auto& [value, text] : items) box->addItem(text, value);
  connect(box, &QComboBox::activated, this, [this, box, key](int index) {
    write(key, document::toStd(box->itemData(index).toString()));
  });
  return box;
}

void MediaSection::write(const char* key, const document::Json& value) {
  // The write is compared with the completed media, so choosing the value already in effect writes
  // nothing.
  const document::Json current = document::mediaToJson(document::completeMedia(store_.current()));
  const auto it = current.find(key);
  if (it != current.end() && *it == value) return;
  // Numbers are also compared as doubles, so a stored 3 and a written 3.0 count as equal.
  if (it != current.end() && it->is_number() && value.is_number() &&
      it->get<double>() == value.get<double>())
    return;
  // Only the changed key is sent to setMedia.
  store_.setMedia(document::Json{{key, value}});
}

void MediaSection::refresh() {
  const document::MediaSettings media = document::completeMedia(store_.current());
  // A value not in the list selects the first item.
  auto select = [](QComboBox* box, const QVariant& value) {
    const int index = box->findData(value);
    box->setCurrentIndex(index >= 0 ? index : 0);
  };
  select(type_, media.type);
  // Any rotation other than 180, 90 for example, shows as 0.
  select(rotation_, static_cast<int>(media.rotation) == 180 ? 180 : 0);
  select(mode_, media.mode);
  select(thermal_, media.thermal);
  // Continuous stock has no gap, so its row is hidden. Black-mark stock reuses the row with the
  // mark-height caption.
  gapRow_->setVisible(media.type != u"continuous");
  if (gapLabel_)
    gapLabel_->setText(
        messages_(media.type == u"blackmark" ? u"propMediaMarkHeight" : u"propMediaGapHeight"));
  gap_->showValue(media.gapMm);
  darkness_->showValue(media.darkness);
  speed_->showValue(media.speed);
}

}  // namespace kestrel::ui
