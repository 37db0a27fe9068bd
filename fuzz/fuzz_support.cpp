#include "fuzz_support.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace kestrel::fuzz {

void ensureGuiApplication() {
  static std::unique_ptr<QGuiApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kestrel-fuzz";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

QString scratchFolder() {
  static QTemporaryDir folder;
  return folder.path();
}

}  // namespace kestrel::fuzz
