// Status bar texts, re-read from the store on its signals.
#include "ui/editor_status_bar.h"

#include "document/sheet_layout.h"
#include "ui/eliding_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kestrel::ui {
namespace {

// 'g' with 8 significant digits drops trailing zeros: 50.0 shows as "50" and 62.5 as "62.5".
QString formatMm(double mm) {
  return QString::number(mm, 'g', 8);
}

// The object name lets the stylesheet's #id rules reach the label. NoTextInteraction keeps
// isEditingControl from counting it.
QLabel* addLabel(QHBoxLayout* layout, const char16_t* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromUtf16(name));
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  layout->addWidget(label);
  return label;
}

}  // namespace

EditorStatusBar::EditorStatusBar(document::DocumentStore& store, const text::Messages& messages,
                                 QWidget* parent)
    : QFrame(parent), store_(store), messages_(messages) {
  setObjectName(QStringLiteral("editorStatusBar"));
  setFixedHeight(28);
  setStyleSheet(
      QStringLiteral("#editorStatusBar { background: #ffffff; border-top: 1px solid #e5e7eb; }"
                     "#editorStatusBar QLabel { color: #4b5563; font-size: 12px; }"
                     "#statusDocument { color: #1f2937; font-weight: bold; }"
                     "#statusMessage { color: #1677ff; }"
                     "#statusHint { color: #9ca3af; }"));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 0, 12, 0);
  layout->setSpacing(18);
  // The four fixed labels sit left to right at their natural widths; the hint, added with stretch
  // 1, takes whatever is left.
  document_ = addLabel(layout, u"statusDocument", this);
  size_ = addLabel(layout, u"statusSize", this);
  selection_ = addLabel(layout, u"statusSelection", this);
  message_ = addLabel(layout, u"statusMessage", this);
  // The hint gives way first when the centre is narrow; long names must not widen the window.
  hint_ = new ElidingLabel(ElidingLabel::Claim::TextWidth, this);
  hint_->setObjectName(QStringLiteral("statusHint"));
  hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  hint_->setItemSeparator(QStringLiteral(" · "));
  layout->addWidget(hint_, 1);
  // This cap is also the width that showDocument elides the name to.
  document_->setMaximumWidth(280);

  // Single-shot: showMessage restarts the timer, so a newer message gets a full kMessageMs before
  // the label is cleared.
  clearTimer_.setSingleShot(true);
  clearTimer_.setInterval(kMessageMs);
  connect(&clearTimer_, &QTimer::timeout, message_, &QLabel::clear);

  // Template changes and state changes both redraw the name, because the " *" depends on isDirty.
  connect(&store_, &document::DocumentStore::templateChanged, this, &EditorStatusBar::showDocument);
  connect(&store_, &document::DocumentStore::documentStateChanged, this,
          &EditorStatusBar::showDocument);
  connect(&store_, &document::DocumentStore::selectionChanged, this,
          &EditorStatusBar::showSelection);
  // Fills every text once at construction.
  retranslate();
}

void EditorStatusBar::retranslate() {
  hint_->setFullText(messages_(u"statusHint"));
  showDocument();
  showSelection();
}

void EditorStatusBar::showMessage(const QString& text) {
  message_->setText(text);
  clearTimer_.start();
}

void EditorStatusBar::showDocument() {
  const auto& tpl = store_.current();
  QString name = tpl.name;
  // A modified document named "Tags" shows "Tags *". ElideMiddle keeps both ends, so the star
  // stays visible when a long name is cut; the tool tip carries the full name without the star.
  if (store_.isDirty()) name += QStringLiteral(" *");
  document_->setText(
      document_->fontMetrics().elidedText(name, Qt::ElideMiddle, document_->maximumWidth()));
  document_->setToolTip(tpl.name);

  QString size = messages_(u"labelSize", {{QStringLiteral("w"), formatMm(tpl.label.widthMm)},
                                          {QStringLiteral("h"), formatMm(tpl.label.heightMm)}});
  // The grid count, cols and rows from computeLayout, is appended after " · " only in sheet mode.
  if (tpl.sheet.mode == u"sheet") {
    const auto layout = document::computeLayout(tpl.label, tpl.sheet);
    size += QStringLiteral(" · ") +
            messages_(u"sheetSize", {{QStringLiteral("c"), QString::number(layout.cols)},
                                     {QStringLiteral("r"), QString::number(layout.rows)}});
  }
  size_->setText(size);
}

void EditorStatusBar::showSelection() {
  // An empty selection shows the noneSelected text instead of a zero count.
  const auto count = store_.selection().size();
  selection_->setText(count > 0
                          ? messages_(u"selected", {{QStringLiteral("n"), QString::number(count)}})
                          : messages_(u"noneSelected"));
}

QString EditorStatusBar::documentText() const {
  return document_->text();
}
QString EditorStatusBar::sizeText() const {
  return size_->text();
}
QString EditorStatusBar::selectionText() const {
  return selection_->text();
}
QString EditorStatusBar::messageText() const {
  return message_->text();
}
// Returns the full hint, not the possibly shortened text on screen.
QString EditorStatusBar::hintText() const {
  return hint_->fullText();
}

}  // namespace kestrel::ui
