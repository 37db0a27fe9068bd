// The data panel's calculated-field and counter sections: a header with "＋ 新增", a hint while
// the list is empty, and one row per field or counter with its result or next number, a delete
// button and where it is used.
#pragma once

#include "data/data_panel_model.h"
#include "document/document_store.h"
#include "ui/text/messages.h"

#include <QList>

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrel::ui {

// Both lists share their frame: a title with a count, the add button, the empty hint and rows
// rebuilt only when the set of names changes.
class ListSection : public QWidget {
  Q_OBJECT

 public:
  ListSection(const QString& objectName, const text::Messages& messages, QWidget* parent);

 signals:
  void addRequested();
  void editRequested(const QString& name);

 protected:
  // Rebuilds the rows when `names` differ from the shown ones; returns the row widgets.
  const QList<QWidget*>& syncRows(const QStringList& names,
                                  const std::function<QWidget*(qsizetype)>& make);
  void setHeader(const QString& title, const QString& addTip, const QString& emptyHint, bool empty);
  QString usageText(const QString& name, const QStringList& usage) const;

  const text::Messages& messages_;

 private:
  QLabel* title_;
  QPushButton* add_;
  QLabel* empty_;
  QVBoxLayout* rows_;
  QStringList names_;
  QList<QWidget*> rowWidgets_;
};

class FieldsSection : public ListSection {
  Q_OBJECT

 public:
  FieldsSection(document::DocumentStore& store, const text::Messages& messages,
                QWidget* parent = nullptr);
  void display(const data::DataPanelModel& model);

 private:
  QWidget* makeRow(const data::CalculatedFieldRow& row);
  void showRow(QWidget* widget, const data::CalculatedFieldRow& row, bool previewingRow);

  document::DocumentStore& store_;
};

class CountersSection : public ListSection {
  Q_OBJECT

 public:
  CountersSection(document::DocumentStore& store, const text::Messages& messages,
                  QWidget* parent = nullptr);
  void display(const data::DataPanelModel& model);

 private:
  QWidget* makeRow(const data::CounterRow& row);
  void showRow(QWidget* widget, const data::CounterRow& row);

  document::DocumentStore& store_;
};

}  // namespace kestrel::ui
