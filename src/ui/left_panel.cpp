// Left panel tabs with their counts and the two pages.
#include "ui/left_panel.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kestrel::ui {
namespace {

// These are the store's active-panel values; any value other than kData shows the elements tab.
const QString kElements = QStringLiteral("elements");
const QString kData = QStringLiteral("data");

}  // namespace

LeftPanel::LeftPanel(document::DocumentStore& store, const text::Messages& messages,
                     QWidget* parent)
    : QFrame(parent), store_(store), messages_(messages) {
  setObjectName(QStringLiteral("leftPanel"));
  setFixedWidth(kWidth);
  setStyleSheet(QStringLiteral(
      "#leftPanel { background: #ffffff; border: none; border-right: 1px solid #e5e7eb; }"
      "#leftPanelTabs { background: #ffffff; border-bottom: 1px solid #e5e7eb; }"
      "#leftPanelTabs::tab { background: transparent; color: #6b7280; padding: 9px 0;"
      " border: none; border-bottom: 2px solid transparent; margin: 0 10px; }"
      "#leftPanelTabs::tab:selected { color: #1677ff; font-weight: bold;"
      " border-bottom-color: #1677ff; }"
      "#leftPanelTabs::tab:hover:!selected { color: #1f2937; }"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("leftPanelTabs"));
  tabs_->setExpanding(true);
  tabs_->setDrawBase(false);
  tabs_->setFocusPolicy(Qt::NoFocus);
  // The tabs start without text; showCounts fills them in.
  tabs_->addTab(QString());
  tabs_->addTab(QString());
  pages_ = new QStackedWidget(this);
  // These are empty placeholder pages until setLayersPanel and setDataPanel replace them.
  pages_->addWidget(new QWidget(pages_));
  pages_->addWidget(new QWidget(pages_));
  layout->addWidget(tabs_);
  layout->addWidget(pages_, 1);

  // Switching tabs writes the store. The store's viewChanged then calls followStore, which finds
  // the tab already matching and does not set it again.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    pages_->setCurrentIndex(index);
    store_.setActivePanel(index == 1 ? kData : kElements);
  });
  connect(&store_, &document::DocumentStore::viewChanged, this, &LeftPanel::followStore);
  connect(&store_, &document::DocumentStore::templateChanged, this, &LeftPanel::showCounts);
  connect(&store_, &document::DocumentStore::datasetChanged, this, &LeftPanel::showCounts);
  // The store decides the starting tab before the counts are written.
  followStore();
  retranslate();
}

void LeftPanel::setLayersPanel(QWidget* panel) {
  setPage(0, panel);
}

void LeftPanel::setDataPanel(QWidget* panel) {
  setPage(1, panel);
}

QWidget* LeftPanel::layersPanel() const {
  return pages_->widget(0);
}

QWidget* LeftPanel::dataPanel() const {
  return pages_->widget(1);
}

void LeftPanel::setPage(int index, QWidget* panel) {
  QWidget* previous = pages_->widget(index);
  // A null panel, or the one already shown, is ignored, so the current page is never deleted.
  if (!panel || panel == previous) return;
  const bool current = pages_->currentIndex() == index;
  // Inserting at `index` pushes the old page to index+1, so removing it afterwards leaves the new
  // panel at `index`.
  pages_->insertWidget(index, panel);
  pages_->removeWidget(previous);
  previous->deleteLater();
  // Removing the shown page moves the stack to another page, so the current page is restored when
  // it was the replaced one.
  if (current) pages_->setCurrentIndex(index);
}

void LeftPanel::retranslate() {
  showCounts();
}

void LeftPanel::showCounts() {
  const auto count = store_.current().elements.size();
  tabs_->setTabText(0,
                    messages_(u"elements") + QStringLiteral(" (") + QString::number(count) + u')');
  QString data = messages_(u"data");
  if (const auto& dataset = store_.dataset())
    data += QStringLiteral(" (") + QString::number(dataset->rows.size()) + u')';
  tabs_->setTabText(1, data);
}

void LeftPanel::followStore() {
  const int index = store_.activePanel() == kData ? 1 : 0;
  if (tabs_->currentIndex() != index) tabs_->setCurrentIndex(index);
  pages_->setCurrentIndex(index);
}

}  // namespace kestrel::ui
