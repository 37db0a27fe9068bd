// The symbol picker window: the rights notice, the category buttons, a search box, the
// category's note or the number of hits, and a grid of symbol tiles. In insert mode (title
// "符号") the footer holds the switch that adds the symbol's caption text; in replace mode
// (title "更换符号") a hint that neighbouring texts stay as they are.
//
// Use from the top bar:            SymbolPicker::insertInto(store, messages, window);
// Use from the properties panel:   SymbolPicker::replaceSymbolOf(store, elementId, messages,
//                                                                  window);
// Both run the window modally and make the edit (one undo step) when a symbol was clicked; they
// return whether the document changed. `choose` only asks and returns the answer.
#pragma once

#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace kestrel::ui {

class SymbolPicker : public QDialog {
  Q_OBJECT

 public:
  enum class Mode { Insert, Replace };

  struct Choice {
    QString symbolId;
    bool withCaption = true;  // always false in replace mode
  };

  static constexpr int kWidth = 920;

  SymbolPicker(Mode mode, const text::Messages& messages, QWidget* parent = nullptr);

  static std::optional<Choice> choose(Mode mode, const text::Messages& messages, QWidget* parent);
  static bool insertInto(document::DocumentStore& store, const text::Messages& messages,
                         QWidget* parent);
  static bool replaceSymbolOf(document::DocumentStore& store, const QString& elementId,
                              const text::Messages& messages, QWidget* parent);

  // Set once a tile was clicked (the dialog is then accepted).
  const std::optional<Choice>& choice() const { return choice_; }

  // What the grid lists: the open category, or the search hits.
  QString openCategory() const { return category_; }
  void openCategory(const QString& categoryId);
  void setSearch(const QString& query);
  QStringList shownSymbolIds() const;
  QString infoText() const;

 signals:
  void symbolChosen(const QString& symbolId, bool withCaption);

 private:
  void buildHeader(QWidget* body);
  void buildFooter(QWidget* body);
  void refresh();
  void pick(const QString& symbolId);

  Mode mode_;
  const text::Messages& messages_;
  QString category_;
  QList<QToolButton*> categoryButtons_;
  QLineEdit* search_ = nullptr;
  QLabel* info_ = nullptr;
  QWidget* grid_ = nullptr;
  QGridLayout* gridLayout_ = nullptr;
  QCheckBox* caption_ = nullptr;
  QStringList shown_;
  std::optional<Choice> choice_;
};

}  // namespace kestrel::ui
