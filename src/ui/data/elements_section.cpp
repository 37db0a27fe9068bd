// The element blocks of the data panel.
#include "ui/data/elements_section.h"

#include "ui/data/element_block.h"
#include "ui/data/panel_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {

ElementsSection::ElementsSection(document::DocumentStore& store, const text::Messages& messages,
                                 QWidget* parent)
    : QWidget(parent), store_(store), messages_(messages) {
  setObjectName(QStringLiteral("elementsSection"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  title_ = makeNote(QStringLiteral("elementsTitle"), QStringLiteral("title"), this);
  title_->setWordWrap(false);
  header->addWidget(title_);
  header->addStretch(1);
  // Starts disabled; only `setAssistantAvailable` turns it on.
  aiNaming_ = makeSmallButton(QStringLiteral("aiNamingButton"), this);
  aiNaming_->setEnabled(false);
  connect(aiNaming_, &QPushButton::clicked, this, &ElementsSection::assistantNamingRequested);
  header->addWidget(aiNaming_);
  exportHeader_ = makeSmallButton(QStringLiteral("exportHeaderButton"), this);
  connect(exportHeader_, &QPushButton::clicked, this, &ElementsSection::exportHeaderRequested);
  header->addWidget(exportHeader_);
  layout->addLayout(header);

  empty_ = makeNote(QStringLiteral("noElementsNote"), QStringLiteral("muted"), this);
  layout->addWidget(empty_);
  blocks_ = new QVBoxLayout;
  blocks_->setSpacing(6);
  layout->addLayout(blocks_);

  rematch_ = makeSmallButton(QStringLiteral("rematchButton"), this);
  // The section emits no signal for re-matching: the button calls the store's `autoMatch`
  // directly.
  connect(rematch_, &QPushButton::clicked, this, [this] { store_.autoMatch(); });
  layout->addWidget(rematch_, 0, Qt::AlignLeft);
  // Fills every text once at construction. Because `model_` is still default-constructed here, the
  // rebuild builds blocks only for whatever elements a default model holds.
  retranslate();
}

void ElementsSection::setHeaderExportRunning(bool running) {
  exportHeader_->setEnabled(!running);
}

void ElementsSection::setAssistantAvailable(bool available) {
  aiNaming_->setEnabled(available);
}

// Also rebuilds all blocks from the last stored model, even when their keys have not changed, so
// block texts pick up the new language.
void ElementsSection::retranslate() {
  aiNaming_->setText(messages_(u"dp.aiNaming"));
  aiNaming_->setToolTip(messages_(u"dp.tipAiNaming"));
  exportHeader_->setText(messages_(u"dp.exportHeader"));
  exportHeader_->setToolTip(messages_(u"dp.tipExportHeader"));
  empty_->setText(messages_(u"dp.noElements"));
  rematch_->setText(messages_(u"dp.rematch"));
  // Block texts come from the messages too: build them again.
  rebuildBlocks(model_);
}

// Reuses the block widgets when the models' block keys match the shown ones in the same order, and
// rebuilds every block otherwise. For example, shown keys [a, b] and new keys [a, b] update in
// place; new keys [b, a] or [a] rebuild all.
void ElementsSection::display(const data::DataPanelModel& model) {
  QStringList keys;
  for (const auto& block : model.elements) keys.append(ElementBlock::keyOf(block));
  QStringList current;
  for (const auto* widget : blockWidgets_) current.append(widget->key());
  // Stored before any rebuild so a later `retranslate` rebuilds from the latest model.
  model_ = model;
  if (keys != current) {
    rebuildBlocks(model);
  } else {
    // Equal key lists imply equal counts and order, so index i names the same element in both
    // lists.
    for (qsizetype i = 0; i < blockWidgets_.size(); ++i)
      blockWidgets_[i]->display(model.elements[i], model.columnNames());
  }
  title_->setText(messages_(u"dp.elementsTitle",
                            {{QStringLiteral("n"), QString::number(model.elements.size())}}));
  const bool hasVariables = !model.dataVariables.isEmpty();
  aiNaming_->setVisible(hasVariables);
  exportHeader_->setVisible(hasVariables);
  empty_->setVisible(model.elements.isEmpty());
  // Re-matching is offered only when data is loaded and there are data variables to match.
  rematch_->setVisible(model.hasData && hasVariables);
}

void ElementsSection::rebuildBlocks(const data::DataPanelModel& model) {
  FocusKeeper focus(this);
  // Every old block is handed to `retireWidget` before the list is emptied, including blocks whose
  // key stays.
  for (ElementBlock* widget : blockWidgets_) retireWidget(widget);
  blockWidgets_.clear();
  for (const auto& block : model.elements) {
    auto* widget = new ElementBlock(block, store_, messages_, this);
    // Each new block is filled at once with the current column names, so it never shows empty
    // controls.
    widget->display(block, model.columnNames());
    connect(widget, &ElementBlock::formulaEditRequested, this,
            &ElementsSection::formulaEditRequested);
    connect(widget, &ElementBlock::counterEditRequested, this,
            &ElementsSection::counterEditRequested);
    blocks_->addWidget(widget);
    blockWidgets_.append(widget);
  }
}

}  // namespace kestrel::ui
