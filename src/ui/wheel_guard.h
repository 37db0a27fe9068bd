// Number fields and drop-downs take the mouse wheel only once the user has put the cursor in
// them. A wheel turned over an unfocused one scrolls the panel it sits in instead of changing
// its value, so scrolling a panel never edits the label by accident.
#pragma once

#include <QObject>

namespace kestrel::ui {

class WheelGuard : public QObject {
 public:
  explicit WheelGuard(QObject* parent = nullptr);

  // Installs one guard on the application; every field created later is covered.
  static void install();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kestrel::ui
