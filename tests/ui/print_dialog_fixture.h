// A print dialog over the in-memory spooler: printers the test describes, a private settings
// store, and helpers that drive the dialog's controls with real key and mouse events.
#pragma once

#include "document/document_store.h"
#include "host/command_table.h"
#include "host/fake_dialogs.h"
#include "host/key_value_store.h"
#include "host/print/fake_spooler.h"
#include "host/print/print_commands.h"
#include "ui/print/print_dialog.h"
#include "ui/text/messages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <chrono>
#include <memory>

namespace kestrel::ui::testing {

using host::print::FakePrinter;

// A printer record the way a driver reports it: name, driver, resolution, colour, paper.
inline FakePrinter fakePrinter(const char* driver, int dpi = 0, bool colour = false,
                               double paperWMm = 0, double paperHMm = 0) {
  FakePrinter printer;
  printer.entry.driver = QString::fromUtf8(driver);
  printer.entry.port = QStringLiteral("USB001");
  host::print::DeviceMode mode;
  mode.printQuality = qint16(dpi);
  mode.color = colour ? host::print::kColorColor : host::print::kColorMonochrome;
  mode.paperWidth = qint16(paperWMm * 10);
  mode.paperLength = qint16(paperHMm * 10);
  printer.entry.deviceMode = mode;
  printer.probe.deviceMode = mode;
  return printer;
}

// What the probe's device context reports.
inline FakePrinter probedAt(FakePrinter printer, int dpi, bool colour = false) {
  host::print::DeviceMetrics metrics;
  metrics.dpiX = metrics.dpiY = dpi;
  metrics.bitsPixel = colour ? 24 : 1;
  metrics.planes = 1;
  metrics.numColors = colour ? 256 : 2;
  printer.probe.context = metrics;
  return printer;
}

class PrintDialogTest : public ::testing::Test {
 protected:
  PrintDialogTest() {
    host::print::registerPrintCommands(commands, spooler);
    services.dialogs = dialogs;
    services.files = std::make_shared<host::FileAccess>();
    services.stores =
        std::make_shared<host::StoreRegistry>(dir.path(), std::chrono::milliseconds(0));
  }

  // A job the dialog left running must not outlive the command table it calls.
  ~PrintDialogTest() override {
    dialog.reset();
    QThreadPool::globalInstance()->waitForDone();
  }

  std::shared_ptr<host::KeyValueStore> settingsStore() {
    return services.stores->open(QStringLiteral("settings.json"));
  }

  void addPrinter(const char* name, FakePrinter printer) {
    spooler->addPrinter(QString::fromUtf8(name), std::move(printer));
  }

  // Opens the dialog and waits until the printers are read and the selected one is probed.
  PrintDialog& open() {
    dialog = std::make_unique<PrintDialog>(store, messages, services, commands);
    dialog->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isLoaded() && !dialog->isProbing(); }));
    return *dialog;
  }

  void waitForProbe() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isProbing(); }));
  }

  template <typename T>
  T* find(const char* name) const {
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QString labelText(const char* name) const {
    QLabel* label = find<QLabel>(name);
    return label ? label->text() : QString();
  }

  bool shown(const char* name) const {
    QWidget* widget = find<QWidget>(name);
    return widget && widget->isVisibleTo(dialog.get());
  }

  // Steps through a drop-down with the arrow keys until the item carrying `data` is current.
  void choose(const char* comboName, const QVariant& data) {
    QComboBox* combo = find<QComboBox>(comboName);
    ASSERT_NE(combo, nullptr);
    const int target = combo->findData(data);
    ASSERT_GE(target, 0) << comboName << " has no " << data.toString().toStdString();
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() != target && guard < 50; ++guard)
      QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
  }

  void click(const char* name) {
    QWidget* widget = find<QWidget>(name);
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }

  host::Json storedProfile(const char* printer) {
    const auto profiles = settingsStore()->get("printerProfiles");
    if (!profiles || !profiles->contains(printer)) return host::Json();
    return (*profiles)[printer];
  }

  QTemporaryDir dir;
  std::shared_ptr<host::print::FakeSpooler> spooler = std::make_shared<host::print::FakeSpooler>();
  host::CommandTable commands;
  std::shared_ptr<host::FakeDialogs> dialogs = std::make_shared<host::FakeDialogs>();
  host::HostServices services;
  document::DocumentStore store;
  text::Messages messages;
  std::unique_ptr<PrintDialog> dialog;
};

}  // namespace kestrel::ui::testing
