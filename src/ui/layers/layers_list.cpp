// Layers list.
#include "ui/layers/layers_list.h"

#include "data/substitution.h"
#include "ui/glyph_icon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

// The pixel width that the content line is elided to.
constexpr int kContentWidth = 180;

// The shared look of the lock and visibility switches: flat, checkable, and unable to take
// keyboard focus when clicked.
QToolButton* rowButton(QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCheckable(true);
  button->setFixedSize(24, 22);
  button->setIconSize(QSize(15, 15));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

// --- rows ---

LayerRow::LayerRow(LayersList& list, const document::LabelElement& element, const QString& content,
                   const text::Messages& messages)
    : QFrame(&list), list_(list), elementId_(element.id), dimmed_(!element.visible) {
  setObjectName(QStringLiteral("layerRow"));
  setToolTip(content);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(6, 3, 4, 3);
  layout->setSpacing(6);
  glyph_ = new QLabel(LayersList::typeGlyph(element), this);
  glyph_->setFixedWidth(18);
  glyph_->setAlignment(Qt::AlignCenter);
  layout->addWidget(glyph_);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  name_ = new QLabel(element.name, this);
  texts->addWidget(name_);
  // Only elements with content get a second line; otherwise content_ stays null, which applyStyle
  // checks.
  if (element.content()) {
    content_ = new QLabel(this);
    QFont small = content_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    content_->setFont(small);
    // Line breaks become spaces so that multi-line content fits one line before it is elided to
    // kContentWidth.
    const QString oneLine = QString(content).replace(u'\n', u' ');
    content_->setText(QFontMetrics(small).elidedText(oneLine, Qt::ElideRight, kContentWidth));
    texts->addWidget(content_);
  }
  layout->addLayout(texts, 1);

  lock_ = rowButton(this);
  // The glyph is the button's text (read by screen readers); the icon draws it, since few
  // desktop fonts have these pictographs.
  lock_->setText(element.locked ? QStringLiteral("🔒") : QStringLiteral("🔓"));
  lock_->setIcon(glyphIcon(lock_->text()));
  lock_->setToolTip(messages(element.locked ? u"layersUnlock" : u"layersLock"));
  // The lock is checked when locked and the eye when hidden, so in both switches a checked state
  // marks the restricted case.
  lock_->setChecked(element.locked);
  visible_ = rowButton(this);
  visible_->setText(element.visible ? QStringLiteral("👁") : QStringLiteral("◌"));
  visible_->setIcon(glyphIcon(visible_->text()));
  visible_->setToolTip(messages(element.visible ? u"layersHide" : u"layersShow"));
  visible_->setChecked(!element.visible);
  // The handlers capture a copy of the id and the store, not the element. The row is their context
  // object, so they disconnect when rebuild deletes the row.
  const QString id = element.id;
  document::DocumentStore& store = list.store_;
  connect(lock_, &QToolButton::clicked, this, [&store, id] { store.toggleLock(id); });
  connect(visible_, &QToolButton::clicked, this, [&store, id] { store.toggleVisible(id); });
  layout->addWidget(lock_);
  layout->addWidget(visible_);
  applyStyle();
}

void LayerRow::setSelected(bool selected) {
  // Restyling happens only on a real change, because showSelection calls this for every row on
  // each selection change.
  if (selected == selected_) return;
  selected_ = selected;
  applyStyle();
}

void LayerRow::setDropTarget(bool target) {
  if (target == dropTarget_) return;
  dropTarget_ = target;
  applyStyle();
}

// A drop target gets a 2px blue border and other rows a 1px transparent one, so the layout does
// not jump. Selected rows get a light blue fill, and hidden elements have their name and glyph
// greyed.
void LayerRow::applyStyle() {
  const QString background = selected_ ? QStringLiteral("#dbeafe") : QStringLiteral("transparent");
  const QString border =
      dropTarget_ ? QStringLiteral("2px solid #2563eb") : QStringLiteral("1px solid transparent");
  setStyleSheet(QStringLiteral("#layerRow { background: %1; border: %2; border-radius: 4px; }")
                    .arg(background, border));
  const QString text = dimmed_ ? QStringLiteral("#9ca3af") : QStringLiteral("#111827");
  name_->setStyleSheet(QStringLiteral("color: %1;").arg(text));
  glyph_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(text));
  if (content_) content_->setStyleSheet(QStringLiteral("color: #9ca3af;"));
}

// Each gesture is forwarded to the list, which keeps the press and drag state across rows.
// Accepting the event stops it from reaching the scroll area.
void LayerRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) list_.pressRow(this, event->position().toPoint());
  event->accept();
}

void LayerRow::mouseMoveEvent(QMouseEvent* event) {
  list_.moveOnRow(this, event->position().toPoint(), event->buttons());
  event->accept();
}

void LayerRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton)
    list_.releaseOnRow(this, event->position().toPoint(), event->modifiers());
  event->accept();
}

// --- list ---

QString LayersList::typeGlyph(const document::LabelElement& e) {
  switch (e.type()) {
    case document::ElementType::Text:
      return QStringLiteral("T");
    case document::ElementType::Barcode:
      // Two-dimensional codes and linear barcodes get different marks.
      return document::isTwoDimensionalCode(e) ? QStringLiteral("▦") : QStringLiteral("▥");
    case document::ElementType::Image:
      return QStringLiteral("▣");
    case document::ElementType::Line:
      return QStringLiteral("―");
    case document::ElementType::Rect:
      return QStringLiteral("▭");
    case document::ElementType::Ellipse:
      return QStringLiteral("○");
    case document::ElementType::Symbol:
      return QStringLiteral("✧");
    // Unknown falls out of the switch to the "?" mark.
    case document::ElementType::Unknown:
      break;
  }
  return QStringLiteral("?");
}

LayersList::LayersList(document::DocumentStore& store, EditorEvents& events,
                       const text::Messages& messages, QWidget* parent)
    : QScrollArea(parent), store_(store), messages_(messages) {
  Q_UNUSED(events);
  setWidgetResizable(true);
  // With a resizable widget and no horizontal bar, rows always take the list's width and only
  // scroll vertically.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  container_ = new QWidget;
  auto* outer = new QVBoxLayout(container_);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->setSpacing(0);
  empty_ = new QLabel(container_);
  empty_->setWordWrap(true);
  empty_->setStyleSheet(QStringLiteral("color: #6b7280; padding: 12px 4px;"));
  outer->addWidget(empty_);
  rowsLayout_ = new QVBoxLayout;
  rowsLayout_->setSpacing(1);
  outer->addLayout(rowsLayout_);
  // The stretch after the rows keeps them packed at the top when they don't fill the height.
  outer->addStretch(1);
  setWidget(container_);

  connect(&store_, &document::DocumentStore::templateChanged, this, &LayersList::rebuild);
  // A selection change only restyles the existing rows; only a template change rebuilds them.
  connect(&store_, &document::DocumentStore::selectionChanged, this, &LayersList::showSelection);
  rebuild();
}

void LayersList::retranslate() {
  rebuild();
}

void LayersList::rebuild() {
  const document::LabelTemplate& tpl = store_.current();
  // The highlight is cleared before the rows are deleted, so no dying row stays marked.
  setDropTarget(nullptr);
  for (LayerRow* row : rows_) {
    row->hide();
    // A row's own button may have started this; it goes once the event loop is back.
    row->deleteLater();
  }
  rows_.clear();
  empty_->setText(messages_(u"layersEmpty"));
  empty_->setVisible(tpl.elements.isEmpty());
  // The elements are walked from last to first, so the template's last element, drawn on top,
  // becomes row 0.
  for (qsizetype i = tpl.elements.size() - 1; i >= 0; --i) {
    const document::LabelElement& e = tpl.elements[i];
    QString content;
    // Content is shown with the template's substitutions applied and no data row.
    if (const auto c = e.content()) content = data::substitute(*c, tpl, std::nullopt);
    auto* row = new LayerRow(*this, e, content, messages_);
    // The row is constructed as a child of the list, so it is moved into the scrolled container
    // before it joins the layout.
    row->setParent(container_);
    rowsLayout_->addWidget(row);
    row->show();
    rows_.append(row);
  }
  // Rows are placed now, so a drag that starts right after a change finds them where they show.
  container_->layout()->activate();
  showSelection();
}

void LayersList::showSelection() {
  for (LayerRow* row : rows_) row->setSelected(store_.selection().contains(row->elementId()));
}

LayerRow* LayersList::rowAt(QWidget* from, QPoint pos) const {
  // Row geometries are in container coordinates. The point is mapped there because a drag can
  // leave the pressed row, making `pos` lie outside `from`.
  const QPoint at = from->mapTo(container_, pos);
  for (LayerRow* row : rows_)
    if (row->geometry().contains(at)) return row;
  return nullptr;
}

void LayersList::setDropTarget(LayerRow* target) {
  if (dropTarget_ == target) return;
  if (dropTarget_) dropTarget_->setDropTarget(false);
  dropTarget_ = target;
  if (target) target->setDropTarget(true);
}

// A press only records where it happened. Selection waits for the release, so that starting a drag
// leaves the selection alone.
void LayersList::pressRow(LayerRow* row, QPoint pos) {
  pressed_ = row;
  pressPos_ = pos;
  dragging_ = false;
}

void LayersList::moveOnRow(LayerRow* row, QPoint pos, Qt::MouseButtons buttons) {
  if (!pressed_ || pressed_ != row || !(buttons & Qt::LeftButton)) return;
  // A move counts as a drag only past the platform's start distance. With a distance of 10, moving
  // 6 right and 3 down (9) is still a click.
  if (!dragging_ && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  setCursor(Qt::ClosedHandCursor);
  LayerRow* target = rowAt(row, pos);
  // The pressed row itself is never offered as a target.
  setDropTarget(target && target != row ? target : nullptr);
  // This scrolls so the pointer stays in view with a 20-pixel margin, letting a drag reach rows
  // outside the viewport.
  ensureVisible(0, row->mapTo(container_, pos).y(), 0, 20);
}

void LayersList::releaseOnRow(LayerRow* row, QPoint pos, Qt::KeyboardModifiers modifiers) {
  // The drag state, cursor and highlight are reset before any early return, so every release ends
  // them.
  const bool wasDragging = dragging_;
  dragging_ = false;
  unsetCursor();
  setDropTarget(nullptr);
  // A release on a row other than the one pressed does nothing.
  if (!pressed_ || pressed_ != row) return;
  pressed_.clear();
  const QString id = row->elementId();
  if (wasDragging) {
    LayerRow* target = rowAt(row, pos);
    if (!target || target == row) return;
    const document::LabelTemplate& tpl = store_.current();
    // The move is made in template indices, found by id, since row order is the reverse of
    // template order.
    const qsizetype from = tpl.indexOf(id);
    const qsizetype to = tpl.indexOf(target->elementId());
    if (from >= 0 && to >= 0 && from != to) store_.moveElementIndex(from, to);
    return;
  }
  // Shift and Ctrl both toggle the clicked element in or out of the selection; neither selects a
  // range.
  if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
    QStringList selection = store_.selection();
    if (selection.contains(id))
      selection.removeAll(id);
    else
      selection.append(id);
    store_.select(selection);
  } else {
    // A plain click replaces the selection with the clicked element alone.
    store_.select({id});
  }
}

}  // namespace kestrel::ui
