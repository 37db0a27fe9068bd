// The wheel guard: an application-wide event filter for spin boxes and combo boxes.
#include "ui/wheel_guard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>

namespace kestrel::ui {
namespace {

bool isGuarded(QObject* object) {
  return qobject_cast<QAbstractSpinBox*>(object) || qobject_cast<QComboBox*>(object);
}

// The default wheel focus would hand the field the focus on the first turn of the wheel.
void takeFocusOnlyByClickOrTab(QWidget* widget) {
  if (widget->focusPolicy() == Qt::WheelFocus) widget->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

WheelGuard::WheelGuard(QObject* parent) : QObject(parent) {}

void WheelGuard::install() {
  static QPointer<WheelGuard> installed;
  auto* app = QCoreApplication::instance();
  if (!app || installed) return;
  installed = new WheelGuard(app);
  app->installEventFilter(installed);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::Polish && type != QEvent::Wheel) || !isGuarded(watched)) return false;
  auto* widget = static_cast<QWidget*>(watched);
  takeFocusOnlyByClickOrTab(widget);
  if (type == QEvent::Wheel && !widget->hasFocus()) {
    // Ignored and filtered: the application hands the event on to the parents, so the panel
    // around the field scrolls.
    event->ignore();
    return true;
  }
  return false;
}

}  // namespace kestrel::ui
