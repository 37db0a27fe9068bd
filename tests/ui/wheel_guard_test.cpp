// The wheel guard: a wheel turned over an unfocused number field or drop-down scrolls the panel
// around it; once the user is in the field, the wheel steps its value.
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kestrel::ui {
namespace {

void turnWheel(QWidget* over) {
  const QPointF at(over->width() / 2.0, over->height() / 2.0);
  QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(over, &event);
}

TEST(WheelGuard, UnfocusedFieldsLetThePanelScroll) {
  WheelGuard::install();
  QScrollArea panel;
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  auto* number = new QSpinBox;
  number->setRange(0, 100);
  number->setValue(50);
  auto* choice = new QComboBox;
  choice->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
  column->addWidget(number);
  column->addWidget(choice);
  column->addSpacing(2000);
  panel.setWidget(content);
  panel.resize(200, 150);
  panel.show();
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

  EXPECT_EQ(number->focusPolicy(), Qt::StrongFocus);
  for (QWidget* field : {static_cast<QWidget*>(number), static_cast<QWidget*>(choice)}) {
    panel.verticalScrollBar()->setValue(0);
    turnWheel(field);
    EXPECT_GT(panel.verticalScrollBar()->value(), 0) << field->metaObject()->className();
  }
  EXPECT_EQ(number->value(), 50);
  EXPECT_EQ(choice->currentIndex(), 0);
  EXPECT_FALSE(number->hasFocus());

  number->setFocus();
  ASSERT_TRUE(number->hasFocus());
  panel.verticalScrollBar()->setValue(0);
  turnWheel(number);
  EXPECT_EQ(number->value(), 49);
  EXPECT_EQ(panel.verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace kestrel::ui
