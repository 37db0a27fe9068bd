// The barcode section's dot-grid action: a linear code's width set so that each module is a
// whole number of dots at the chosen resolution, its left edge kept, as one undo step.
#include "properties_fixture.h"

#include "print/dot_grid.h"
#include "ui/properties/barcode_part.h"

#include <QComboBox>
#include <QPushButton>

namespace kestrel::ui {
namespace {

using document::ElementType;
using document::Json;

class PropertiesDotGridTest : public testing::PropertiesFixture {};

TEST_F(PropertiesDotGridTest, FitsALinearCodeToWholeDotsAtTheChosenResolution) {
  const auto e = add(ElementType::Barcode,
                     Json{{"kind", "ean13"}, {"value", "6901234567892"}, {"x", 5}, {"w", 20}});
  ASSERT_EQ(stored(e.id).w, 20);
  auto* code = qobject_cast<BarcodePart*>(elementPage()->kindPart());
  ASSERT_NE(code, nullptr);
  EXPECT_TRUE(code->dotFitButton()->isVisibleTo(panel.get()));
  const auto before = print::dotGridFit(store.current(), stored(e.id), 203);
  ASSERT_TRUE(before);
  ASSERT_FALSE(before->onGrid);

  for (int dpi : {203, 300, 600}) {
    SCOPED_TRACE(dpi);
    code = qobject_cast<BarcodePart*>(elementPage()->kindPart());
    code->dotFitDpiBox()->setCurrentIndex(code->dotFitDpiBox()->findData(dpi));
    const qsizetype stepsBefore = steps();
    QTest::mouseClick(code->dotFitButton(), Qt::LeftButton);
    const auto fit = print::dotGridFit(store.current(), stored(e.id), dpi);
    ASSERT_TRUE(fit);
    EXPECT_TRUE(fit->onGrid) << fit->dots;
    EXPECT_EQ(stored(e.id).x, 5);
    EXPECT_LE(steps(), stepsBefore + 1);
  }
}

TEST_F(PropertiesDotGridTest, TwoDimensionalCodesHaveNoDotGridAction) {
  add(ElementType::Barcode, Json{{"kind", "qrcode"}, {"value", "hello"}});
  auto* code = qobject_cast<BarcodePart*>(elementPage()->kindPart());
  ASSERT_NE(code, nullptr);
  EXPECT_FALSE(code->dotFitButton()->isVisibleTo(panel.get()));
}

}  // namespace
}  // namespace kestrel::ui
