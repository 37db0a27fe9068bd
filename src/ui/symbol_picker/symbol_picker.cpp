// Symbol picker: browsing by category, searching, and the insert and replace edits.
#include "ui/symbol_picker/symbol_picker.h"

#include "render/symbol_library.h"
#include "render/symbol_operations.h"
#include "ui/symbol_picker/symbol_tile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrel::ui {
namespace {

// Tiles per grid row. Tile i goes to row i / 8, column i % 8; for example, tile 19 is at row 2,
// column 3.
constexpr int kColumns = 8;

// The selectors rely on the object names set below and on the dynamic "category" property of the
// category buttons. Renaming either drops the matching style.
const QString kStyle = QStringLiteral(
    "#symbolPicker { background: #ffffff; }"
    "#symbolNotice { background: #fffbe6; border: 1px solid #ffe58f; border-radius: 6px;"
    " color: #874d00; padding: 8px 10px; }"
    "#symbolPicker QToolButton[category=\"true\"] { border: 1px solid #d9dde3;"
    " border-radius: 14px; padding: 4px 12px; color: #374151; background: #ffffff; }"
    "#symbolPicker QToolButton[category=\"true\"]:hover { border-color: #1677ff; color: #1677ff; }"
    "#symbolPicker QToolButton[category=\"true\"]:checked { background: #1677ff;"
    " border-color: #1677ff; color: #ffffff; }"
    "#symbolSearch { border: 1px solid #d9dde3; border-radius: 6px; padding: 5px 8px; }"
    "#symbolSearch:focus { border-color: #1677ff; }"
    "#symbolInfo { color: #6b7280; }"
    "#symbolGridScroll { border: none; background: #ffffff; }"
    "#symbolGrid { background: #ffffff; }"
    "#symbolReplaceHint { color: #6b7280; }");

}  // namespace

// The order matters: buildHeader creates search_ and info_, buildFooter creates caption_, and only
// then does openCategory run refresh, which uses them.
SymbolPicker::SymbolPicker(Mode mode, const text::Messages& messages, QWidget* parent)
    : QDialog(parent), mode_(mode), messages_(messages) {
  setObjectName(QStringLiteral("symbolPicker"));
  setWindowTitle(
      messages_(mode_ == Mode::Insert ? u"symbolPickerTitle" : u"symbolPickerReplaceTitle"));
  setModal(true);
  setStyleSheet(kStyle);
  setFixedWidth(kWidth);
  resize(kWidth, 680);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(10);
  // buildHeader finds its layout through body->layout(), so the layout has to be installed first.
  buildHeader(this);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("symbolGridScroll"));
  // A resizable scroll widget takes the viewport's width, so the eight columns never scroll
  // sideways.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_ = new QWidget(scroll);
  grid_->setObjectName(QStringLiteral("symbolGrid"));
  gridLayout_ = new QGridLayout(grid_);
  gridLayout_->setContentsMargins(0, 0, 0, 0);
  gridLayout_->setSpacing(8);
  gridLayout_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll->setWidget(grid_);
  layout->addWidget(scroll, 1);

  buildFooter(this);

  const auto& categories = render::symbolCategories();
  // Opens the first category. With no categories at all, the empty id is used.
  openCategory(categories.isEmpty() ? QString() : categories.first().id);
}

void SymbolPicker::buildHeader(QWidget* body) {
  auto* layout = static_cast<QVBoxLayout*>(body->layout());
  auto* notice = new QLabel(messages_(u"symbolPickerNotice"), body);
  notice->setObjectName(QStringLiteral("symbolNotice"));
  notice->setWordWrap(true);
  layout->addWidget(notice);

  auto* categories = new QHBoxLayout;
  categories->setSpacing(6);
  for (const auto& category : render::symbolCategories()) {
    auto* button = new QToolButton(body);
    button->setObjectName(QStringLiteral("symbolCategory_") + category.id);
    // A dynamic property that the style sheet's [category="true"] selector matches.
    button->setProperty("category", true);
    button->setText(category.name);
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // When the search holds text, clearing it emits textChanged and refreshes the old category
    // before openCategory refreshes the new one.
    connect(button, &QToolButton::clicked, this, [this, id = category.id] {
      search_->clear();
      openCategory(id);
    });
    categories->addWidget(button);
    categoryButtons_.append(button);
  }
  categories->addStretch(1);
  layout->addLayout(categories);

  search_ = new QLineEdit(body);
  search_->setObjectName(QStringLiteral("symbolSearch"));
  search_->setPlaceholderText(messages_(u"symbolPickerSearch"));
  search_->setClearButtonEnabled(true);
  // Every edit of the query rebuilds the grid.
  connect(search_, &QLineEdit::textChanged, this, &SymbolPicker::refresh);
  layout->addWidget(search_);

  info_ = new QLabel(body);
  info_->setObjectName(QStringLiteral("symbolInfo"));
  info_->setWordWrap(true);
  layout->addWidget(info_);
}

void SymbolPicker::buildFooter(QWidget* body) {
  auto* footer = new QHBoxLayout;
  if (mode_ == Mode::Insert) {
    // The caption box exists only in Insert mode. caption_ stays null in Replace mode, and pick
    // checks for that.
    caption_ = new QCheckBox(messages_(u"symbolPickerCaption"), body);
    caption_->setObjectName(QStringLiteral("symbolCaption"));
    caption_->setChecked(true);
    footer->addWidget(caption_);
  } else {
    auto* hint = new QLabel(messages_(u"symbolPickerReplaceHint"), body);
    hint->setObjectName(QStringLiteral("symbolReplaceHint"));
    footer->addWidget(hint);
  }
  footer->addStretch(1);
  auto* close = new QPushButton(messages_(u"symbolPickerClose"), body);
  close->setObjectName(QStringLiteral("symbolClose"));
  // With autoDefault off, Enter in the search field does not press Close and reject the dialog.
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  footer->addWidget(close);
  static_cast<QVBoxLayout*>(body->layout())->addLayout(footer);
}

void SymbolPicker::openCategory(const QString& categoryId) {
  category_ = categoryId;
  refresh();
}

void SymbolPicker::setSearch(const QString& query) {
  search_->setText(query);
}

QStringList SymbolPicker::shownSymbolIds() const {
  return shown_;
}

QString SymbolPicker::infoText() const {
  return info_->text();
}

void SymbolPicker::refresh() {
  // A query of only spaces counts as empty and browses the open category.
  const QString query = search_->text().trimmed();
  QList<const render::SymbolDef*> symbols;
  if (query.isEmpty()) {
    symbols = render::symbolsInCategory(category_);
    QString note;
    // The note of the category whose id matches; when none matches, the note is empty.
    for (const auto& category : render::symbolCategories())
      if (category.id == category_) note = category.note;
    info_->setText(note);
  } else {
    symbols = render::searchSymbols(query);
    // n is the number of matches.
    info_->setText(
        messages_(u"symbolPickerFound", {{QStringLiteral("n"), QString::number(symbols.size())}}));
  }
  // The open category is highlighted only while the grid shows it.
  for (QToolButton* button : categoryButtons_)
    button->setChecked(query.isEmpty() &&
                       button->objectName() == QStringLiteral("symbolCategory_") + category_);

  // Old tiles are direct children of the grid widget. Deleting them also takes them out of the
  // grid layout before the new tiles are placed from cell 0.
  for (SymbolTile* tile : grid_->findChildren<SymbolTile*>(Qt::FindDirectChildrenOnly)) delete tile;
  shown_.clear();
  int index = 0;
  for (const render::SymbolDef* symbol : symbols) {
    auto* tile = new SymbolTile(*symbol, grid_);
    // The lambda holds its own copy of the id, not the SymbolDef pointer.
    connect(tile, &SymbolTile::clicked, this, [this, id = symbol->id] { pick(id); });
    gridLayout_->addWidget(tile, index / kColumns, index % kColumns);
    shown_.append(symbol->id);
    ++index;
  }
}

void SymbolPicker::pick(const QString& symbolId) {
  // withCaption is always false in Replace mode, because caption_ is null there.
  choice_ = Choice{symbolId, caption_ && caption_->isChecked()};
  // The signal goes out before accept closes the dialog.
  emit symbolChosen(choice_->symbolId, choice_->withCaption);
  accept();
}

std::optional<SymbolPicker::Choice> SymbolPicker::choose(Mode mode, const text::Messages& messages,
                                                         QWidget* parent) {
  SymbolPicker picker(mode, messages, parent);
  // Any close other than a pick, such as the Close button or Escape, gives nullopt.
  if (picker.exec() != QDialog::Accepted) return std::nullopt;
  return picker.choice();
}

bool SymbolPicker::insertInto(document::DocumentStore& store, const text::Messages& messages,
                              QWidget* parent) {
  const auto choice = choose(Mode::Insert, messages, parent);
  // Inserts only when a symbol was picked; otherwise returns false without touching the store. The
  // result is insertSymbol's own.
  return choice && render::insertSymbol(store, choice->symbolId, choice->withCaption);
}

bool SymbolPicker::replaceSymbolOf(document::DocumentStore& store, const QString& elementId,
                                   const text::Messages& messages, QWidget* parent) {
  const auto choice = choose(Mode::Replace, messages, parent);
  // Replaces only when a symbol was picked, returning replaceSymbol's own result; a cancelled
  // dialog returns false.
  return choice && render::replaceSymbol(store, elementId, choice->symbolId);
}

}  // namespace kestrel::ui
