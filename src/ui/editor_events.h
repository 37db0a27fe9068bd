// Notifications that cross the editor's panels without the panels knowing each other: the
// canvas asks the properties panel to focus an element's text, the panels ask the window to
// show a short status message. One instance lives in the main window.
#pragma once

#include <QObject>
#include <QString>

namespace kestrel::ui {

class EditorEvents : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 signals:
  // Raised by a double-click on an element: the text section of the properties panel focuses
  // its content box and selects all of its text when `elementId` is the element it shows.
  void focusElementText(const QString& elementId);
  // A transient message for the status bar (shown for 3 s).
  void statusMessage(const QString& text);
};

}  // namespace kestrel::ui
