// A properties panel over a store, shown and active so fields take the keyboard focus, with
// helpers that type into fields the way a user does.
#pragma once

#include "document/document_store.h"
#include "document/element_factory.h"
#include "host/fake_dialogs.h"
#include "ui/editor_events.h"
#include "ui/properties/element_page.h"
#include "ui/properties/properties_panel.h"
#include "ui/text/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace kestrel::ui::testing {

class PropertiesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    panel = std::make_unique<PropertiesPanel>(
        store, events, messages,
        host::HostServices{dialogs, std::make_shared<host::FileAccess>(), nullptr, {}});
    panel->resize(PropertiesPanel::kWidth, 900);
    panel->show();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  }

  // Adds an element to a fresh history and shows its page.
  document::LabelElement add(document::ElementType type,
                             const document::Json& fields = document::Json::object()) {
    const document::LabelElement e = document::makeElement(type, fields);
    document::LabelTemplate tpl = store.current();
    tpl.elements.append(e);
    store.loadTemplate(tpl);
    store.select({e.id});
    return e;
  }

  const document::LabelElement& stored(const QString& id) const {
    return *store.current().findElement(id);
  }

  ElementPage* elementPage() const { return qobject_cast<ElementPage*>(panel->page()); }

  qsizetype steps() const { return store.past().size(); }

  // Types text key by key; characters outside ASCII arrive as key presses carrying the text,
  // as an input method delivers them.
  static void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      if (c.unicode() < 128 && c.isPrint())
        QTest::keyClick(widget, c.toLatin1());
      else
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }

  // Replaces a field's text by typing and presses Enter.
  static void typeAndEnter(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    typeText(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  // Replaces a field's text by typing and leaves the field.
  static void typeAndLeave(QWidget* field, const QString& text) {
    field->setFocus(Qt::TabFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
    if (auto* area = qobject_cast<QPlainTextEdit*>(field)) area->selectAll();
    typeText(field, text);
    field->clearFocus();
  }

  // Chooses the first entry after the current one whose text starts with `prefix`, the way
  // typing a letter into a closed drop-down list does.
  static void chooseByTyping(QComboBox* box, const QString& prefix) {
    box->setFocus(Qt::TabFocusReason);
    typeText(box, prefix);
  }

  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  document::DocumentStore store{document::newTemplate()};
  EditorEvents events;
  text::Messages messages;
  std::unique_ptr<PropertiesPanel> panel;
};

}  // namespace kestrel::ui::testing
