// The template page: name, label size with presets, the sheet layout section with its presets
// and texts, media settings, and the page for several selected elements.
#include "properties_fixture.h"

#include "document/sheet_layout.h"
#include "document/template_codec.h"
#include "ui/properties/media_section.h"
#include "ui/properties/multi_selection_page.h"
#include "ui/properties/number_field.h"
#include "ui/properties/template_page.h"
#include "ui/properties/text_fields.h"
#include "ui/sheet/sheet_layout_editor.h"
#include "ui/sheet/sheet_preview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace kestrel::ui {
namespace {

using document::ElementType;
using document::Json;

// page() returns null whenever the panel shows a page other than the template page, because
// qobject_cast fails on any other type.
class PropertiesTemplateTest : public testing::PropertiesFixture {
 protected:
  TemplatePage* page() const { return qobject_cast<TemplatePage*>(panel->page()); }
  const document::LabelTemplate& tpl() const { return store.current(); }
  // Collects only labels that are visible up to the panel, so the text of hidden sections is left
  // out.
  QStringList texts(QWidget* w) const {
    QStringList out;
    for (auto* label : w->findChildren<QLabel*>())
      if (label->isVisibleTo(panel.get())) out.append(label->text());
    return out;
  }
};

TEST_F(PropertiesTemplateTest, NameAndLabelSize) {
  ASSERT_NE(page(), nullptr);
  typeAndEnter(page()->nameField(), QStringLiteral("货架标签"));
  EXPECT_EQ(tpl().name, QStringLiteral("货架标签"));
  // Pressing Enter commits the name at once.
  EXPECT_EQ(steps(), 0);  // a rename is not an undo step

  // 5000 is clamped to 1000, and the field is rewritten with the clamped value.
  typeAndLeave(page()->widthField(), QStringLiteral("5000"));
  EXPECT_EQ(tpl().label.widthMm, 1000);
  EXPECT_EQ(page()->widthField()->text(), QStringLiteral("1000"));
  // Text that is not a number leaves the height at 40, and the field shows 40 again.
  typeAndLeave(page()->heightField(), QStringLiteral("abc"));
  EXPECT_EQ(tpl().label.heightMm, 40);
  EXPECT_EQ(page()->heightField()->text(), QStringLiteral("40"));
  // A corner radius of 25 is clamped to 20.
  typeAndEnter(page()->cornerField(), QStringLiteral("25"));
  EXPECT_EQ(tpl().label.cornerRadius, 20);
  // Two steps: the width and the corner. The rejected height added none, and the rename added
  // none.
  EXPECT_EQ(steps(), 2);
  // A size of 1000 × 40 matches no preset, so the box shows the custom entry.
  EXPECT_EQ(page()->sizePresetBox()->currentText(), QStringLiteral("自定义"));

  // Typing a preset's size shows it; the next one down is one step with both sides.
  typeAndEnter(page()->widthField(), QStringLiteral("60"));
  EXPECT_EQ(page()->sizePresetBox()->currentText(), QStringLiteral("60 × 40 mm"));
  // Down moves to the next preset, 70 × 50. That choice writes width and height together.
  page()->sizePresetBox()->setFocus();
  QTest::keyClick(page()->sizePresetBox(), Qt::Key_Down);
  EXPECT_EQ(tpl().label.widthMm, 70);
  EXPECT_EQ(tpl().label.heightMm, 50);
  // Four steps: the two from before, the width of 60, and the preset.
  EXPECT_EQ(steps(), 4);
  EXPECT_EQ(page()->sizePresetBox()->currentText(), QStringLiteral("70 × 50 mm"));
}

TEST_F(PropertiesTemplateTest, SheetLayoutSection) {
  SheetLayoutEditor* sheet = page()->sheetEditor();
  EXPECT_FALSE(page()->mediaSection()->isHidden());
  EXPECT_TRUE(texts(page()).contains(
      QStringLiteral("一次打一张，纸张就是标签尺寸。要在一页上排多张，改成整页多联。")));
  // Typing 整 picks the mode entry that starts with it. The change to sheet mode is one step and
  // hides the media section.
  chooseByTyping(sheet->modeBox(), QStringLiteral("整"));
  EXPECT_EQ(tpl().sheet.mode, QStringLiteral("sheet"));
  EXPECT_EQ(steps(), 1);
  EXPECT_TRUE(page()->mediaSection()->isHidden());
  EXPECT_FALSE(page()->sheetPresetBox()->isHidden());
  // Entry 0 is a prompt, not a preset, so pressing Down once selects the first real preset.
  EXPECT_EQ(page()->sheetPresetBox()->itemText(0),
            QStringLiteral("选择预设（会同时修改标签尺寸）…"));

  // The first preset: label size and sheet, two steps, and an A4 page.
  page()->sheetPresetBox()->setFocus();
  // The preset writes the label size and the sheet as two steps (1 to 3). Afterwards the box goes
  // back to its prompt at index 0.
  QTest::keyClick(page()->sheetPresetBox(), Qt::Key_Down);
  EXPECT_EQ(steps(), 3);
  EXPECT_EQ(tpl().label.widthMm, 99.1);
  EXPECT_EQ(tpl().label.heightMm, 38.1);
  EXPECT_EQ(tpl().sheet.cols, 2);
  EXPECT_EQ(tpl().sheet.marginTopMm, 15.1);
  EXPECT_EQ(page()->sheetPresetBox()->currentIndex(), 0);
  const QStringList shown = texts(sheet);
  EXPECT_TRUE(shown.contains(QStringLiteral(
      "纸张 210 × 297 mm，由标签 99.1×38.1、2 列 × 7 行、间距和页边距算出，与 A4（210×297） 一致")))
      << shown.join(u'|').toStdString();
  // 14 labels per page come from 2 columns × 7 rows.
  EXPECT_TRUE(shown.contains(QStringLiteral("每页 14 张（2 列 × 7 行）")));
  // The page preview fits 250 × 220.
  EXPECT_LE(sheet->preview()->sizeHint().height(), 223);
  EXPECT_LE(sheet->preview()->sizeHint().width(), 253);

  // Rounded and clamped whole numbers; gaps and margins in their ranges.
  typeAndEnter(sheet->field(QStringLiteral("cols")), QStringLiteral("30"));
  EXPECT_EQ(tpl().sheet.cols, 24);
  typeAndEnter(sheet->field(QStringLiteral("rows")), QStringLiteral("2.6"));
  EXPECT_EQ(tpl().sheet.rows, 3);
  typeAndEnter(sheet->field(QStringLiteral("gapYMm")), QStringLiteral("-4"));
  EXPECT_EQ(tpl().sheet.gapYMm, 0);
  // Five steps: the three from before, plus the columns and the rows. The negative gap clamps to
  // the existing 0, so it adds no step.
  EXPECT_EQ(steps(), 5);  // the gap was already 0
  // A margin of 250 is clamped to 200. The page count then reads 24 × 3 = 72.
  typeAndEnter(sheet->field(QStringLiteral("marginLeftMm")), QStringLiteral("250"));
  EXPECT_EQ(tpl().sheet.marginLeftMm, 200);
  EXPECT_TRUE(texts(sheet).contains(QStringLiteral("每页 72 张（24 列 × 3 行）")));
  // Undo restores the preset's margin, and the field updates from the store to show it.
  store.undo();
  EXPECT_EQ(sheet->field(QStringLiteral("marginLeftMm"))->text(), QStringLiteral("4.65"));
}

TEST_F(PropertiesTemplateTest, StartCellInThePrintDialogsEditor) {
  // The grid has 5 columns × 2 rows, which makes 10 cells. That is why the start field below is
  // found by its range of 1 to 10.
  document::LabelTemplate t = document::newTemplate(20, 10);
  t.sheet.mode = QStringLiteral("sheet");
  t.sheet.cols = 5;
  t.sheet.rows = 2;
  store.loadTemplate(t);
  SheetLayoutEditor editor(store, messages, {.previewBox = QSize(280, 360), .startCell = true});
  editor.resize(300, 600);
  editor.show();
  QList<int> chosen;
  QObject::connect(&editor, &SheetLayoutEditor::startCellChanged,
                   [&](int cell) { chosen.append(cell); });
  editor.setJobLabels(17);
  SheetPreview* preview = editor.preview();
  // Cells count from 0 in cellRect but from 1 as a start cell, so clicking cell 3 makes the start
  // cell 4. The signal fires once.
  QTest::mouseClick(preview, Qt::LeftButton, {}, preview->cellRect(3).center().toPoint());
  EXPECT_EQ(editor.startCell(), 4);
  EXPECT_EQ(chosen, QList<int>{4});
  // The start cell lives in the editor, not in the document, so choosing it adds no undo step.
  EXPECT_EQ(steps(), 0);
  NumberField* start = nullptr;
  for (auto* f : editor.findChildren<NumberField*>())
    if (f->maximum() == 10 && f->minimum() == 1) start = f;
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->text(), QStringLiteral("4"));
  // 99 is clamped to the field's maximum of 10.
  typeAndEnter(start, QStringLiteral("99"));
  EXPECT_EQ(editor.startCell(), 10);
}

TEST_F(PropertiesTemplateTest, EachSheetFieldEditIsOneUndoStep) {
  store.setSheet(Json{{"mode", "sheet"}, {"cols", 2}, {"rows", 3}});
  SheetLayoutEditor* sheet = page()->sheetEditor();
  struct Case {
    const char* key;
    const char* typed;
    double stored;
    const char* shown;
  };
  // Each case gives the typed text, the stored number and the shown text. For example, 1.256 is
  // stored and shown as 1.26, 300 is clamped to 200, and 4.4 rows is rounded to 4.
  const Case cases[] = {
      {"gapXMm", "2.5", 2.5, "2.5"},
      {"gapYMm", "1.256", 1.26, "1.26"},
      {"marginRightMm", "300", 200, "200"},
      {"marginBottomMm", "7", 7, "7"},
      {"rows", "4.4", 4, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    NumberField* field = sheet->field(QString::fromLatin1(c.key));
    ASSERT_NE(field, nullptr);
    const qsizetype before = steps();
    typeAndEnter(field, QString::fromLatin1(c.typed));
    // Reads the value back through the sheet's JSON form, so one key string picks the stored value
    // for any field.
    EXPECT_EQ(document::sheetToJson(tpl().sheet)[c.key].get<double>(), c.stored);
    EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(steps(), before + 1);
    typeAndEnter(field, QString::fromLatin1(c.shown));  // the same value writes nothing
    EXPECT_EQ(steps(), before + 1);
    store.undo();
    EXPECT_EQ(steps(), before);
    // After undo, the field shows the earlier value again.
    EXPECT_NE(sheet->field(QString::fromLatin1(c.key))->text(), QString::fromLatin1(c.shown));
  }
}

TEST_F(PropertiesTemplateTest, MediaSettings) {
  MediaSection* media = page()->mediaSection();
  // Typing 黑 picks the entry starting with it. This creates the media settings as blackmark and
  // shows the field labelled 黑标高度.
  chooseByTyping(media->typeBox(), QStringLiteral("黑"));
  ASSERT_TRUE(tpl().media.has_value());
  EXPECT_EQ(tpl().media->type, QStringLiteral("blackmark"));
  EXPECT_TRUE(texts(media).contains(QStringLiteral("黑标高度")));
  typeAndEnter(media->gapField(), QStringLiteral("3.3"));
  EXPECT_EQ(tpl().media->gapMm, 3.3);
  typeAndEnter(media->darknessField(), QStringLiteral("3.6"));
  // A darkness of 3.6 is rounded to 4, and the field shows the rounded value.
  EXPECT_EQ(tpl().media->darkness, 4);
  EXPECT_EQ(media->darknessField()->text(), QStringLiteral("4"));
  typeAndEnter(media->darknessField(), QStringLiteral("-9"));
  // A darkness of -9 is clamped to -1.
  EXPECT_EQ(tpl().media->darkness, -1);
  // Four steps: the type, the gap and the two darkness edits.
  EXPECT_EQ(steps(), 4);
  // End selects the last type, continuous. That type hides the gap field.
  QTest::keyClick(media->typeBox(), Qt::Key_End);
  EXPECT_EQ(tpl().media->type, QStringLiteral("continuous"));
  EXPECT_FALSE(media->gapField()->isVisibleTo(panel.get()));
}

TEST_F(PropertiesTemplateTest, SeveralSelectedElements) {
  // Two text elements and a rectangle are added. Only text2 sets a font family and bold.
  const auto text1 = add(ElementType::Text, Json{{"w", 30}});
  const auto text2 =
      add(ElementType::Text, Json{{"w", 12}, {"fontFamily", "黑体"}, {"bold", true}});
  const auto rect = add(ElementType::Rect, Json{{"w", 20}});
  // The selection order here differs from document order. The style controls still follow text1,
  // the first text element in the document.
  store.select({text2.id, rect.id, text1.id});
  auto* multi = qobject_cast<MultiSelectionPage*>(panel->page());
  ASSERT_NE(multi, nullptr);
  EXPECT_TRUE(texts(multi).contains(QStringLiteral("已选 3 个组件")));
  EXPECT_TRUE(texts(multi).contains(QStringLiteral("批量文本样式（2 个）")));
  // Values of the first text element in document order.
  EXPECT_EQ(multi->fontBox()->currentText(), QStringLiteral("微软雅黑"));
  EXPECT_FALSE(multi->boldBox()->isChecked());

  // One edit sets the font size on both text elements and adds a single undo step.
  typeAndEnter(multi->fontSizeField(), QStringLiteral("14"));
  EXPECT_EQ(stored(text1.id).text()->fontSize, 14);
  EXPECT_EQ(stored(text2.id).text()->fontSize, 14);
  EXPECT_EQ(steps(), 1);
  // Clicking bold sets it on every selected text element, including text1, which was not bold. The
  // click is one step.
  QTest::mouseClick(multi->boldBox(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(stored(text1.id).text()->bold);
  EXPECT_TRUE(multi->boldBox()->isChecked());
  EXPECT_EQ(steps(), 2);

  QTest::mouseClick(multi->sameWidthButton(), Qt::LeftButton);
  EXPECT_EQ(steps(), 3);
  // The button makes all three widths equal, as one undo step.
  EXPECT_EQ(stored(text1.id).w, stored(rect.id).w);
  EXPECT_EQ(stored(text2.id).w, stored(rect.id).w);

  store.select({rect.id, text1.id});
  multi = qobject_cast<MultiSelectionPage*>(panel->page());
  // With one text element in a selection of two, the text style section counts 1.
  EXPECT_TRUE(texts(multi).contains(QStringLiteral("批量文本样式（1 个）")));
  store.select({rect.id});
  // With a single element selected, the panel switches to the element page.
  EXPECT_EQ(qobject_cast<MultiSelectionPage*>(panel->page()), nullptr);
  EXPECT_NE(elementPage(), nullptr);
}

}  // namespace
}  // namespace kestrel::ui
