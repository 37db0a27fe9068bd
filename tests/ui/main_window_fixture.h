// A main window over a store and fake dialogs, shown on the offscreen screen, with helpers to
// press its top bar buttons with the mouse.
#pragma once

#include "document/document_store.h"
#include "document/element_factory.h"
// GCC 12 misreads the optional answers' moves when it inlines the fake into some tests.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "host/fake_dialogs.h"
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#include "ui/main_window.h"
#include "ui/top_bar.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

namespace kestrel::ui::testing {

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>(
        store, host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  QToolButton* button(TopBar::Command command) const { return window->topBar().button(command); }

  void click(TopBar::Command command) {
    QToolButton* target = button(command);
    ASSERT_TRUE(target->isVisible());
    QTest::mouseClick(target, Qt::LeftButton);
  }

  // A label of the given size with nothing on it, as after New.
  void startEmpty(double widthMm = 60, double heightMm = 40) {
    store.newTemplate(document::newTemplate(widthMm, heightMm));
  }

  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  document::DocumentStore store;
  std::unique_ptr<MainWindow> window;
};

}  // namespace kestrel::ui::testing
