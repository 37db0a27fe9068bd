// Top bar controls: one table gives each control its name, texts, glyph and keys.
#include "ui/top_bar.h"

#include "ui/eliding_label.h"
#include "ui/glyph_icon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kestrel::ui {
namespace {

using Command = TopBar::Command;

struct Control {
  Command command;
  const char16_t* name;   // object names derive from it
  const char16_t* label;  // message key of the label; null when `face` is the label
  const char16_t* face;   // a fixed face ("↶", "−") or null
  const char16_t* tip;    // message key of the tool tip; null for none
  const char16_t* glyph;  // shown before the label; null for none
  bool separatorBefore = false;
};

// Left to right as the bar shows them.
constexpr Control kControls[] = {
    {Command::New, u"new", u"new", nullptr, u"tipNew", nullptr, true},
    {Command::Open, u"open", u"open", nullptr, u"tipOpen", nullptr},
    {Command::Library, u"library", u"library", nullptr, u"tipLibrary", nullptr},
    {Command::ImportPdf, u"importPdf", u"importPdf", nullptr, u"tipImportPdf", nullptr},
    {Command::FromPhoto, u"fromPhoto", u"fromPhoto", nullptr, u"tipFromPhoto", nullptr},
    {Command::Save, u"save", u"save", nullptr, u"tipSave", nullptr, true},
    {Command::SaveAs, u"saveAs", u"saveAs", nullptr, u"tipSaveAs", nullptr},
    {Command::Undo, u"undo", nullptr, u"↶", u"tipUndo", nullptr, true},
    {Command::Redo, u"redo", nullptr, u"↷", u"tipRedo", nullptr},
    {Command::InsertText, u"insertText", u"text", nullptr, u"tipText", u"T", true},
    {Command::InsertBarcode, u"insertBarcode", u"barcode", nullptr, u"tipBarcode", u"▥"},
    {Command::InsertQr, u"insertQr", u"qr", nullptr, u"tipQr", u"▦"},
    {Command::InsertImage, u"insertImage", u"image", nullptr, u"tipImage", u"▣"},
    {Command::InsertSymbol, u"insertSymbol", u"symbol", nullptr, u"tipSymbol", u"✧"},
    {Command::InsertLine, u"insertLine", u"line", nullptr, u"tipLine", u"―"},
    {Command::InsertRect, u"insertRect", u"rect", nullptr, u"tipRect", u"▭"},
    {Command::InsertEllipse, u"insertEllipse", u"ellipse", nullptr, u"tipEllipse", u"○"},
    // The status area stands here.
    {Command::Assistant, u"assistant", u"ai", nullptr, u"tipAi", u"✦"},
    {Command::History, u"history", u"history", nullptr, u"tipHistory", nullptr},
    {Command::Language, u"language", u"language", nullptr, u"language", nullptr, true},
    {Command::Grid, u"grid", u"grid", nullptr, u"grid", nullptr},
    {Command::Snap, u"snap", u"snap", nullptr, u"tipSnap", nullptr},
    {Command::ZoomOut, u"zoomOut", nullptr, u"−", u"zoomOut", nullptr, true},
    {Command::ZoomReset, u"zoomReset", nullptr, u"100%", u"zoomReset", nullptr},
    {Command::ZoomIn, u"zoomIn", nullptr, u"+", u"zoomIn", nullptr},
    {Command::Print, u"print", u"printExport", nullptr, nullptr, u"🖨"},
};

QString str(const char16_t* text) {
  return text ? QString::fromUtf16(text) : QString();
}

QList<QKeySequence> keysOf(Command command) {
  switch (command) {
    case Command::New:
      return {QKeySequence(Qt::CTRL | Qt::Key_N)};
    case Command::Open:
      return {QKeySequence(Qt::CTRL | Qt::Key_O)};
    case Command::Save:
      return {QKeySequence(Qt::CTRL | Qt::Key_S)};
    case Command::SaveAs:
      return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
    case Command::Undo:
      return {QKeySequence(Qt::CTRL | Qt::Key_Z)};
    case Command::Redo:
      return {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
    case Command::Print:
      return {QKeySequence(Qt::CTRL | Qt::Key_P)};
    default:
      return {};
  }
}

// QToolButton already pads its text by a space on each side, so the style adds none. Rules for
// single buttons name the bar too, or the bar's general button rule would outrank them.
const QString kStyle = QStringLiteral(
    "#topBar { background: #ffffff; border: none; border-bottom: 1px solid #e5e7eb;"
    " spacing: 1px; padding: 5px 6px; }"
    "#topBar QToolButton { color: #1f2937; font-size: 12px; padding: 3px 0; border: 1px solid "
    "transparent;"
    " border-radius: 6px; }"
    "#topBar QToolButton:hover { background: #f2f4f7; border-color: #e1e5ea; }"
    "#topBar QToolButton:pressed { background: #e8ebf0; }"
    "#topBar QToolButton:disabled { color: #b0b6c0; }"
    "#topBar QToolButton:checked { background: #e6f0ff; border-color: #91b8ff; color: #1677ff; }"
    "#topBar QToolBar::separator { background: #e5e7eb; width: 1px; margin: 8px 1px; }"
    "#topBar #undoActionButton, #topBar #redoActionButton { font-size: 17px; padding: 0 2px; }"
    "#topBar #zoomOutActionButton, #topBar #zoomInActionButton { font-size: 16px; padding: 0 2px; }"
    "#topBar #zoomResetActionButton { min-width: 36px; }"
    "#topBar #printActionButton { background: #1677ff; border-color: #1677ff; color: #ffffff;"
    " padding: 3px 3px; margin-left: 3px; }"
    "#topBar #printActionButton:hover { background: #4096ff; border-color: #4096ff; }"
    "#topBar #printActionButton:pressed { background: #0958d9; }"
    "#brandMark { background: #1677ff; color: white; font-weight: bold; border-radius: 6px;"
    " min-width: 26px; max-width: 26px; min-height: 26px; max-height: 26px; }"
    "#brandName { color: #111827; font-weight: bold; font-size: 15px; margin: 0 8px 0 7px; }"
    "#transientStatus { color: #389e0d; padding: 0 4px; }");

// QToolButton pads its text with a space on each side on top of the style's margin; with the
// whole command set in one bar at the window's first size, half of that is enough.
class CompactToolButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

  QSize sizeHint() const override {
    QSize size = QToolButton::sizeHint();
    if (toolButtonStyle() != Qt::ToolButtonIconOnly && !text().isEmpty())
      size.rwidth() -= fontMetrics().horizontalAdvance(u' ');
    return size;
  }
};

}  // namespace

TopBar::TopBar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("topBar"));
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setIconSize(QSize(15, 15));
  setStyleSheet(kStyle);

  addBrand();
  for (const Control& control : kControls) {
    if (control.command == Command::Assistant) addStatusArea();
    if (control.separatorBefore) addSeparator();
    addCommand(control.command);
  }

  // Holding Ctrl+N must not create a string of new documents.
  action(Command::New)->setAutoRepeat(false);
  for (Command toggle : {Command::Grid, Command::Snap}) action(toggle)->setCheckable(true);

  clearTimer_.setSingleShot(true);
  clearTimer_.setInterval(kTransientMs);
  connect(&clearTimer_, &QTimer::timeout, this, [this] { status_->setFullText(QString()); });
}

void TopBar::addBrand() {
  auto* brand = new QWidget(this);
  brand->setObjectName(QStringLiteral("brand"));
  auto* layout = new QHBoxLayout(brand);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* mark = new QLabel(QStringLiteral("K"), brand);
  mark->setObjectName(QStringLiteral("brandMark"));
  mark->setAlignment(Qt::AlignCenter);
  brand_ = new QLabel(brand);
  brand_->setObjectName(QStringLiteral("brandName"));
  layout->addWidget(mark);
  layout->addWidget(brand_);
  addWidget(brand);
}

void TopBar::addCommand(Command command) {
  const auto* control = std::find_if(std::begin(kControls), std::end(kControls),
                                     [&](const Control& c) { return c.command == command; });
  auto* action = new QAction(this);
  action->setObjectName(str(control->name) + QStringLiteral("Action"));
  action->setShortcuts(keysOf(command));
  if (control->face) action->setText(str(control->face));
  if (control->glyph) {
    GlyphStyle style;
    style.bold = command == Command::InsertText;
    if (command == Command::Print) style.color = Qt::white;
    action->setIcon(glyphIcon(str(control->glyph), style));
  }
  auto* button = new CompactToolButton(this);
  button->setObjectName(action->objectName() + QStringLiteral("Button"));
  button->setDefaultAction(action);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIconSize(iconSize());
  // Insert buttons stack their glyph over the label, which keeps the whole set in one row.
  const bool insert = command >= Command::InsertText && command <= Command::InsertEllipse;
  button->setToolButtonStyle(!control->glyph ? Qt::ToolButtonTextOnly
                             : insert        ? Qt::ToolButtonTextUnderIcon
                                             : Qt::ToolButtonTextBesideIcon);
  addWidget(button);
  actions_.insert(command, action);
  buttons_.insert(command, button);
}

void TopBar::addStatusArea() {
  // The status area takes whatever room the buttons leave; a longer message shows as much as
  // fits, and the whole of it as the tool tip.
  status_ = new ElidingLabel(ElidingLabel::Claim::Nothing, this);
  status_->setObjectName(QStringLiteral("transientStatus"));
  status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(status_);
}

void TopBar::resizeEvent(QResizeEvent* event) {
  fitToWidth();
  QToolBar::resizeEvent(event);
}

int TopBar::neededWidth() const {
  // What the tool bar's own layout needs to show every item: their widths, the spacing between
  // them, the separators and the bar's margins.
  int total = 0;
  int items = 0;
  for (QAction* a : actions()) {
    if (!a->isVisible()) continue;
    if (a->isSeparator()) {
      total += style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, this);
    } else if (QWidget* widget = widgetForAction(a)) {
      total += widget->sizeHint().width();
    }
    ++items;
  }
  if (items > 1 && layout()) total += layout()->spacing() * (items - 1);
  const QMargins margins = contentsMargins();
  total += margins.left() + margins.right();
  total += 2 * (style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) +
                style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this));
  return total;
}

void TopBar::applyCompactLevel(int level) {
  compact_ = level;
  brand_->setVisible(level < 1);
  for (Command command :
       {Command::InsertText, Command::InsertBarcode, Command::InsertQr, Command::InsertImage,
        Command::InsertSymbol, Command::InsertLine, Command::InsertRect, Command::InsertEllipse}) {
    button(command)->setToolButtonStyle(level < 2 ? Qt::ToolButtonTextUnderIcon
                                                  : Qt::ToolButtonIconOnly);
  }
  button(Command::Assistant)
      ->setToolButtonStyle(level < 2 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void TopBar::fitToWidth() {
  // A few pixels to spare: the layout rounds each item on its own.
  constexpr int kSlack = 8;
  const int available = width() - kSlack;
  int level = 0;
  for (; level < kMaxCompactLevel; ++level) {
    if (compact_ != level) applyCompactLevel(level);
    if (neededWidth() <= available) break;
  }
  if (compact_ != level) applyCompactLevel(level);
}

QAction* TopBar::action(Command command) const {
  return actions_.value(command);
}

QToolButton* TopBar::button(Command command) const {
  return buttons_.value(command);
}

QList<QAction*> TopBar::commandActions() const {
  return actions_.values();
}

void TopBar::retranslate(const text::Messages& messages) {
  brand_->setText(messages(u"appName"));
  for (const Control& control : kControls) {
    QAction* a = action(control.command);
    if (control.label) a->setText(messages(control.label));
    if (unavailable_.contains(control.command)) {
      a->setToolTip(messages(u"notAvailableYet"));
    } else {
      a->setToolTip(control.tip ? messages(control.tip) : QString());
    }
    // Faces and glyphs mean nothing to a screen reader; the words do.
    QString spoken = control.label ? messages(control.label) : messages(control.tip);
    if (control.command == Command::Undo) spoken = messages(u"undo");
    if (control.command == Command::Redo) spoken = messages(u"redo");
    if (control.glyph) spoken = str(control.glyph) + u' ' + spoken;
    button(control.command)->setAccessibleName(spoken);
  }
  showState(state_, messages);
  fitToWidth();
}

void TopBar::setAvailable(Command command, bool available, const text::Messages& messages) {
  if (available) {
    unavailable_.remove(command);
  } else {
    unavailable_.insert(command);
  }
  action(command)->setEnabled(available);
  retranslate(messages);
}

void TopBar::showState(const State& state, const text::Messages& messages) {
  state_ = state;
  action(Command::Save)
      ->setText(messages(u"save") + (state.dirty ? QStringLiteral("*") : QString()));
  action(Command::Undo)->setEnabled(state.canUndo);
  action(Command::Redo)->setEnabled(state.canRedo);
  action(Command::Grid)->setChecked(state.showGrid);
  action(Command::Snap)->setChecked(state.snap);
  action(Command::ZoomReset)->setText(QString::number(std::lround(state.zoom * 100)) + u'%');
}

void TopBar::showTransient(const QString& text) {
  status_->setFullText(text);
  clearTimer_.start();
}

QString TopBar::transientText() const {
  return status_->fullText();
}

}  // namespace kestrel::ui
