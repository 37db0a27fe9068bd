// Function and example browser of the calculated-field editor.
#include "ui/data/function_browser.h"

#include "ui/data/flow_layout.h"
#include "ui/data/panel_widgets.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

// Fills a side list with the formula examples, with the functions of one group, or with search
// results while the search box has text, and turns a click on an entry into exampleChosen or
// functionChosen. Each list item carries its kind under KindRole and, by kind, an index into
// formulaExamples() or the function's signature, so choose can act on it without parsing the text.
// Button ids and group_ share one numbering: 0 is the examples, and id n is
// formulaFunctionGroups()[n − 1]. The constructor ends in retranslate, which refills through
// showGroup, so the list is filled before it is first shown. The roles start above Qt::UserRole so
// they do not collide with Qt's own item roles.
enum ItemRole { KindRole = Qt::UserRole + 1, IndexRole, SignatureRole };
enum class ItemKind { Example, Function };

// The item text is the signature, the description and, when present, the example with its result,
// each on its own line ("sig\ndesc\nexample → result"); a result without an example is dropped.
QListWidgetItem* functionItem(const data::FormulaFunction& f) {
  QString text = f.signature + u'\n' + f.description;
  if (!f.example.isEmpty()) {
    text += u'\n' + f.example;
    if (!f.exampleResult.isEmpty()) text += QStringLiteral(" → ") + f.exampleResult;
  }
  auto* item = new QListWidgetItem(text);
  item->setData(KindRole, static_cast<int>(ItemKind::Function));
  item->setData(SignatureRole, f.signature);
  item->setToolTip(f.signature);
  return item;
}

}  // namespace

FunctionBrowser::FunctionBrowser(const text::Messages& messages, QWidget* parent)
    : QWidget(parent), messages_(messages) {
  setObjectName(QStringLiteral("functionBrowser"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("functionSearch"));
  search_->setClearButtonEnabled(true);
  connect(search_, &QLineEdit::textChanged, this, &FunctionBrowser::fill);
  layout->addWidget(search_);

  groups_ = new QWidget(this);
  auto* flow = new FlowLayout(groups_, 4);
  groupButtons_ = new QButtonGroup(this);
  groupButtons_->setExclusive(true);
  // One button more than there are function groups: with six groups the ids run from 0 to 6, and
  // id 3 stands for groups[2].
  const int groupCount = static_cast<int>(data::formulaFunctionGroups().size()) + 1;
  for (int i = 0; i < groupCount; ++i) {
    auto* button = makeSmallButton(QStringLiteral("functionGroup_%1").arg(i), groups_);
    button->setCheckable(true);
    groupButtons_->addButton(button, i);
    flow->addWidget(button);
  }
  connect(groupButtons_, &QButtonGroup::idClicked, this, &FunctionBrowser::showGroup);
  layout->addWidget(groups_);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("functionList"));
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setResizeMode(QListView::Adjust);
  list_->setUniformItemSizes(false);
  list_->setSpacing(2);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(list_, &QListWidget::itemClicked, this, &FunctionBrowser::choose);
  layout->addWidget(list_, 1);
  noMatch_ = makeNote(QStringLiteral("noFunctionMatch"), QStringLiteral("muted"), this);
  noMatch_->hide();
  layout->addWidget(noMatch_);

  retranslate();
}

void FunctionBrowser::retranslate() {
  search_->setPlaceholderText(messages_(u"fe.search"));
  noMatch_->setText(messages_(u"fe.noMatch"));
  const QStringList& groups = data::formulaFunctionGroups();
  for (QAbstractButton* button : groupButtons_->buttons()) {
    const int id = groupButtons_->id(button);
    // Labels are set from the ids, so a language switch relabels the buttons without rebuilding
    // them; value() gives an empty label for an id past the list.
    button->setText(id == 0 ? messages_(u"fe.examples") : groups.value(id - 1));
  }
  showGroup(group_);
}

void FunctionBrowser::showGroup(int group) {
  group_ = group;
  // Checked here as well as by a click, so calls from outside keep the buttons in step; an id with
  // no button checks nothing but still refills.
  if (QAbstractButton* button = groupButtons_->button(group)) button->setChecked(true);
  fill();
}

void FunctionBrowser::fill() {
  list_->clear();
  const QString query = search_->text().trimmed();
  // A search covers the functions without regard to group_, so the group buttons are hidden while
  // it has text, and group_ is kept for when it is cleared.
  groups_->setVisible(query.isEmpty());
  if (!query.isEmpty()) {
    const auto found = data::searchFormulaFunctions(query);
    for (const auto& f : found) list_->addItem(functionItem(*f));
    noMatch_->setVisible(found.empty());
    return;
  }
  noMatch_->hide();
  if (group_ == 0) {
    const auto& examples = data::formulaExamples();
    for (qsizetype i = 0; i < examples.size(); ++i) {
      const auto& e = examples[i];
      QString text = e.title + u'\n' + e.expression;
      if (!e.note.isEmpty()) text += u'\n' + e.note;
      auto* item = new QListWidgetItem(text, list_);
      item->setData(KindRole, static_cast<int>(ItemKind::Example));
      // Only the index is stored; choose looks the example up again.
      item->setData(IndexRole, static_cast<int>(i));
    }
    return;
  }
  for (const auto& f :
       data::formulaFunctionsInGroup(data::formulaFunctionGroups().value(group_ - 1)))
    list_->addItem(functionItem(*f));
}

void FunctionBrowser::choose(QListWidgetItem* item) {
  if (!item) return;
  if (static_cast<ItemKind>(item->data(KindRole).toInt()) == ItemKind::Example) {
    const auto& examples = data::formulaExamples();
    const int index = item->data(IndexRole).toInt();
    // The index is checked against the current list, so an item whose index is out of range emits
    // nothing.
    if (index >= 0 && index < examples.size()) emit exampleChosen(examples[index]);
    return;
  }
  emit functionChosen(item->data(SignatureRole).toString());
}

}  // namespace kestrel::ui
