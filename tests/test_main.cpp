// Test entry point shared by every test program: one Qt application object, a private
// data folder, the offscreen platform.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#ifdef KESTREL_TEST_FONTS
#include "render/font_setup.h"
#endif

#ifdef KESTREL_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Stores and sessions written by tests land in a folder of their own, never the user's.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  QStandardPaths::setTestModeEnabled(true);
  TestApplication app(argc, argv);
  TestApplication::setApplicationName(QStringLiteral("Kestrel"));
#ifdef KESTREL_TEST_FONTS
  kestrel::render::installFontSubstitutions();
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
