// The wheel guard: a wheel turned over an unfocused number field or drop-down is left to the
// panel around it; once the user is in the field, the wheel steps its value.
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace kestrel::ui {
namespace {

// Turns the wheel over `over` and says whether the field took the turn. A turn it leaves is
// handed to the panel around it by the application (for the user's real wheel events).
bool turnWheel(QWidget* over) {
  const QPointF at(over->width() / 2.0, over->height() / 2.0);
  QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(over, &event);
  return event.isAccepted();
}

TEST(WheelGuard, UnfocusedFieldsLeaveTheWheelToThePanel) {
  WheelGuard::install();
  QWidget panel;
  auto* column = new QVBoxLayout(&panel);
  auto* name = new QLineEdit;  // takes the focus when the panel opens
  auto* number = new QSpinBox;
  number->setRange(0, 100);
  number->setValue(50);
  auto* choice = new QComboBox;
  choice->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
  column->addWidget(name);
  column->addWidget(number);
  column->addWidget(choice);
  panel.show();
  panel.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
  name->setFocus();

  EXPECT_FALSE(turnWheel(number));
  EXPECT_FALSE(turnWheel(choice));
  EXPECT_EQ(number->value(), 50);
  EXPECT_EQ(choice->currentIndex(), 0);
  EXPECT_FALSE(number->hasFocus());
  EXPECT_EQ(number->focusPolicy(), Qt::StrongFocus);

  number->setFocus();
  ASSERT_TRUE(number->hasFocus());
  EXPECT_TRUE(turnWheel(number));
  EXPECT_EQ(number->value(), 49);
}

}  // namespace
}  // namespace kestrel::ui
