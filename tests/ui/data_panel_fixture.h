// A data panel over a store, shown at the width of the left panel, with fake dialogs, files that
// can hold a read back until the test lets it go, and helpers to find the panel's controls and
// to write small workbooks.
#pragma once

#include "data/data_export.h"
#include "data/data_source.h"
#include "document/document_store.h"
#include "document/element_factory.h"
#include "document/sample_templates.h"
#include "host/fake_dialogs.h"
#include "ui/data/data_panel.h"
#include "ui/editor_events.h"
#include "ui/text/messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace kestrel::ui::testing {

// Disk files whose reads (hold) and writes (holdWrites) can be held on the worker thread until
// release().
class GatedFiles : public host::FileAccess {
 public:
  host::Result<void> writeFile(const QString& path, const QByteArray& bytes) override {
    {
      std::unique_lock lock(mutex_);
      ++waitingWrites_;
      opened_.wait(lock, [this] { return writesOpen_; });
      --waitingWrites_;
    }
    return host::FileAccess::writeFile(path, bytes);
  }
  void holdWrites() {
    std::lock_guard lock(mutex_);
    writesOpen_ = false;
  }
  int waitingWrites() {
    std::lock_guard lock(mutex_);
    return waitingWrites_;
  }
  host::Result<QByteArray> readFile(const QString& path) override {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      opened_.wait(lock, [this] { return open_; });
      --waiting_;
    }
    return host::FileAccess::readFile(path);
  }
  void hold() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
      writesOpen_ = true;
    }
    opened_.notify_all();
  }
  int waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = true;
  int waiting_ = 0;
  bool writesOpen_ = true;
  int waitingWrites_ = 0;
};

// Processes events until `done` holds; false when it never did (generous, never timed).
template <typename Predicate>
bool waitUntil(Predicate done) {
  QDeadlineTimer deadline(60000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Types into the focused control: ASCII as key presses, anything else the way an input method
// delivers Chinese text, as a committed string.
inline void typeText(QWidget* widget, const QString& text) {
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype end = i;
    const bool ascii = text[i].unicode() < 0x80;
    while (end < text.size() && (text[end].unicode() < 0x80) == ascii) ++end;
    const QString run = text.mid(i, end - i);
    if (ascii) {
      QTest::keyClicks(widget, run);
    } else {
      QInputMethodEvent event;
      event.setCommitString(run);
      QApplication::sendEvent(widget, &event);
    }
    i = end;
  }
}

inline document::LabelElement textElement(const QString& name, const QString& text) {
  document::LabelElement e = document::makeElement(document::ElementType::Text);
  e.name = name;
  e.text()->text = text;
  return e;
}

inline document::LabelElement codeElement(const QString& name, const QString& value,
                                          const char* kind = "code128") {
  document::LabelElement e =
      document::makeElement(document::ElementType::Barcode, document::Json{{"kind", kind}});
  e.name = name;
  e.barcode()->value = value;
  return e;
}

inline document::LabelTemplate labelOf(QList<document::LabelElement> elements) {
  document::LabelTemplate t = document::newTemplate(60, 40);
  t.name = QStringLiteral("测试标签");
  t.elements = std::move(elements);
  return t;
}

// A workbook of one sheet "数据" with the header and rows given.
inline QByteArray workbookBytes(const QStringList& header, const QList<QStringList>& rows) {
  data::ExportSheet sheet{QStringLiteral("数据"), header, rows, {}, {}, false};
  for (int i = 0; i < header.size(); ++i) sheet.widths.append(12);
  auto bytes = data::writeWorkbook({sheet});
  EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
  return bytes.valueOr({});
}

class DataPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  void TearDown() override {
    // A held read must not outlive the test: the worker thread would wait forever.
    files->release();
    if (panel) waitUntil([this] { return !panel->importing() && !panel->exporting(); });
    panel.reset();
  }

  void open(const document::LabelTemplate& tpl,
            const std::optional<data::DataSource>& data = std::nullopt) {
    store.loadTemplate(tpl, std::nullopt, data);
    if (!panel) {
      panel = std::make_unique<DataPanel>(store, events, messages,
                                          host::HostServices{dialogs, files, nullptr, {}});
      panel->resize(300, 900);
      panel->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
  }

  template <typename T>
  T* find(const QString& name) const {
    T* widget = panel->findChild<T*>(name);
    if (!widget) ADD_FAILURE() << "no widget " << name.toStdString();
    return widget;
  }

  QString idOf(const QString& elementName) const {
    for (const auto& e : store.current().elements)
      if (e.name == elementName) return e.id;
    ADD_FAILURE() << "no element " << elementName.toStdString();
    return {};
  }

  QString writeFile(const QString& name, const QByteArray& bytes) const {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Imports a file through the panel's button and waits for the import to finish.
  void importFile(const QString& path) {
    dialogs->queueAnswer(path);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("importButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !panel->importing(); }));
  }

  QTemporaryDir dir;
  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  std::shared_ptr<GatedFiles> files = std::make_shared<GatedFiles>();
  document::DocumentStore store;
  EditorEvents events;
  text::Messages messages;
  std::unique_ptr<DataPanel> panel;
};

}  // namespace kestrel::ui::testing
