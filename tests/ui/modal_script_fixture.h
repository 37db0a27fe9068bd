// Answers modal dialogs in tests: each step sees the modal window that is up and names the
// button to press. Presses are queued, so a dialog opened by a press (an alert over the
// unsaved-changes question) is answered by the next step while the first one waits.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

namespace kestrel::ui::testing {

// The button of `window` whose text is exactly `text`, or null.
inline QAbstractButton* buttonWithText(QWidget* window, const QString& text) {
  for (auto* button : window->findChildren<QAbstractButton*>())
    if (button->text() == text && button->isVisible()) return button;
  return nullptr;
}

class ModalScript : public QObject {
 public:
  // Returns the button to press; null closes the window instead.
  using Step = std::function<QAbstractButton*(QWidget* modal)>;

  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    connect(&ticker_, &QTimer::timeout, this, &ModalScript::tick);
    ticker_.start(5);
  }

  // Modal windows that appeared after the script ran out (each was closed).
  int unexpected() const { return unexpected_; }
  int remaining() const { return static_cast<int>(steps_.size()); }

 private:
  void tick() {
    if (pending_) return;
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (!modal) return;
    QAbstractButton* button = nullptr;
    if (steps_.empty()) {
      ++unexpected_;
    } else {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      button = step(modal);
    }
    QPointer<QAbstractButton> target(button);
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, modal, target] {
          pending_ = false;
          if (target) {
            target->click();
          } else if (modal) {
            modal->close();
          }
        },
        Qt::QueuedConnection);
  }

  std::deque<Step> steps_;
  QTimer ticker_;
  bool pending_ = false;
  int unexpected_ = 0;
};

// A step that presses the button with this text.
inline ModalScript::Step press(const QString& text) {
  return [text](QWidget* modal) { return buttonWithText(modal, text); };
}

}  // namespace kestrel::ui::testing
