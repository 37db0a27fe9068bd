// A canvas on a 60 × 40 mm label, shown at zoom 1 (5 px per mm) in a 800 × 600 viewport so
// that the label origin sits on whole pixels, with helpers to build elements and to drive the
// mouse in millimetres.
#pragma once

#include "document/document_store.h"
#include "document/element_factory.h"
#include "ui/canvas/canvas_view.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <memory>

namespace kestrel::ui::testing {

inline document::LabelElement elementAt(
    document::ElementType type, double x, double y, double w, double h,
    const document::Json& overrides = document::Json::object()) {
  document::LabelElement e = document::makeElement(type, overrides);
  e.x = x;
  e.y = y;
  e.w = w;
  e.h = h;
  return e;
}

class CanvasFixture : public ::testing::Test {
 protected:
  // Shows a canvas over a label holding `elements`.
  void showCanvas(const QList<document::LabelElement>& elements) {
    document::LabelTemplate t = document::newTemplate(60, 40);
    t.elements = elements;
    store = std::make_unique<document::DocumentStore>(t);
    view = std::make_unique<CanvasView>(*store, events, messages);
    view->resize(800, 600);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    store->setZoom(1);
    ASSERT_EQ(view->viewport()->size(), QSize(800, 600));
    ASSERT_EQ(view->viewportPoint({0, 0}), QPointF(250, 200));
  }

  QWidget* surface() const { return view->viewport(); }

  // The viewport point of a label position in millimetres.
  QPoint at(double xMm, double yMm) const { return view->viewportPoint({xMm, yMm}).toPoint(); }

  const document::LabelElement& element(const QString& id) const {
    return *store->current().findElement(id);
  }

  void click(QPoint p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mouseClick(surface(), Qt::LeftButton, modifiers, p);
  }

  // Press at `from`, move through `path` (each point one mouse move), release at the last.
  void drag(QPoint from, const QList<QPoint>& path,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(surface(), Qt::LeftButton, modifiers, from);
    for (const QPoint& p : path) QTest::mouseMove(surface(), p);
    QTest::mouseRelease(surface(), Qt::LeftButton, modifiers, path.isEmpty() ? from : path.last());
  }

  void drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    drag(from, {from + QPoint(by.x() / 2, by.y() / 2), from + by}, modifiers);
  }

  text::Messages messages;
  EditorEvents events;
  std::unique_ptr<document::DocumentStore> store;
  std::unique_ptr<CanvasView> view;
};

}  // namespace kestrel::ui::testing
