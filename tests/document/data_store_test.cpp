// Data operations of the document store: attaching data runs automatic matching, cell edits
// replace the data alone, and loading a template detects model master data.
#include "document/document_store.h"
#include "document/element_factory.h"
#include "document/template_codec.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrel::document;
using kestrel::data::DataRow;
using kestrel::data::DataSource;
using namespace Qt::StringLiterals;

namespace {

LabelTemplate templateUsing(const QString& content) {
  LabelTemplate tpl;
  tpl.elements = {makeElement(ElementType::Text, Json{{"text", toStd(content)}})};
  return tpl;
}

DataSource source(const QStringList& columns, const QList<QStringList>& rows) {
  DataSource s;
  s.columns = columns;
  for (const QStringList& cells : rows) {
    DataRow row;
    for (qsizetype i = 0; i < columns.size(); ++i) row.set(columns[i], cells.value(i));
    s.rows.append(row);
  }
  return s;
}

}  // namespace

TEST(DataStore, SetDatasetMatchesColumnsAndMarksDirtyOnlyWhenMappingChanges) {
  DocumentStore store;
  store.loadTemplate(templateUsing(u"{{品名}} {{批号}}"_s));
  ASSERT_FALSE(store.isDirty());
  QSignalSpy dataSpy(&store, &DocumentStore::datasetChanged);

  // Columns named like the variables: the exact pass binds each variable to its column.
  store.setDataset(source({u"品名"_s, u"批号"_s}, {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}}));
  EXPECT_EQ(dataSpy.count(), 1);
  EXPECT_EQ(store.current().mapping, (StringMap{{u"品名"_s, u"品名"_s}, {u"批号"_s, u"批号"_s}}));
  EXPECT_TRUE(store.isDirty());   // the exact pass maps each variable to its column
  EXPECT_FALSE(store.canUndo());  // no history step

  store.markSaved();
  store.setPreviewRow(1);
  store.setDataset(source({u"名称"_s, u"LOT"_s}, {{u"c"_s, u"3"_s}}));
  EXPECT_EQ(store.previewRow(), 0);
  EXPECT_EQ(store.current().mapping, (StringMap{{u"品名"_s, u"名称"_s}, {u"批号"_s, u"LOT"_s}}));
  EXPECT_TRUE(store.isDirty());

  // The same columns again: auto-match changes nothing, the document stays clean.
  store.markSaved();
  store.setDataset(source({u"名称"_s, u"LOT"_s}, {{u"d"_s, u"4"_s}}));
  EXPECT_FALSE(store.isDirty());

  store.setDataset(std::nullopt);
  EXPECT_FALSE(store.dataset().has_value());
  EXPECT_FALSE(store.isDirty());
}

TEST(DataStore, AutoMatchCommandAndPatch) {
  DocumentStore store;
  store.loadTemplate(templateUsing(u"{{品名}}"_s));
  store.autoMatch();  // without data: nothing
  EXPECT_FALSE(store.isDirty());

  store.loadTemplate(templateUsing(u"{{品名}}"_s), std::nullopt,
                     source({u"产品名称"_s}, {{u"x"_s}}));
  store.setMapping(u"品名"_s, u"别的"_s);
  store.markSaved();
  store.autoMatch();
  EXPECT_EQ(store.current().mapping, (StringMap{{u"品名"_s, u"产品名称"_s}}));
  EXPECT_TRUE(store.isDirty());

  store.markSaved();
  const DataSource edited = source({u"产品名称"_s}, {{u"y"_s}});
  store.patchDataset(edited);
  EXPECT_EQ(store.dataset(), edited);
  EXPECT_FALSE(store.isDirty());
}

TEST(DataStore, LoadingDataWithoutMasterDetectsModels) {
  DocumentStore store;
  store.loadTemplate(templateUsing(u"{{品名}}"_s), u"/tmp/x.label.json"_s,
                     source({u"型号"_s, u"品名"_s, u"批号"_s},
                            {{u"A"_s, u"苹果"_s, u"1"_s}, {u"A"_s, u"苹果"_s, u"2"_s}}));
  ASSERT_TRUE(store.dataset().has_value());
  ASSERT_TRUE(store.dataset()->master.has_value());
  EXPECT_EQ(store.dataset()->master->columns, (QStringList{u"型号"_s, u"品名"_s}));
  EXPECT_FALSE(store.isDirty());
}
