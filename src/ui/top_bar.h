// The bar across the top of the main window: the brand, the command buttons, a status area
// for short confirmations, and the controls on the right (language switch, ...).
#pragma once

#include <QTimer>
#include <QToolBar>

class QLabel;
class QToolButton;

namespace kestrel::ui {

class TopBar : public QToolBar {
  Q_OBJECT

 public:
  static constexpr int kTransientMs = 2500;

  explicit TopBar(QWidget* parent = nullptr);

  void setBrandText(const QString& appName);
  // Adds a button for `action`, named after the action so it can be found.
  QToolButton* addCommand(QAction* action);
  // The stretching status area; commands added afterwards sit at the right end.
  void addStatusArea();

  // Shows `text` in the status area for kTransientMs; a newer text replaces it.
  void showTransient(const QString& text);
  QString transientText() const;

 private:
  QLabel* brand_;
  QLabel* status_ = nullptr;
  QTimer clearTimer_;
};

}  // namespace kestrel::ui
