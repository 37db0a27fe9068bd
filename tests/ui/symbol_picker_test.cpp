// The symbol picker: browsing categories, searching, choosing with or without the caption,
// and replacing a symbol in place.
#include "modal_script_fixture.h"

#include "document/document_store.h"
#include "document/element_factory.h"
#include "render/symbol_library.h"
#include "ui/symbol_picker/symbol_picker.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using testing::ModalScript;

// Finds a tile by its object name, symbolTile_ followed by the symbol id. The result is null if no
// such tile exists.
QAbstractButton* tile(QWidget* picker, const char* id) {
  return picker->findChild<QAbstractButton*>(QStringLiteral("symbolTile_") +
                                             QString::fromLatin1(id));
}

TEST(SymbolPickerTest, OpensOnTheFirstCategoryAndBrowses) {
  const text::Messages messages;
  SymbolPicker picker(SymbolPicker::Mode::Insert, messages);
  picker.show();
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("符号"));
  EXPECT_EQ(picker.width(), 920);
  EXPECT_EQ(
      picker.findChild<QLabel*>(QStringLiteral("symbolNotice"))->text(),
      QStringLiteral(
          "这些图形只帮助排版和打印，不表示产品已经获证或得到授权。印制前请确认本企业有权使用，"
          "并与获证原图或法规要求核对。无权使用或用错图形，后果由使用者承担。"));
  EXPECT_EQ(picker.findChild<QLineEdit*>(QStringLiteral("symbolSearch"))->placeholderText(),
            QStringLiteral("搜索，例如 CE、批号、洗涤、电池"));

  const auto& categories = render::symbolCategories();
  ASSERT_FALSE(categories.isEmpty());
  // The picker opens on the first category of the library.
  EXPECT_EQ(picker.openCategory(), categories.first().id);
  // Checks the first and the last category. If the library has only one category, the same one is
  // checked twice.
  for (const auto& category : {categories.first(), categories.last()}) {
    auto* button = picker.findChild<QToolButton*>(QStringLiteral("symbolCategory_") + category.id);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(picker.infoText(), category.note);
    QStringList expected;
    // The expected tiles are the category's symbols in library order.
    for (const auto* symbol : render::symbolsInCategory(category.id)) expected << symbol->id;
    EXPECT_EQ(picker.shownSymbolIds(), expected);
  }
}

TEST(SymbolPickerTest, SearchFindsByNameIdAndAlias) {
  const text::Messages messages;
  SymbolPicker picker(SymbolPicker::Mode::Insert, messages);
  picker.show();
  auto* search = picker.findChild<QLineEdit*>(QStringLiteral("symbolSearch"));
  struct Case {
    const char16_t* query;
    QStringList ids;
  };
  // One case matches a single id, one matches two ids through a shared search word, and one
  // matches nothing.
  const Case cases[] = {
      {u"lot", {QStringLiteral("lot")}},
      {u"沙漏", {QStringLiteral("expiry"), QStringLiteral("best-before")}},
      {u"没有这个符号", {}},
  };
  for (const auto& c : cases) {
    // Clears the field before each case so queries do not run together.
    search->clear();
    const QString query = QString::fromUtf16(c.query);
    // Chinese arrives through the input method, which QTest cannot type; it inserts whole text.
    if (query.front().unicode() < 0x80) {
      QTest::keyClicks(search, query);
    } else {
      search->insert(query);
    }
    EXPECT_EQ(picker.shownSymbolIds(), c.ids);
    // The info line counts the matches, including zero for the last case.
    EXPECT_EQ(picker.infoText(), QStringLiteral("找到 %1 个符号").arg(c.ids.size()));
    // While searching no category is highlighted.
    for (auto* button : picker.findChildren<QToolButton*>()) {
      // Category buttons are recognised by their category property, not by their object name.
      if (button->property("category").toBool()) {
        EXPECT_FALSE(button->isChecked());
      }
    }
  }
  search->clear();
  // Clearing the search brings back the first category's note.
  EXPECT_EQ(picker.infoText(), render::symbolCategories().first().note);
}

TEST(SymbolPickerTest, ClickingATileChoosesItWithTheCaptionSwitch) {
  const text::Messages messages;
  for (const bool withCaption : {true, false}) {
    // Each pass uses a fresh picker, so the caption switch starts checked every time.
    SymbolPicker picker(SymbolPicker::Mode::Insert, messages);
    picker.show();
    auto* caption = picker.findChild<QCheckBox*>(QStringLiteral("symbolCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("同时加上旁边的文字"));
    EXPECT_TRUE(caption->isChecked());
    // One click unchecks the caption switch.
    if (!withCaption) QTest::mouseClick(caption, Qt::LeftButton);
    // A single click on a tile both records the choice and accepts the dialog.
    QTest::mouseClick(tile(&picker, "ce"), Qt::LeftButton);
    ASSERT_TRUE(picker.choice());
    EXPECT_EQ(picker.choice()->symbolId, QStringLiteral("ce"));
    EXPECT_EQ(picker.choice()->withCaption, withCaption);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
  }
}

TEST(SymbolPickerTest, ReplaceModeSwapsTheSymbolInPlace) {
  document::DocumentStore store(document::newTemplate());
  const auto* ce = render::getSymbol(QStringLiteral("ce"));
  ASSERT_NE(ce, nullptr);
  // Adding the element is the first undo step.
  store.addElement(document::makeElement(document::ElementType::Symbol,
                                         document::Json{{"symbolId", "ce"}, {"name", "CE"}},
                                         document::SymbolInfo{ce->name, ce->aspect(), ce->h}));
  const QString id = store.current().elements.first().id;

  const text::Messages messages;
  bool sawReplaceWindow = false;
  // The script receives the modal dialog once it opens. It records whether this is the replace
  // window: the title, no caption switch, and the replace hint. It then returns the ukca tile for
  // clicking.
  ModalScript script({[&](QWidget* modal) -> QAbstractButton* {
    sawReplaceWindow = modal->windowTitle() == QStringLiteral("更换符号") &&
                       !modal->findChild<QCheckBox*>() &&
                       modal->findChild<QLabel*>(QStringLiteral("symbolReplaceHint"))->text() ==
                           QStringLiteral("点一个符号替换当前图形，旁边已有的文字不会改。");
    return tile(modal, "ukca");
  }});
  // The call returns true once a symbol has been chosen and applied.
  EXPECT_TRUE(SymbolPicker::replaceSymbolOf(store, id, messages, nullptr));
  EXPECT_TRUE(sawReplaceWindow);
  const auto& e = store.current().elements.first();
  EXPECT_EQ(e.symbol()->symbolId, QStringLiteral("ukca"));
  // The height, width and name change with the new symbol.
  EXPECT_DOUBLE_EQ(e.h, 8);
  EXPECT_DOUBLE_EQ(e.w, 22.5);
  EXPECT_EQ(e.name, QStringLiteral("UKCA"));
  // Two steps: the insert and the replacement.
  EXPECT_EQ(store.past().size(), 2);
}

}  // namespace
}  // namespace kestrel::ui
