#include "fuzz_support.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace kestrel::fuzz {

void ensureGuiApplication() {
  // Never destroyed: the fuzzer ends the process from inside a run, and tearing the application
  // down during static destruction is not safe.
  static QGuiApplication* const app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kestrel-fuzz";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

QString scratchFolder() {
  static QTemporaryDir folder;
  return folder.path();
}

}  // namespace kestrel::fuzz
