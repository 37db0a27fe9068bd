// The bar across the top of the main window, left to right: the brand, the document commands,
// undo and redo, the insert buttons, a status area for short confirmations, then the
// assistant, history, language, grid, snap and zoom controls and the print button. The bar
// owns one action per control; the window connects them and tells the bar what to show.
#pragma once

#include "ui/text/messages.h"

#include <QMap>
#include <QSet>
#include <QTimer>
#include <QToolBar>

class QLabel;
class QToolButton;

namespace kestrel::ui {

class ElidingLabel;

class TopBar : public QToolBar {
  Q_OBJECT

 public:
  static constexpr int kTransientMs = 2500;

  enum class Command {
    New,
    Open,
    Library,
    ImportPdf,
    FromPhoto,
    Save,
    SaveAs,
    Undo,
    Redo,
    InsertText,
    InsertBarcode,
    InsertQr,
    InsertImage,
    InsertSymbol,
    InsertLine,
    InsertRect,
    InsertEllipse,
    Assistant,
    History,
    Language,
    Grid,
    Snap,
    ZoomOut,
    ZoomReset,
    ZoomIn,
    Print,
  };

  explicit TopBar(QWidget* parent = nullptr);

  // The action behind a control; its object name is the control's name + "Action" and its
  // button's the control's name + "ActionButton" ("saveAction", "saveActionButton").
  QAction* action(Command command) const;
  QToolButton* button(Command command) const;
  // Every command's action; the window adds them to itself so their keys work even when the
  // bar is too narrow to show a button.
  QList<QAction*> commandActions() const;

  // Labels and tool tips in the messages' language.
  void retranslate(const text::Messages& messages);

  // A command whose feature is not there yet is disabled, and its tool tip says so instead of
  // promising the feature.
  void setAvailable(Command command, bool available, const text::Messages& messages);

  struct State {
    bool dirty = false;
    bool canUndo = false;
    bool canRedo = false;
    bool showGrid = true;
    bool snap = true;
    double zoom = 1;
  };
  void showState(const State& state, const text::Messages& messages);

  // Shows `text` in the status area for kTransientMs; a newer text replaces it.
  void showTransient(const QString& text);
  QString transientText() const;

  // How much the bar gives up so that every command stays on it when the window is narrow
  // (down to the window's minimum width, in either language), never in an overflow menu:
  // 0 nothing; 1 the brand shows only its mark; 2 the insert buttons and the assistant show
  // only their glyphs (their names stay in the tool tips and for screen readers).
  int compactLevel() const { return compact_; }
  static constexpr int kMaxCompactLevel = 2;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void addBrand();
  void addCommand(Command command);
  void addStatusArea();
  // The least compact level whose controls fit the bar's width.
  void fitToWidth();
  void applyCompactLevel(int level);
  int neededWidth() const;

  QMap<Command, QAction*> actions_;
  QMap<Command, QToolButton*> buttons_;
  QLabel* brand_;
  ElidingLabel* status_ = nullptr;
  QTimer clearTimer_;
  State state_;
  QSet<Command> unavailable_;
  int compact_ = 0;
};

}  // namespace kestrel::ui
