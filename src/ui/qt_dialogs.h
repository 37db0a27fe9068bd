// The window's file dialogs behind the host's Dialogs interface.
#pragma once

#include "host/host_services.h"

#include <QPointer>
#include <QWidget>

namespace kestrel::ui {

// "标签模板 (*.json)": the name a dialog shows for a filter.
QString dialogFilterText(const host::FileFilter& filter);

// The path a save dialog's answer really names: `chosen` as it is when it ends with one of the
// filter's extensions, else with the extension added — the compound one of `defaultName`
// (".label.json") when it has one, else the filter's first. The replace question is asked
// about this path, since it is the file that gets written.
QString savePathWithExtension(const QString& chosen, const QString& defaultName,
                              const host::FileFilter& filter);

class QtDialogs : public host::Dialogs {
 public:
  // Dialogs open over `parent` once one is set (the main window is created after the services).
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  std::optional<QString> openFile(const QList<host::FileFilter>& filters) override;
  std::optional<QString> saveFile(const QString& defaultName,
                                  const host::FileFilter& filter) override;

 private:
  QPointer<QWidget> parent_;
  QString lastFolder_;  // dialogs open where the user last picked a file
};

}  // namespace kestrel::ui
