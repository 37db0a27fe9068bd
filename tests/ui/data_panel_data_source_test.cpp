// The data panel's data source section: importing real workbooks in the background, the table
// and its header marks, the navigator, cell edits (linked columns change a whole model),
// failures that keep the previous data, export and clear.
#include "data_panel_fixture.h"

#include "data/cell_edit.h"
#include "data/spreadsheet_import.h"
#include "ui/data/data_table_model.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>

namespace kestrel::ui {
namespace {

using namespace Qt::StringLiterals;
using testing::labelOf;
using testing::textElement;
using testing::waitUntil;
using testing::workbookBytes;

class DataPanelSourceTest : public testing::DataPanelTest {
 protected:
  QTableView* table() const { return find<QTableView>(u"dataTable"_s); }
  QAbstractItemModel* model() const { return table()->model(); }
  QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
  QString summary() const {
    return QTextDocumentFragment::fromHtml(find<QLabel>(u"dataSummary"_s)->text()).toPlainText();
  }
  document::LabelTemplate productLabel() const {
    return labelOf({textElement(u"名称"_s, u"{{品名}}"_s), textElement(u"批次"_s, u"{{批号}}"_s),
                    textElement(u"规格行"_s, u"{{规格}}"_s)});
  }
};

TEST_F(DataPanelSourceTest, ImportingAWorkbookFillsTheTableAndMatchesColumns) {
  open(productLabel());
  EXPECT_EQ(panel->tabTitle(), u"数据"_s);
  QString shownTitle;
  QObject::connect(panel.get(), &DataPanel::tabTitleChanged,
                   [&](const QString& title) { shownTitle = title; });
  // 产品名称 is matched to 品名 through the synonym table, LOT to 批号.
  const QString path = writeFile(
      u"货品.xlsx"_s, workbookBytes({u"产品名称"_s, u"LOT"_s, u"数量"_s},
                                    {{u"苹果"_s, u"A1"_s, u"3"_s}, {u"梨"_s, u"B2"_s, u"5"_s}}));
  importFile(path);
  EXPECT_EQ(dialogs->lastOpenFilters.size(), 1);
  EXPECT_EQ(dialogs->lastOpenFilters[0].name, u"表格数据"_s);
  ASSERT_TRUE(store.dataset());
  EXPECT_EQ(store.dataset()->sourceName, u"货品.xlsx"_s);
  EXPECT_EQ(store.current().mapping.value(u"品名"_s), u"产品名称"_s);
  EXPECT_EQ(store.current().mapping.value(u"批号"_s), u"LOT"_s);

  ASSERT_EQ(model()->rowCount(), 2);
  ASSERT_EQ(model()->columnCount(), 4);
  EXPECT_EQ(model()->headerData(0, Qt::Horizontal).toString(), u"#"_s);
  EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), u"产品名称"_s);
  EXPECT_EQ(cell(0, 0), u"1"_s);
  EXPECT_EQ(cell(1, 1), u"梨"_s);
  EXPECT_EQ(cell(1, 2), u"B2"_s);
  // Mapped columns are marked; 数量 is not used.
  EXPECT_TRUE(model()->headerData(1, Qt::Horizontal, DataTableModel::MappedRole).toBool());
  EXPECT_TRUE(model()->headerData(2, Qt::Horizontal, DataTableModel::MappedRole).toBool());
  EXPECT_FALSE(model()->headerData(3, Qt::Horizontal, DataTableModel::MappedRole).toBool());
  EXPECT_EQ(summary(), u"货品.xlsx · 2 行 · 3 列 · 1 个变量未匹配"_s);
  EXPECT_EQ(panel->tabTitle(), u"数据 (2)"_s);
  EXPECT_EQ(shownTitle, u"数据 (2)"_s);
  EXPECT_EQ(find<QComboBox>(u"columnBox_"_s + idOf(u"名称"_s))->currentText(), u"产品名称"_s);

  // Clicking a row makes it the preview row; clear detaches the data.
  const QRect second = table()->visualRect(model()->index(1, 2));
  QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(store.previewRow(), 1);
  EXPECT_EQ(find<QSpinBox>(u"previewRowField"_s)->value(), 2);
  QTest::mouseClick(find<QPushButton>(u"clearDataButton"_s), Qt::LeftButton);
  EXPECT_FALSE(store.dataset());
  EXPECT_FALSE(table()->isVisible());
  EXPECT_EQ(shownTitle, u"数据"_s);
}

TEST_F(DataPanelSourceTest, TheFixtureWorkbookImports) {
  open(productLabel());
  importFile(QStringLiteral(KESTREL_FIXTURES "/data/products.xlsx"));
  ASSERT_TRUE(store.dataset());
  EXPECT_FALSE(find<QLabel>(u"importError"_s)->isVisible());
  EXPECT_EQ(model()->rowCount(), std::min<qsizetype>(store.dataset()->rows.size(), 200));
  EXPECT_EQ(model()->columnCount(), store.dataset()->columns.size() + 1);
}

TEST_F(DataPanelSourceTest, ShowsTwoHundredRowsAndNavigatesToTheLast) {
  QList<QStringList> rows;
  for (int i = 1; i <= 250; ++i) rows.append({u"P%1"_s.arg(i), u"L%1"_s.arg(i)});
  open(productLabel());
  importFile(writeFile(u"大表.xlsx"_s, workbookBytes({u"品名"_s, u"批号"_s}, rows)));
  ASSERT_EQ(store.dataset()->rows.size(), 250);
  EXPECT_EQ(model()->rowCount(), 200);
  auto* note = find<QLabel>(u"firstRowsNote"_s);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), u"仅显示前 200 行"_s);
  EXPECT_EQ(find<QLabel>(u"rowCountLabel"_s)->text(), u"/ 250 行"_s);

  auto* first = find<QToolButton>(u"firstRowButton"_s);
  auto* previous = find<QToolButton>(u"previousRowButton"_s);
  auto* next = find<QToolButton>(u"nextRowButton"_s);
  auto* last = find<QToolButton>(u"lastRowButton"_s);
  EXPECT_FALSE(first->isEnabled());
  EXPECT_FALSE(previous->isEnabled());
  QTest::mouseClick(last, Qt::LeftButton);
  EXPECT_EQ(store.previewRow(), 249);
  EXPECT_EQ(find<QSpinBox>(u"previewRowField"_s)->value(), 250);
  EXPECT_FALSE(next->isEnabled());
  EXPECT_FALSE(last->isEnabled());
  EXPECT_TRUE(first->isEnabled());
  // The preview shows the last row on the panel too.
  EXPECT_EQ(find<QComboBox>(u"columnBox_"_s + idOf(u"名称"_s))->currentText(), u"品名"_s);
  QTest::mouseClick(previous, Qt::LeftButton);
  EXPECT_EQ(store.previewRow(), 248);

  // Typing a row number moves there on Enter.
  auto* field = find<QSpinBox>(u"previewRowField"_s);
  field->setFocus();
  field->selectAll();
  testing::typeText(field, u"7"_s);
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(store.previewRow(), 6);
}

TEST_F(DataPanelSourceTest, EditingALinkedCellChangesTheWholeModel) {
  data::DataSource source;
  source.columns = {u"型号"_s, u"品名"_s, u"批号"_s};
  source.rows = {{{u"型号"_s, u"M1"_s}, {u"批号"_s, u"L1"_s}},
                 {{u"型号"_s, u"M2"_s}, {u"批号"_s, u"L2"_s}},
                 {{u"型号"_s, u"M1"_s}, {u"批号"_s, u"L3"_s}}};
  source.master = data::MasterTable{u"型号"_s,
                                    {u"型号"_s, u"品名"_s},
                                    {{{u"型号"_s, u"M1"_s}, {u"品名"_s, u"苹果"_s}},
                                     {{u"型号"_s, u"M2"_s}, {u"品名"_s, u"梨"_s}}}};
  source.sourceName = u"型号.xlsx"_s;
  open(productLabel(), source);
  EXPECT_EQ(summary(), u"型号.xlsx · 3 行 · 3 列 · 2 个型号 · 1 个变量未匹配"_s);
  EXPECT_TRUE(find<QLabel>(u"masterNote"_s)->isVisible());
  EXPECT_TRUE(model()->headerData(2, Qt::Horizontal, DataTableModel::LinkedRole).toBool());
  EXPECT_EQ(model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
            u"型号主数据，同一型号一起变"_s);
  EXPECT_FALSE(model()->headerData(1, Qt::Horizontal, DataTableModel::LinkedRole).toBool());
  EXPECT_EQ(cell(2, 2), u"苹果"_s);

  // Type into the linked cell of the first row and press Enter.
  const QModelIndex target = model()->index(0, 2);
  table()->setFocus();
  table()->setCurrentIndex(target);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->text(), u"苹果"_s);
  editor->selectAll();
  testing::typeText(editor, u"红富士"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits a pressed Enter from the event loop
  EXPECT_EQ(cell(0, 2), u"红富士"_s);
  EXPECT_EQ(cell(2, 2), u"红富士"_s);  // the same model on another row
  EXPECT_EQ(cell(1, 2), u"梨"_s);
  EXPECT_EQ(store.dataset()->master->rows[0].value(u"品名"_s), u"红富士"_s);

  // A batch column changes only its own row.
  table()->setCurrentIndex(model()->index(2, 3));
  editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  editor->selectAll();
  testing::typeText(editor, u"L9"_s);
  editor->clearFocus();  // leaving the cell commits too
  EXPECT_EQ(cell(2, 3), u"L9"_s);
  EXPECT_EQ(cell(0, 3), u"L1"_s);
}

// A cell being typed into whose value changes elsewhere (another row of the same model, undo)
// shows the new value; finishing the edit does not write the stale typing back.
TEST_F(DataPanelSourceTest, CellTypingGivesWayToAChangeElsewhere) {
  data::DataSource source;
  source.columns = {u"型号"_s, u"品名"_s, u"批号"_s};
  source.rows = {{{u"型号"_s, u"M1"_s}, {u"批号"_s, u"L1"_s}},
                 {{u"型号"_s, u"M1"_s}, {u"批号"_s, u"L2"_s}}};
  source.master = data::MasterTable{
      u"型号"_s, {u"型号"_s, u"品名"_s}, {{{u"型号"_s, u"M1"_s}, {u"品名"_s, u"苹果"_s}}}};
  source.sourceName = u"型号.xlsx"_s;
  open(productLabel(), source);

  table()->setFocus();
  table()->setCurrentIndex(model()->index(1, 2));
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  editor->selectAll();
  testing::typeText(editor, u"香蕉"_s);
  // The first row's linked cell is changed without this editor: the model's name changes.
  store.patchDataset(data::editCell(*store.dataset(), 0, u"品名"_s, u"红富士"_s));
  EXPECT_EQ(editor->text(), u"红富士"_s);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(store.dataset()->master->rows[0].value(u"品名"_s), u"红富士"_s);
  EXPECT_EQ(cell(1, 2), u"红富士"_s);
}

TEST_F(DataPanelSourceTest, ImportRunsInTheBackgroundAndFailuresKeepTheData) {
  open(productLabel());
  const QString good = writeFile(u"好.xlsx"_s, workbookBytes({u"品名"_s}, {{u"苹果"_s}}));
  importFile(good);
  ASSERT_TRUE(store.dataset());
  const data::DataSource before = *store.dataset();

  // While the file is being read the button is disabled.
  files->hold();
  dialogs->queueAnswer(writeFile(u"坏.xlsx"_s, QByteArray("PK\x03\x04 not really a zip")));
  auto* button = find<QPushButton>(u"importButton"_s);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(panel->importing());
  EXPECT_FALSE(button->isEnabled());
  ASSERT_TRUE(waitUntil([this] { return files->waiting() == 1; }));
  QTest::mouseClick(button, Qt::LeftButton);  // ignored while disabled
  EXPECT_EQ(dialogs->openCount, 2);
  files->release();
  ASSERT_TRUE(waitUntil([this] { return !panel->importing(); }));
  EXPECT_TRUE(button->isEnabled());

  // The reader's message shows; the previous data source stays.
  auto* error = find<QLabel>(u"importError"_s);
  EXPECT_TRUE(error->isVisible());
  EXPECT_FALSE(error->text().isEmpty());
  const auto expected =
      data::importSpreadsheet(u"坏.xlsx"_s, QByteArray("PK\x03\x04 not really a zip"));
  ASSERT_FALSE(expected.ok());
  EXPECT_EQ(error->text(), expected.error());
  EXPECT_EQ(*store.dataset(), before);

  // A workbook without a header row: "表格为空"; an unreadable path: the file message.
  importFile(writeFile(u"空.csv"_s, QByteArray("\n \n")));
  EXPECT_EQ(error->text(), u"表格为空"_s);
  importFile(dir.filePath(u"不存在.xlsx"_s));
  EXPECT_TRUE(error->text().startsWith(u"读取失败"_s)) << error->text().toStdString();
  EXPECT_EQ(*store.dataset(), before);

  // The next import clears the error line.
  importFile(good);
  EXPECT_FALSE(error->isVisible());
}

TEST_F(DataPanelSourceTest, AnImportThatFinishesAfterNewIsDropped) {
  open(productLabel());
  files->hold();
  dialogs->queueAnswer(writeFile(u"货品.xlsx"_s, workbookBytes({u"品名"_s}, {{u"苹果"_s}})));
  QTest::mouseClick(find<QPushButton>(u"importButton"_s), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([this] { return files->waiting() == 1; }));
  // Another document replaces the one the import was started for.
  store.newTemplate(productLabel());
  files->release();
  ASSERT_TRUE(waitUntil([this] { return !panel->importing(); }));
  EXPECT_FALSE(store.dataset());
  EXPECT_FALSE(store.isDirty());
  EXPECT_TRUE(find<QPushButton>(u"importButton"_s)->isEnabled());
}

TEST_F(DataPanelSourceTest, ExportWritesTheWorkbookThatImportsBack) {
  data::DataSource source;
  source.columns = {u"品名"_s, u"批号"_s};
  source.rows = {{{u"品名"_s, u"苹果"_s}, {u"批号"_s, u"L1"_s}}};
  source.sourceName = u"a.csv"_s;
  open(productLabel(), source);
  auto* exportButton = find<QPushButton>(u"exportDataButton"_s);
  EXPECT_EQ(exportButton->toolTip(), u"有型号主数据时导出两张表：型号、打印明细"_s);
  QString status;
  QObject::connect(&events, &EditorEvents::statusMessage,
                   [&](const QString& text) { status = text; });

  QTest::mouseClick(exportButton, Qt::LeftButton);  // cancelled: nothing written
  EXPECT_EQ(dialogs->saveCount, 1);
  EXPECT_EQ(dialogs->lastSaveName, u"测试标签-数据.xlsx"_s);
  EXPECT_TRUE(status.isEmpty());

  // The workbook is built and written on a worker thread; the button waits for it.
  const QString path = dir.filePath(u"导出.xlsx"_s);
  files->holdWrites();
  dialogs->queueAnswer(path);
  QTest::mouseClick(exportButton, Qt::LeftButton);
  ASSERT_TRUE(testing::waitUntil([this] { return files->waitingWrites() == 1; }));
  EXPECT_TRUE(panel->exporting());
  EXPECT_FALSE(exportButton->isEnabled());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(status.isEmpty());
  QTest::mouseClick(exportButton, Qt::LeftButton);  // ignored while the export runs
  EXPECT_EQ(dialogs->saveCount, 2);
  files->release();
  ASSERT_TRUE(testing::waitUntil([this] { return !panel->exporting(); }));
  EXPECT_TRUE(exportButton->isEnabled());
  EXPECT_EQ(status, u"已导出 导出.xlsx"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto back = data::importSpreadsheet(path, file.readAll());
  ASSERT_TRUE(back.ok()) << back.error().toStdString();
  EXPECT_EQ(back.value().source.columns, source.columns);
  EXPECT_EQ(back.value().source.rows, source.rows);
}

// A panel that is gone by the time its export finishes hears nothing; the file the user asked
// for is still written whole.
TEST_F(DataPanelSourceTest, ExportFinishingAfterThePanelClosedIsIgnored) {
  data::DataSource source;
  source.columns = {u"品名"_s};
  source.rows = {{{u"品名"_s, u"苹果"_s}}};
  open(productLabel(), source);
  int messages = 0;
  QObject::connect(&events, &EditorEvents::statusMessage, [&] { ++messages; });
  const QString path = dir.filePath(u"晚到.xlsx"_s);
  files->holdWrites();
  dialogs->queueAnswer(path);
  QTest::mouseClick(find<QPushButton>(u"exportDataButton"_s), Qt::LeftButton);
  ASSERT_TRUE(testing::waitUntil([this] { return files->waitingWrites() == 1; }));
  panel.reset();
  files->release();
  ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(path); }));
  QApplication::processEvents();
  EXPECT_EQ(messages, 0);
}

// A write that fails is reported in the alert, and the button comes back.
TEST_F(DataPanelSourceTest, ExportFailureIsReported) {
  data::DataSource source;
  source.columns = {u"品名"_s};
  source.rows = {{{u"品名"_s, u"苹果"_s}}};
  open(productLabel(), source);
  // The alert is a modal box; a timer answers it from inside its own event loop.
  QString alert;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = panel->findChild<QMessageBox*>(u"exportAlert"_s); box && box->isVisible()) {
      alert = box->text();
      box->accept();
    }
  });
  closer.start(20);
  const QString blocked = dir.filePath(u"不是目录"_s);
  QFile plain(blocked);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  dialogs->queueAnswer(blocked + u"/导出.xlsx"_s);
  auto* exportButton = find<QPushButton>(u"exportDataButton"_s);
  QTest::mouseClick(exportButton, Qt::LeftButton);
  ASSERT_TRUE(testing::waitUntil([&] { return !alert.isEmpty(); }));
  EXPECT_TRUE(alert.startsWith(u"保存失败"_s)) << alert.toStdString();
  ASSERT_TRUE(testing::waitUntil([this] { return !panel->exporting(); }));
  EXPECT_TRUE(exportButton->isEnabled());
}

}  // namespace
}  // namespace kestrel::ui
