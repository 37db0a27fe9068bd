// The canvas as a view: fitting on open, zooming with the wheel and its limits, the surface
// and scrolling, what it paints (colours, opacities, placeholders, a drag in progress), and
// the double-click notification.
#include "canvas_fixture.h"

#include "render/image_loader.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QWheelEvent>

namespace kestrel::ui::testing {
namespace {

using document::ElementType;
using document::Json;
using document::LabelElement;

// Adds a wheel sender and a pixel probe to the shared canvas fixture.
class CanvasViewTest : public CanvasFixture {
 protected:
  // Builds a vertical wheel event at a point in the surface's coordinates, with 120 as one notch.
  // It is delivered synchronously, so the zoom or scroll has happened when the call returns.
  void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(at, surface()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface(), &event);
  }

  // Grabs the viewport afresh on each call, so the pixel shows whatever the last change repainted.
  QColor pixel(QPoint p) const { return view->viewport()->grab().toImage().pixelColor(p); }
};

// At zoom 1 the 60 × 40 mm label is 300 × 200 px, which the formulas below fit into the viewport's
// usable area.
TEST_F(CanvasViewTest, FitsWhenTheLabelChangesIdentityOrSizeButNotOnEdits) {
  const LabelElement text = elementAt(ElementType::Text, 5, 5, 20, 5);
  document::LabelTemplate t = document::newTemplate(60, 40);
  t.elements = {text};
  store = std::make_unique<document::DocumentStore>(t);
  view = std::make_unique<CanvasView>(*store, events, messages);
  view->resize(800, 600);
  // Nothing to fit into before the viewport has a size.
  EXPECT_EQ(store->zoom(), 1);
  view->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  // 0.9 × min(682 / 300, 482 / 200) = 2.045… → 2.05
  EXPECT_DOUBLE_EQ(store->zoom(), 2.05);

  store->setZoom(1);
  // Moving an element keeps the zoom the user set; only a new label size or a newly loaded
  // template refits.
  store->updateElement(text.id, Json{{"x", 7}});
  EXPECT_EQ(store->zoom(), 1);
  store->setLabelSize(Json{{"widthMm", 100}});
  EXPECT_DOUBLE_EQ(store->zoom(), 1.25);  // 0.9 × min(682 / 500, 482 / 200)
  store->setZoom(1);
  // Loading a template refits even when its size matches the current label.
  store->loadTemplate(document::newTemplate(100, 40));
  EXPECT_DOUBLE_EQ(store->zoom(), 1.25);
  store->setZoom(1);
  // At 10000 × 10000 px the fitted zoom would be about 0.04, but the fit stops at 0.3, above the
  // wheel's 0.2 floor.
  store->loadTemplate(document::newTemplate(2000, 2000));
  EXPECT_DOUBLE_EQ(store->zoom(), 0.3);
}

// Each Ctrl notch multiplies the zoom by 1.1 up or 0.9 down, clamped to 0.2…8. The scale is 5 px
// per mm times the zoom, so at 0.2 it is exactly 1.
TEST_F(CanvasViewTest, CtrlWheelZoomsWithinItsLimitsAndThePlainWheelScrolls) {
  showCanvas({});
  const QPoint middle(400, 300);
  wheel(middle, 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(store->zoom(), 1.1);
  wheel(middle, -120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(store->zoom(), 1.1 * 0.9);
  for (int i = 0; i < 40; ++i) wheel(middle, 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(store->zoom(), 8);
  for (int i = 0; i < 60; ++i) wheel(middle, -120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(store->zoom(), 0.2);
  EXPECT_DOUBLE_EQ(view->scale(), 1);

  // At zoom 4 the 1200 × 800 px label needs a 1318 × 918 px surface, which scrolls.
  store->setZoom(4);
  // The label starts 70 px in, and the surface is 118 px larger than the 1200 × 800 px label on
  // each axis.
  EXPECT_EQ(view->surfaceLayout().surface, QSize(1318, 918));
  EXPECT_EQ(view->surfaceLayout().origin, QPointF(70, 70));
  const int maximum = view->verticalScrollBar()->maximum();
  // The vertical range is exactly the part of the surface height that the viewport cannot show.
  EXPECT_EQ(maximum, 918 - view->viewport()->height());
  const int before = view->verticalScrollBar()->value();
  // A plain notch downwards scrolls down and leaves the zoom alone.
  wheel(middle, -120, Qt::NoModifier);
  EXPECT_GT(view->verticalScrollBar()->value(), before);
  EXPECT_EQ(store->zoom(), 4);

  // Zooming keeps the label point under the mouse in place.
  const QPointF under = (QPointF(middle) - view->viewportPoint({0, 0})) / view->scale();
  wheel(middle, 120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(store->zoom(), 4.4);
  EXPECT_NEAR(view->viewportPoint(under).x(), middle.x(), 1);
  EXPECT_NEAR(view->viewportPoint(under).y(), middle.y(), 1);
}

// The invisible rect is drawn at 0.25 opacity over white, 255 × 0.75 ≈ 191. The rect whose showIf
// condition is false is drawn at 0.3, 255 × 0.7 = 178.5, read as 178. The image without a source
// shows its light placeholder.
TEST_F(CanvasViewTest, PaintsTheSurfaceGridAndElementsInTheirColours) {
  const Json black = {{"fill", "#000000"}, {"strokeWidth", 0}};
  const LabelElement shown = elementAt(ElementType::Rect, 30, 20, 4, 4, black);
  LabelElement invisible = elementAt(ElementType::Rect, 40, 20, 4, 4, black);
  invisible.visible = false;
  LabelElement conditional = elementAt(ElementType::Rect, 50, 20, 4, 4, black);
  conditional.showIf = QStringLiteral("1 > 2");
  const LabelElement picture = elementAt(ElementType::Image, 30, 30, 6, 6);
  showCanvas({shown, invisible, conditional, picture});

  struct Probe {
    const char* what;
    QPoint point;
    QColor colour;
  };
  const Probe probes[] = {
      {"backdrop", {100, 100}, QColor(0xe9, 0xeb, 0xef)},
      {"ruler", {400, 5}, QColor(0xf7, 0xf8, 0xfa)},
      {"corner", {2, 2}, QColor(0xf7, 0xf8, 0xfa)},
      {"label face", {262, 212}, Qt::white},
      {"faint grid line", {260, 212}, QColor(0xee, 0xf0, 0xf4)},
      {"every fifth line", {275, 212}, QColor(0xd6, 0xda, 0xe2)},
      {"element", at(32, 22), Qt::black},
      // Between grid lines, so only white shows through.
      {"invisible element at 0.25", at(42.4, 22.4), QColor(191, 191, 191)},
      {"element hidden by its condition at 0.3", at(52.4, 22.4), QColor(178, 178, 178)},
      {"picture still loading", at(33, 33), QColor(0xf4, 0xf4, 0xf4)},
  };
  const QImage image = view->viewport()->grab().toImage();
  for (const Probe& p : probes) {
    const QColor got = image.pixelColor(p.point);
    EXPECT_NEAR(got.red(), p.colour.red(), 1) << p.what;
    EXPECT_NEAR(got.green(), p.colour.green(), 1) << p.what;
    EXPECT_NEAR(got.blue(), p.colour.blue(), 1) << p.what;
  }

  // Turning the grid off repaints the pixel that sat on a faint line as plain label white.
  store->setShowGrid(false);
  EXPECT_EQ(pixel({260, 212}), QColor(Qt::white));
  // An edit outside the canvas shows at once.
  store->updateElement(shown.id, Json{{"x", 10}});
  // Moving the rect from 30 to 10 mm clears its old place and paints the new one.
  EXPECT_EQ(pixel(at(32, 22)), QColor(Qt::white));
  EXPECT_EQ(pixel(at(12, 22)), QColor(Qt::black));
}

// The press and moves drag the rect 50 px right, and the canvas draws it there before release. The
// release commits 50 px ÷ 5 = 10 mm, taking x from 10 to 20.
TEST_F(CanvasViewTest, ADragInProgressShowsTheElementWhereTheMouseIs) {
  const Json black = {{"fill", "#000000"}, {"strokeWidth", 0}};
  const LabelElement box = elementAt(ElementType::Rect, 10, 10, 4, 4, black);
  showCanvas({box});
  store->setShowGrid(false);
  QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, at(12, 12));
  QTest::mouseMove(surface(), at(12, 12) + QPoint(10, 0));
  QTest::mouseMove(surface(), at(12, 12) + QPoint(50, 0));
  EXPECT_EQ(pixel(at(12, 12)), QColor(Qt::white));
  EXPECT_EQ(pixel(at(22, 12)), QColor(Qt::black));
  QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, at(12, 12) + QPoint(50, 0));
  EXPECT_DOUBLE_EQ(element(box.id).x, 20);
  EXPECT_EQ(pixel(at(22, 12)), QColor(Qt::black));
}

TEST_F(CanvasViewTest, PicturesAreDecodedInTheBackgroundAndThenShown) {
  // Clearing the cache makes the picture really be decoded here rather than found from an earlier
  // test.
  render::clearImageCache();
  QImage source(8, 8, QImage::Format_ARGB32);
  source.fill(QColor(0x20, 0x40, 0xc0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  source.save(&buffer, "PNG");
  // The 8 × 8 PNG is embedded as a base64 data URI, so no file is involved.
  LabelElement picture = elementAt(ElementType::Image, 10, 10, 8, 8);
  picture.image()->src =
      QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  LabelElement broken = elementAt(ElementType::Image, 30, 10, 8, 8);
  broken.image()->src = QStringLiteral("data:image/png;base64,AAAA");
  showCanvas({picture, broken});
  // Decoding happens in the background, so the test polls until the decoded colour reaches the
  // screen.
  EXPECT_TRUE(QTest::qWaitFor([&] { return pixel(at(14, 14)) == QColor(0x20, 0x40, 0xc0); }));
  // A picture that cannot be decoded keeps its placeholder.
  EXPECT_EQ(pixel(at(34, 14)), QColor(0xf4, 0xf4, 0xf4));
}

// Double-clicking b, whose box spans 20…25 mm down, narrows a two-element selection to b alone. It
// emits focusElementText once with b's id and records nothing that can be undone.
TEST_F(CanvasViewTest, DoubleClickSelectsAloneAndAsksForTheText) {
  const LabelElement a = elementAt(ElementType::Text, 10, 10, 20, 5);
  const LabelElement b = elementAt(ElementType::Text, 10, 20, 20, 5);
  showCanvas({a, b});
  store->select({a.id, b.id});
  QSignalSpy focus(&events, &EditorEvents::focusElementText);
  QTest::mouseDClick(surface(), Qt::LeftButton, Qt::NoModifier, at(15, 22));
  EXPECT_EQ(store->selection(), QStringList{b.id});
  ASSERT_EQ(focus.count(), 1);
  EXPECT_EQ(focus.first().first().toString(), b.id);
  EXPECT_FALSE(store->canUndo());
}

// The default language names the canvas in Chinese; after switching to English, retranslate picks
// up the new name.
TEST_F(CanvasViewTest, RetranslateNamesTheCanvas) {
  showCanvas({});
  EXPECT_EQ(view->accessibleName(), QStringLiteral("画布"));
  messages.setLanguage(text::Language::En);
  view->retranslate();
  EXPECT_EQ(view->accessibleName(), QStringLiteral("Canvas"));
}

}  // namespace
}  // namespace kestrel::ui::testing
