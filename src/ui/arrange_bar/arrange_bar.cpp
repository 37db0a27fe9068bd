// Arrange bar buttons, their tool tips and enabled states.
#include "ui/arrange_bar/arrange_bar.h"

#include "ui/editing_keys.h"
#include "ui/glyph_icon.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using Button = ArrangeBar::Button;

// One row of the button table: the enum value, the object-name stem (suffixed with "Button"), the
// glyph drawn as the icon, and the message key for the tool tip.
struct Spec {
  Button button;
  const char16_t* name;
  const char16_t* glyph;
  const char16_t* tip;
};

// Buttons are appended to buttons_ in this order, and button() indexes by the enum's integer
// value, so the rows must stay in the Button enum's order. AlignLeft's tip key here is replaced by
// follow() according to the selection count.
constexpr Spec kButtons[] = {
    {Button::AlignLeft, u"arrangeLeft", u"⫷", u"arrangeLeftLabel"},
    {Button::HCenter, u"arrangeHCenter", u"⫶", u"arrangeHCenter"},
    {Button::AlignRight, u"arrangeRight", u"⫸", u"arrangeRight"},
    {Button::AlignTop, u"arrangeTop", u"⤒", u"arrangeTop"},
    {Button::VCenter, u"arrangeVCenter", u"⫯", u"arrangeVCenter"},
    {Button::AlignBottom, u"arrangeBottom", u"⤓", u"arrangeBottom"},
    {Button::HDist, u"arrangeHDist", u"⇿", u"arrangeHDist"},
    {Button::VDist, u"arrangeVDist", u"⇳", u"arrangeVDist"},
    {Button::Duplicate, u"arrangeDuplicate", u"⧉", u"arrangeDuplicate"},
    {Button::Delete, u"arrangeDelete", u"🗑", u"arrangeDelete"},
};

// The eight align and distribute buttons map onto the store's AlignKind. Duplicate and Delete
// yield nullopt, so run() handles them separately.
std::optional<document::AlignKind> alignKindOf(Button button) {
  using document::AlignKind;
  switch (button) {
    case Button::AlignLeft:
      return AlignKind::Left;
    case Button::HCenter:
      return AlignKind::HCenter;
    case Button::AlignRight:
      return AlignKind::Right;
    case Button::AlignTop:
      return AlignKind::Top;
    case Button::VCenter:
      return AlignKind::VCenter;
    case Button::AlignBottom:
      return AlignKind::Bottom;
    case Button::HDist:
      return AlignKind::HDist;
    case Button::VDist:
      return AlignKind::VDist;
    default:
      return std::nullopt;
  }
}

// A 1 px wide, 18 px high divider, added after AlignBottom and after VDist, splitting the bar into
// align, distribute and edit groups.
QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("arrangeSeparator"));
  line->setFixedSize(1, 18);
  return line;
}

}  // namespace

ArrangeBar::ArrangeBar(document::DocumentStore& store, const text::Messages& messages,
                       QWidget* parent)
    : QFrame(parent), store_(store), messages_(messages) {
  setObjectName(QStringLiteral("arrangeBar"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral(
      "#arrangeBar { background: #ffffff; border: 1px solid #e1e5ea; border-radius: 8px; }"
      "#arrangeBar QToolButton { border: 1px solid transparent; border-radius: 5px;"
      " padding: 0; min-width: 28px; min-height: 28px; }"
      "#arrangeBar QToolButton:hover { background: #f2f4f7; border-color: #e1e5ea; }"
      "#arrangeBar QToolButton:pressed { background: #e6f0ff; }"
      "#arrangeSeparator { background: #e5e7eb; margin: 0 4px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 3);
  shadow->setColor(QColor(0, 0, 0, 40));
  setGraphicsEffect(shadow);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(2);
  for (const Spec& spec : kButtons) {
    auto* button = new QToolButton(this);
    const QString glyph = QString::fromUtf16(spec.glyph);
    button->setObjectName(QString::fromUtf16(spec.name) + QStringLiteral("Button"));
    button->setText(glyph);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    GlyphStyle style;
    // Only Delete gets a non-default icon colour.
    if (spec.button == Button::Delete) style.color = QColor(0xd9, 0x36, 0x36);
    button->setIcon(glyphIcon(glyph, style));
    button->setIconSize(QSize(18, 18));
    // The canvas keeps the keyboard focus, so arrow keys still nudge after a click here.
    button->setFocusPolicy(Qt::NoFocus);
    // The enum value is captured by copy, so each button's lambda runs its own command.
    connect(button, &QToolButton::clicked, this, [this, which = spec.button] { run(which); });
    layout->addWidget(button);
    buttons_.append(button);
    if (spec.button == Button::AlignBottom || spec.button == Button::VDist)
      layout->addWidget(separator(this));
  }

  // Every selection change re-runs follow, which updates the tip, the distribute buttons and the
  // bar's visibility.
  connect(&store_, &document::DocumentStore::selectionChanged, this, &ArrangeBar::follow);
  retranslate();
}

// QList::value returns nullptr for an out-of-range index instead of failing.
QToolButton* ArrangeBar::button(Button which) const {
  return buttons_.value(static_cast<qsizetype>(which));
}

void ArrangeBar::retranslate() {
  // All tips are set from the table first; follow() then overwrites AlignLeft's tip with the
  // selection-dependent key.
  for (const Spec& spec : kButtons) button(spec.button)->setToolTip(messages_(spec.tip));
  follow();
}

void ArrangeBar::follow() {
  const auto count = store_.selection().size();
  // With more than one element selected the selection wording is used; with zero or one, the label
  // wording.
  button(Button::AlignLeft)
      ->setToolTip(messages_(count > 1 ? u"arrangeLeftSelection" : u"arrangeLeftLabel"));
  // Distributing needs three or more elements, so both distribute buttons are disabled for zero to
  // two.
  for (Button which : {Button::HDist, Button::VDist}) button(which)->setEnabled(count >= 3);
  const bool show = count > 0;
  // setVisible runs on every call, but visibilityChanged is emitted only when the state actually
  // flips against shown_.
  const bool changed = show != shown_;
  shown_ = show;
  setVisible(show);
  if (changed) emit visibilityChanged();
}

void ArrangeBar::run(Button which) {
  // A value half typed into the properties panel belongs to the document before it moves.
  commitPendingEdit();
  // Align and distribute go through store_.align. Duplicate and Delete are matched below, and any
  // other value does nothing.
  if (auto kind = alignKindOf(which)) {
    store_.align(*kind);
  } else if (which == Button::Duplicate) {
    store_.duplicateSelected();
  } else if (which == Button::Delete) {
    store_.removeSelected();
  }
}

}  // namespace kestrel::ui
