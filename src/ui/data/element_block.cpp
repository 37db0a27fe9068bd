// An element's block in the data panel.
#include "ui/data/element_block.h"

#include "document/template_codec.h"
#include "ui/data/element_type_mark.h"
#include "ui/data/panel_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {

using data::VariableBinding;

namespace {

// Wraps each name in double braces and joins them with "、": a and b become "{{a}}、{{b}}".
QString braced(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out.append(QStringLiteral("{{") + n + QStringLiteral("}}"));
  return out.join(QStringLiteral("、"));
}

}  // namespace

QString ElementBlock::keyOf(const data::ElementDataBlock& block) {
  // The key joins the element id and the binding number, so the same element gets a different key
  // once its binding changes.
  return block.elementId + u'/' + QString::number(static_cast<int>(block.binding));
}

// Only the control for the block's binding is built: a value button, a column drop-down or a text
// field. display and the handlers use that same control, so a block must keep the binding it was
// built with.
ElementBlock::ElementBlock(const data::ElementDataBlock& block, document::DocumentStore& store,
                           const text::Messages& messages, QWidget* parent)
    : QFrame(parent), store_(store), messages_(messages), key_(keyOf(block)), block_(block) {
  setObjectName(QStringLiteral("elementBlock_") + block.elementId);
  setProperty("block", true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 5, 6, 5);
  layout->setSpacing(3);

  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  chip_ = makeChip(QStringLiteral("elementChip_") + block.elementId, this);
  chip_->setMaximumWidth(110);
  // Clicking the chip selects the element in the store.
  connect(chip_, &QPushButton::clicked, this, [this] { store_.select({block_.elementId}); });
  first->addWidget(chip_);

  const QString id = block.elementId;
  switch (block.binding) {
    case VariableBinding::Formula:
    case VariableBinding::Counter:
      valueButton_ = new QPushButton(this);
      valueButton_->setObjectName(QStringLiteral("valueButton_") + id);
      valueButton_->setProperty("value", true);
      valueButton_->setCursor(Qt::PointingHandCursor);
      valueButton_->setMinimumWidth(40);
      valueButton_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      connect(valueButton_, &QPushButton::clicked, this, [this] {
        // block_ is read at click time, so the variable is the one from the latest display.
        if (block_.binding == VariableBinding::Formula)
          emit formulaEditRequested(block_.variable);
        else
          emit counterEditRequested(block_.variable);
      });
      first->addWidget(valueButton_, 1);
      break;
    case VariableBinding::Column:
      columnBox_ = new QComboBox(this);
      columnBox_->setObjectName(QStringLiteral("columnBox_") + id);
      columnBox_->setMinimumWidth(40);
      columnBox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      // activated fires only on a user choice, so display's setCurrentIndex never writes a
      // mapping.
      connect(columnBox_, &QComboBox::activated, this, &ElementBlock::chooseColumn);
      first->addWidget(columnBox_, 1);
      break;
    case VariableBinding::Default:
    case VariableBinding::Fixed:
      field_ = new CommitLineEdit(this);
      field_->setObjectName((block.binding == VariableBinding::Fixed
                                 ? QStringLiteral("contentField_")
                                 : QStringLiteral("defaultField_")) +
                            id);
      field_->setMinimumWidth(40);
      connect(field_, &CommitLineEdit::committed, this, &ElementBlock::commitField);
      first->addWidget(field_, 1);
      break;
  }
  layout->addLayout(first);

  auto* second = new QHBoxLayout;
  second->setSpacing(6);
  kind_ = makeNote(QStringLiteral("kindLabel_") + id, QStringLiteral("muted"), this);
  kind_->setWordWrap(false);
  second->addWidget(kind_);
  variableChip_ = makeNote(QStringLiteral("variableChip_") + id, QStringLiteral("chip"), this);
  variableChip_->setWordWrap(false);
  second->addWidget(variableChip_);
  second->addStretch(1);
  layout->addLayout(second);
  others_ = makeNote(QStringLiteral("othersNote_") + id, QStringLiteral("muted"), this);
  layout->addWidget(others_);
  shared_ = makeNote(QStringLiteral("sharedNote_") + id, QStringLiteral("muted"), this);
  layout->addWidget(shared_);

  // The first display has no columns, so the drop-down holds only the unmatched marker until the
  // panel passes the column list.
  display(block, {});
}

void ElementBlock::display(const data::ElementDataBlock& block, const QStringList& columns) {
  block_ = block;
  setStyleFlag(this, "selected", block.selected);
  chip_->setText(elided(
      chip_, elementTypeMark(block.type, block.twoDimensional) + u' ' + block.elementName, 96));
  chip_->setToolTip(
      messages_(u"dp.tipSelectElement", {{QStringLiteral("name"), block.elementName}}));

  switch (block.binding) {
    case VariableBinding::Formula: {
      // An error takes precedence over the result text. An empty result shows the empty-value text
      // instead.
      const bool bad = !block.error.isEmpty();
      QString shown = block.resultText;
      if (bad)
        shown = messages_(u"dp.errorValue");
      else if (shown.isEmpty())
        shown = messages_(u"dp.emptyValue");
      valueButton_->setText(shown);
      valueButton_->setToolTip(
          bad ? block.error
              : messages_(u"dp.tipFormulaButton", {{QStringLiteral("expr"), block.expression}}));
      setStyleFlag(valueButton_, "bad", bad);
      break;
    }
    case VariableBinding::Counter:
      valueButton_->setText(block.nextNumber);
      valueButton_->setToolTip(
          messages_(u"dp.tipCounterButton", {{QStringLiteral("number"), block.nextNumber}}));
      break;
    case VariableBinding::Column: {
      // The leading empty string stands for the marker's item data. The list is compared with the
      // drop-down's current data so it is rebuilt only when the columns change.
      QStringList items{QString()};
      items.append(columns);
      QStringList current;
      for (int i = 0; i < columnBox_->count(); ++i)
        current.append(columnBox_->itemData(i).toString());
      if (current != items) {
        const QSignalBlocker blocker(columnBox_);
        columnBox_->clear();
        columnBox_->addItem(messages_(u"dp.unmatchedColumn"), QString());
        // Only the marker is a warning in the open list; the columns are plain choices.
        columnBox_->setItemData(0, QColor(0xb4, 0x53, 0x09), Qt::ForegroundRole);
        for (const QString& c : columns) columnBox_->addItem(c, c);
      }
      // The marker text is set on every call, so a language switch reaches it even when the list
      // is not rebuilt.
      columnBox_->setItemText(0, messages_(u"dp.unmatchedColumn"));
      const QSignalBlocker blocker(columnBox_);
      // findData gives -1 for a column that is not in the list. Clamping to 0 shows the marker
      // instead.
      columnBox_->setCurrentIndex(std::max(0, columnBox_->findData(block.column)));
      setStyleFlag(columnBox_, "warning", block.unmatched);
      columnBox_->setToolTip(block.column);
      break;
    }
    case VariableBinding::Default:
      field_->setPlaceholderText(messages_(u"dp.defaultPlaceholder"));
      // The stored default is shown; commits come back through commitField.
      field_->showStored(block.defaultText);
      break;
    case VariableBinding::Fixed:
      field_->setPlaceholderText(messages_(u"dp.fixedPlaceholder"));
      field_->showStored(block.content);
      break;
  }
  showSecondLine(block);
}

void ElementBlock::showSecondLine(const data::ElementDataBlock& block) {
  // Fixed content has no variable: its chip and shared-column note are hidden.
  const bool fixed = block.binding == VariableBinding::Fixed;
  QString kind;
  QString chip = block.variable;
  switch (block.binding) {
    case VariableBinding::Formula:
      kind = messages_(u"dp.kindFormula");
      chip = QStringLiteral("ƒ ") + block.variable;
      break;
    case VariableBinding::Counter:
      kind = messages_(u"dp.kindCounter");
      chip = QStringLiteral("№ ") + block.variable;
      break;
    case VariableBinding::Column:
    case VariableBinding::Default:
      kind = messages_(u"dp.kindVariable");
      break;
    case VariableBinding::Fixed:
      kind = messages_(u"dp.kindFixed");
      break;
  }
  kind_->setText(kind);
  kind_->setToolTip(fixed ? messages_(u"dp.tipFixed") : QString());
  // The chip text is elided to 150 px; the tooltip keeps the full text.
  variableChip_->setText(elided(variableChip_, chip, 150));
  variableChip_->setToolTip(chip);
  variableChip_->setVisible(!fixed);

  const bool hasOthers = !block.otherVariables.isEmpty();
  others_->setText(hasOthers ? messages_(u"dp.alsoUses",
                                         {{QStringLiteral("names"), braced(block.otherVariables)}})
                             : QString());
  others_->setVisible(hasOthers);
  // The shared note appears only for variable bindings that share a column with other elements.
  const bool shared = !fixed && !block.sharedWith.isEmpty();
  shared_->setText(
      shared ? messages_(u"dp.sharedColumn",
                         {{QStringLiteral("names"), block.sharedWith.join(QStringLiteral("、"))}})
             : QString());
  shared_->setVisible(shared);
}

void ElementBlock::chooseColumn(int index) {
  // The marker's data is empty, so picking it means "no column".
  const QString column = columnBox_->itemData(index).toString();
  // Only a real change writes: re-choosing what the drop-down already showed does nothing.
  const auto mapped = store_.current().mapping.get(block_.variable);
  const bool unchanged =
      column.isEmpty() ? !mapped.has_value() : mapped.value_or(block_.variable) == column;
  if (unchanged) return;
  // The empty marker choice is passed on as an empty column name.
  store_.setMapping(block_.variable, column);
}

void ElementBlock::commitField(const QString& text) {
  // A default-bound block stores the text as the variable's default, not in the element.
  if (block_.binding == VariableBinding::Default) {
    store_.setVariableDefault(block_.variable, text);
    return;
  }
  // Fixed content goes into the element itself: barcodes keep it under "value", other elements
  // under "text".
  const char* key = block_.type == document::ElementType::Barcode ? "value" : "text";
  store_.updateElement(block_.elementId, document::Json{{key, document::toStd(text)}});
}

}  // namespace kestrel::ui
