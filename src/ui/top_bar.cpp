// Top bar widgets and the transient status text.
#include "ui/top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kestrel::ui {

TopBar::TopBar(QWidget* parent) : QToolBar(parent) {
  setObjectName(QStringLiteral("topBar"));
  setMovable(false);
  setFloatable(false);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setStyleSheet(QStringLiteral(
      "#topBar { background: #ffffff; border-bottom: 1px solid #e5e7eb; spacing: 4px;"
      " padding: 6px 10px; }"
      "#topBar QToolButton { padding: 4px 10px; border: 1px solid transparent;"
      " border-radius: 4px; }"
      "#topBar QToolButton:hover { background: #f2f4f7; border-color: #d9dde3; }"
      "#topBar QToolButton:disabled { color: #b0b6c0; }"
      "#undoActionButton, #redoActionButton { font-size: 18px; padding: 0 8px; }"
      "#brandMark { background: #1677ff; color: white; font-weight: bold; border-radius: 5px;"
      " min-width: 24px; max-width: 24px; min-height: 24px; max-height: 24px; }"
      "#brandName { font-weight: bold; font-size: 15px; margin: 0 14px 0 6px; }"
      "#transientStatus { color: #389e0d; padding: 0 12px; }"));

  auto* brand = new QWidget(this);
  auto* brandLayout = new QHBoxLayout(brand);
  brandLayout->setContentsMargins(0, 0, 0, 0);
  brandLayout->setSpacing(0);
  auto* mark = new QLabel(QStringLiteral("K"), brand);
  mark->setObjectName(QStringLiteral("brandMark"));
  mark->setAlignment(Qt::AlignCenter);
  brand_ = new QLabel(brand);
  brand_->setObjectName(QStringLiteral("brandName"));
  brandLayout->addWidget(mark);
  brandLayout->addWidget(brand_);
  addWidget(brand);

  clearTimer_.setSingleShot(true);
  clearTimer_.setInterval(kTransientMs);
  connect(&clearTimer_, &QTimer::timeout, this, [this] {
    if (status_) status_->clear();
  });
}

void TopBar::setBrandText(const QString& appName) {
  brand_->setText(appName);
}

QToolButton* TopBar::addCommand(QAction* action) {
  addAction(action);
  auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
  if (button) button->setObjectName(action->objectName() + QStringLiteral("Button"));
  return button;
}

void TopBar::addStatusArea() {
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("transientStatus"));
  status_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(status_);
}

void TopBar::showTransient(const QString& text) {
  if (!status_) return;
  status_->setText(text);
  clearTimer_.start();
}

QString TopBar::transientText() const {
  return status_ ? status_->text() : QString();
}

}  // namespace kestrel::ui
