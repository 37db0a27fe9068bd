// The element pages: one field of every element type edited by typing, each change one undo
// step, nothing written when the value is typed again, text that is not a number restored,
// numbers clamped, the size rules, the symbology switch and the display condition.
#include "properties_fixture.h"

#include "render/symbol_library.h"
#include "ui/properties/barcode_part.h"
#include "ui/properties/element_common_part.h"
#include "ui/properties/image_part.h"
#include "ui/properties/number_field.h"
#include "ui/properties/shape_parts.h"
#include "ui/properties/text_fields.h"
#include "ui/properties/text_part.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using document::ElementType;
using document::Json;
using document::LabelElement;

// part<Part>() casts the page's kind-specific part and yields null when the page shows another
// kind.
class PropertiesElementTest : public testing::PropertiesFixture {
 protected:
  ElementCommonPart* common() const { return elementPage()->common(); }
  template <typename Part>
  Part* part() const {
    return qobject_cast<Part*>(elementPage()->kindPart());
  }
};

// One row of the table: the element type and its initial fields, how to reach the field on its
// page, the text typed, and the check run on the stored element afterwards.
struct FieldCase {
  const char* name;
  ElementType type;
  Json fields;
  // The field to type into on the element's page.
  std::function<NumberField*(ElementPage*)> field;
  QString typed;
  std::function<void(const LabelElement&)> check;
};

// Each case adds its own element, types into one field and expects one undo step and the checked
// stored value. Retyping the field's shown text must add nothing.
TEST_F(PropertiesElementTest, EachTypeWritesOneFieldAsOneUndoStep) {
  const FieldCase cases[] = {
      {"text font size", ElementType::Text, Json::object(),
       [](ElementPage* p) { return qobject_cast<TextPart*>(p->kindPart())->fontSizeField(); },
       QStringLiteral("12.5"), [](const LabelElement& e) { EXPECT_EQ(e.text()->fontSize, 12.5); }},
      {"barcode text size clamped to 30", ElementType::Barcode, Json::object(),
       [](ElementPage* p) { return qobject_cast<BarcodePart*>(p->kindPart())->textSizeField(); },
       QStringLiteral("45"), [](const LabelElement& e) { EXPECT_EQ(e.barcode()->textSize, 30); }},
      {"image width keeps the aspect", ElementType::Image, Json{{"w", 10}, {"h", 5}},
       [](ElementPage* p) { return p->common()->widthField(); }, QStringLiteral("20"),
       [](const LabelElement& e) {
         EXPECT_EQ(e.w, 20);
         // 10 × 5 widened to 20 keeps the 2:1 ratio, so the height becomes 10.
         EXPECT_EQ(e.h, 10);
       }},
      {"line thickness is its height", ElementType::Line, Json::object(),
       [](ElementPage* p) { return p->common()->heightField(); }, QStringLiteral("0.8"),
       [](const LabelElement& e) {
         EXPECT_EQ(e.line()->strokeWidth, 0.8);
         // For a line the height field is the stroke width, so both hold 0.8.
         EXPECT_EQ(e.h, 0.8);
       }},
      {"rectangle corner radius", ElementType::Rect, Json::object(),
       [](ElementPage* p) { return qobject_cast<ShapePart*>(p->kindPart())->cornerField(); },
       QStringLiteral("2.346"),
       [](const LabelElement& e) { EXPECT_EQ(e.rect()->cornerRadius, 2.35); }},
      {"ellipse border thickness", ElementType::Ellipse, Json::object(),
       [](ElementPage* p) { return qobject_cast<ShapePart*>(p->kindPart())->strokeField(); },
       QStringLiteral("1.5"),
       [](const LabelElement& e) { EXPECT_EQ(e.ellipse()->strokeWidth, 1.5); }},
      {"circle height sets both sides", ElementType::Ellipse, Json::object(),
       [](ElementPage* p) { return p->common()->heightField(); }, QStringLiteral("9"),
       [](const LabelElement& e) {
         EXPECT_EQ(e.w, 9);
         // A new ellipse starts as a circle, so setting the height to 9 also sets the width to 9.
         EXPECT_EQ(e.h, 9);
       }},
      {"symbol keeps its drawing's ratio", ElementType::Symbol, Json{{"w", 8}, {"h", 8}},
       [](ElementPage* p) { return p->common()->heightField(); }, QStringLiteral("10"),
       [](const LabelElement& e) {
         EXPECT_EQ(e.h, 10);
         // The width follows the height by the symbol drawing's own ratio, which
         // render::symbolAspect gives, within 0.01.
         EXPECT_NEAR(e.w / e.h, render::symbolAspect(e.symbol()->symbolId), 0.01);
       }},
      {"width stops at the largest label", ElementType::Rect, Json::object(),
       [](ElementPage* p) { return p->common()->widthField(); }, QStringLiteral("1e9"),
       [](const LabelElement& e) { EXPECT_EQ(e.w, 1000); }},
      {"x stops on the far side of the largest label", ElementType::Rect, Json::object(),
       [](ElementPage* p) { return p->common()->xField(); }, QStringLiteral("-5000"),
       [](const LabelElement& e) { EXPECT_EQ(e.x, -1000); }},
      {"rotation keeps two decimals", ElementType::Rect, Json::object(),
       [](ElementPage* p) { return p->common()->rotationField(); }, QStringLiteral("-12.346"),
       [](const LabelElement& e) { EXPECT_EQ(e.rotation, -12.35); }},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelElement e = add(c.type, c.fields);
    ASSERT_NE(elementPage(), nullptr);
    NumberField* field = c.field(elementPage());
    ASSERT_NE(field, nullptr);
    typeAndEnter(field, c.typed);
    EXPECT_EQ(steps(), 1);
    // 2.346 and -12.346 are stored rounded to two decimals, 2.35 and -12.35. Width and x stop at
    // 1000 and -1000 however far beyond they are typed.
    c.check(stored(e.id));
    // The field shows the stored value; typing it again writes nothing.
    typeAndLeave(field, field->text());
    EXPECT_EQ(steps(), 1);
  }
}

TEST_F(PropertiesElementTest, TextThatIsNotANumberBringsTheValueBack) {
  const LabelElement e = add(ElementType::Rect, Json{{"x", 4}, {"w", 30}});
  NumberField* x = common()->xField();
  typeAndLeave(x, QStringLiteral("abc"));
  // Unparseable text restores the stored 4 and writes no step.
  EXPECT_EQ(x->text(), QStringLiteral("4"));
  EXPECT_EQ(stored(e.id).x, 4);
  EXPECT_EQ(steps(), 0);
  // The smallest width is 0.1 mm.
  typeAndEnter(common()->widthField(), QStringLiteral("0"));
  EXPECT_EQ(stored(e.id).w, 0.1);
  // 0 is raised to the 0.1 mm minimum, and the field then shows the clamped value.
  EXPECT_EQ(common()->widthField()->text(), QStringLiteral("0.1"));
  // Arrow keys step by 0.5 mm and commit each step.
  common()->xField()->setFocus();
  QTest::keyClick(common()->xField(), Qt::Key_Up);
  EXPECT_EQ(stored(e.id).x, 4.5);
  // Up from 4 gives 4.5 and commits at once, the second step after the width.
  EXPECT_EQ(steps(), 2);
}

TEST_F(PropertiesElementTest, FieldsShowTheStoreAgainAfterUndo) {
  const LabelElement e = add(ElementType::Text, Json{{"name", "品名"}});
  typeAndEnter(common()->nameField(), QStringLiteral("规格"));
  EXPECT_EQ(stored(e.id).name, QStringLiteral("规格"));
  store.undo();
  // Undo rewrites the name field from the store.
  EXPECT_EQ(common()->nameField()->text(), QStringLiteral("品名"));
  // An unrelated change leaves a value being typed alone.
  common()->yField()->setFocus();
  typeText(common()->yField(), QStringLiteral("7"));
  const QString typing = common()->yField()->text();
  // An outside update to x refreshes the x field but must not replace the y field's half-typed
  // text.
  store.updateElement(e.id, Json{{"x", 9}});
  EXPECT_EQ(common()->yField()->text(), typing);
  EXPECT_EQ(common()->xField()->text(), QStringLiteral("9"));
}

TEST_F(PropertiesElementTest, SymbologySwitchMakesTwoDimensionalCodesSquare) {
  const LabelElement e = add(ElementType::Barcode, Json{{"w", 40}, {"h", 12}});
  auto* code = part<BarcodePart>();
  chooseByTyping(code->kindBox(), QStringLiteral("QR"));
  EXPECT_EQ(stored(e.id).barcode()->kind, QStringLiteral("qrcode"));
  // Switching the 40 × 12 code to QR makes it square on its width, 40 × 40. The human-readable
  // text is turned off and its size field disabled, and the error-level box appears. All of this
  // counts as one step.
  EXPECT_EQ(stored(e.id).h, 40);
  EXPECT_FALSE(stored(e.id).barcode()->showText);
  EXPECT_EQ(steps(), 1);
  EXPECT_FALSE(code->textSizeField()->isEnabled());
  EXPECT_TRUE(code->eclevelBox()->isVisibleTo(panel.get()));

  // Home picks the first symbology, code128. The square size and the text switch stay as the QR
  // switch left them, and the error-level box hides again.
  QTest::keyClick(code->kindBox(), Qt::Key_Home);
  EXPECT_EQ(stored(e.id).barcode()->kind, QStringLiteral("code128"));
  EXPECT_FALSE(stored(e.id).barcode()->showText);
  EXPECT_EQ(stored(e.id).h, 40);
  EXPECT_FALSE(code->eclevelBox()->isVisibleTo(panel.get()));
}

TEST_F(PropertiesElementTest, PageTitleNamesTheKindAndReorderButtonsMoveIt) {
  const LabelElement below = add(ElementType::Rect);
  const LabelElement e = add(ElementType::Ellipse);
  auto titleOf = [this] { return common()->titleLabel()->text(); };
  // The newest element is selected, and a new ellipse is a circle, so the title names it as such.
  EXPECT_EQ(titleOf(), QStringLiteral("圆"));
  // (5, 5) clicks near the checkbox's left edge rather than its centre. Unticking circle changes
  // the stored flag and the title to 椭圆.
  QTest::mouseClick(qobject_cast<ShapePart*>(elementPage()->kindPart())->circleBox(),
                    Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(stored(e.id).ellipse()->circle);
  EXPECT_EQ(titleOf(), QStringLiteral("椭圆"));

  QToolButton* bottom = common()->reorderButton(document::ReorderDirection::Bottom);
  EXPECT_EQ(bottom->toolTip(), QStringLiteral("置底"));
  QTest::mouseClick(bottom, Qt::LeftButton);
  // Bottom moves the ellipse to index 0 of the element list and the rectangle to 1; the toggle and
  // the move give 2 steps.
  EXPECT_EQ(store.current().elements.first().id, e.id);
  EXPECT_EQ(store.current().indexOf(below.id), 1);
  EXPECT_EQ(steps(), 2);
}

TEST_F(PropertiesElementTest, RotationButtonsAndSwitches) {
  const LabelElement e = add(ElementType::Line);
  auto quarter = [this](const QString& text) {
    for (auto* b : elementPage()->findChildren<QToolButton*>())
      if (b->text() == text) return b;
    // The cast gives both returns the same type, so the lambda's return type can be deduced.
    return static_cast<QToolButton*>(nullptr);
  };
  ASSERT_NE(quarter(QStringLiteral("90°")), nullptr);
  EXPECT_TRUE(quarter(QStringLiteral("0°"))->isChecked());
  QTest::mouseClick(quarter(QStringLiteral("90°")), Qt::LeftButton);
  EXPECT_EQ(stored(e.id).rotation, 90);
  EXPECT_TRUE(quarter(QStringLiteral("90°"))->isChecked());
  EXPECT_FALSE(quarter(QStringLiteral("0°"))->isChecked());
  // Pressing the pressed one again writes nothing and leaves it pressed.
  QTest::mouseClick(quarter(QStringLiteral("90°")), Qt::LeftButton);
  // Pressing the checked 90° button again adds no step and keeps it checked.
  EXPECT_EQ(steps(), 1);
  EXPECT_TRUE(quarter(QStringLiteral("90°"))->isChecked());

  QTest::mouseClick(common()->lockedBox(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(stored(e.id).locked);
  QTest::mouseClick(part<LinePart>()->dashBox(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(stored(e.id).line()->dash);
  // Rotation, lock and dash make 3 steps.
  EXPECT_EQ(steps(), 3);
}

TEST_F(PropertiesElementTest, DisplayConditionAndItsStatus) {
  const LabelElement e = add(ElementType::Text);
  LineField* condition = common()->conditionField();
  EXPECT_EQ(condition->placeholderText(),
            QStringLiteral("如 数量 > 1 、 易碎 = \"是\" 、 NOT(ISBLANK(有效期))"));
  EXPECT_TRUE(common()->conditionStatus()->isHidden());
  struct Case {
    const char* typed;
    QString status;
  };
  // Each typed condition is stored verbatim, and the status starts with the outcome. 1 = 1 shows
  // the element, and 1 = 2 marks it as not printed. 数量 > 1 cannot be evaluated with no data row,
  // so it is reported as an error and treated as shown.
  const Case cases[] = {
      {"1 = 1", QStringLiteral("当前默认值：显示")},
      {"1 = 2", QStringLiteral("当前默认值：不打印（画布上淡显）")},
      {"数量 > 1", QStringLiteral("条件出错，先按显示处理：")},
  };
  for (const Case& c : cases) {
    typeAndEnter(condition, QString::fromUtf8(c.typed));
    EXPECT_EQ(stored(e.id).showIf, QString::fromUtf8(c.typed));
    EXPECT_TRUE(common()->conditionStatus()->text().startsWith(c.status))
        << common()->conditionStatus()->text().toStdString();
  }
  // With a data row the status speaks of the row.
  store.setDataset(
      data::DataSource{{QStringLiteral("数量")},
                       {document::StringMap{{QStringLiteral("数量"), QStringLiteral("5")}}},
                       QStringLiteral("t.xlsx"),
                       std::nullopt});
  // With a row where 数量 is 5, the last condition evaluates true and the status speaks of the
  // current row.
  EXPECT_EQ(common()->conditionStatus()->text(), QStringLiteral("当前行：显示"));
  // A blank condition removes the field.
  typeAndLeave(condition, QStringLiteral("  "));
  // A condition of only spaces clears showIf and hides the status.
  EXPECT_TRUE(stored(e.id).showIf.isEmpty());
  EXPECT_TRUE(common()->conditionStatus()->isHidden());
}

TEST_F(PropertiesElementTest, ImagePictureFromAFileAndSharpness) {
  QTemporaryDir dir;
  // The 300 × 150 picture is saved to a real file, and the second file has bytes that are no
  // picture, so both paths through the background decoder are exercised.
  QImage picture(300, 150, QImage::Format_ARGB32);
  picture.fill(Qt::black);
  const QString png = dir.filePath(QStringLiteral("商标.png"));
  ASSERT_TRUE(picture.save(png));
  const QString broken = dir.filePath(QStringLiteral("坏.png"));
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  // The element starts at 50.8 mm square with ink set, so the loaded picture's effect on size and
  // ink can be seen.
  const LabelElement e =
      add(ElementType::Image, Json{{"w", 50.8}, {"h", 50.8}, {"ink", "#000000"}});
  auto* image = part<ImagePart>();
  // A file that cannot be decoded leaves the element unchanged and says so.
  dialogs->queueAnswer(broken);
  QTest::mouseClick(image->fileButton(), Qt::LeftButton);
  // The file is read and decoded in the background, with the button off meanwhile.
  EXPECT_FALSE(image->fileButton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !image->message()->isHidden(); }));
  EXPECT_EQ(steps(), 0);
  EXPECT_EQ(image->message()->text(), QStringLiteral("这张图打不开。"));
  EXPECT_TRUE(image->fileButton()->isEnabled());

  dialogs->queueAnswer(png);
  QTest::mouseClick(image->fileButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps() == 1; }));
  const LabelElement& after = stored(e.id);
  EXPECT_EQ(steps(), 1);
  // The element takes the file's base name.
  EXPECT_EQ(after.name, QStringLiteral("商标"));
  EXPECT_EQ(after.image()->naturalW, 300);
  // The width stays at 50.8 and the height follows the picture's 2:1 ratio, giving 25.4. The ink
  // setting is cleared, which checks the no-ink button.
  EXPECT_EQ(after.h, 25.4);
  EXPECT_FALSE(after.image()->ink.has_value());
  EXPECT_TRUE(image->message()->isHidden());
  EXPECT_TRUE(image->inkButton(QString())->isChecked());
  // 300 px over 50.8 mm is 150 dpi: soft, with the way out.
  EXPECT_TRUE(image->sizeText()->text().contains(QStringLiteral("原始 300 × 150 px")));
  EXPECT_TRUE(image->sizeText()->text().contains(QStringLiteral("当前约 150 dpi")));
  EXPECT_EQ(image->sharpnessWarning()->text(), QStringLiteral("略超出原图精度，打印会有点软。"));
  // Shrinking to 25.4 × 12.7 puts 300 px over 1 inch, 300 dpi, so the sharpness warning goes.
  QTest::mouseClick(image->shrinkButton(), Qt::LeftButton);
  EXPECT_EQ(stored(e.id).w, 25.4);
  EXPECT_EQ(stored(e.id).h, 12.7);
  EXPECT_TRUE(image->sharpnessWarning()->isHidden());
  // Without a picture library, "从图库选择…" asks for a file instead.
  dialogs->queueAnswer(std::nullopt);
  const int asked = dialogs->openCount;
  QTest::mouseClick(image->libraryButton(), Qt::LeftButton);
  // The cancelled file request still counts as one more open dialog, and with no picture library
  // the save button stays hidden.
  EXPECT_EQ(dialogs->openCount, asked + 1);
  EXPECT_FALSE(image->saveButton()->isVisibleTo(panel.get()));
}

TEST_F(PropertiesElementTest, SymbolReplacementIsRequested) {
  const LabelElement e = add(ElementType::Symbol);
  QStringList requested;
  QObject::connect(panel.get(), &PropertiesPanel::replaceSymbolRequested,
                   [&](const QString& id) { requested.append(id); });
  auto* symbol = part<SymbolPart>();
  EXPECT_EQ(symbol->replaceButton()->text(), QStringLiteral("更换符号…"));
  QTest::mouseClick(symbol->replaceButton(), Qt::LeftButton);
  // The panel only emits the request with the element id; replacing the symbol is left to whoever
  // listens.
  EXPECT_EQ(requested, QStringList{e.id});
  store.updateElement(e.id, Json{{"symbolId", "no-such-symbol"}});
  // An unknown symbol id shows the unrecognised-symbol text instead of a name.
  EXPECT_EQ(symbol->nameLabel()->text(), QStringLiteral("未识别的符号"));
}

}  // namespace
}  // namespace kestrel::ui
