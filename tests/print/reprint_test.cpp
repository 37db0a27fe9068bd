// Printing an earlier job's labels again from its history record: every label gets the number
// it had the first time whatever the counters stand at now (steps, resets and copies included),
// no counter moves, the row range stays inside the job's rows, and the template file is checked
// against what the job printed.
#include "print/reprint.h"
#include "document/template_file.h"
#include "document/template_normalise.h"
#include "host/print_fixture.h"
#include "print/label_list.h"
#include "print/print_history.h"
#include "print_job_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace kestrel::print::testing {
namespace {

using namespace Qt::StringLiterals;
using host::print::FakePrinter;

const QString kCounterField = data::kCounterFieldPrefix + u"流水号"_s;

// Rows whose 批号 changes every third row, for counters that restart with each batch.
data::DataSource batches(int rows) {
  data::DataSource source = products(rows);
  source.columns.append(u"批号"_s);
  for (int i = 0; i < rows; ++i) source.rows[i].set(u"批号"_s, u"B%1"_s.arg(i / 3));
  return source;
}

QStringList numbers(const QList<data::LabelRowRecord>& labels) {
  QStringList out;
  for (const auto& label : labels)
    out << label.value(data::kRowField) + u'/' + label.value(data::kCopyField) + u':' +
               label.value(kCounterField);
  return out;
}

TEST(Reprint, LabelsGetTheNumbersTheyHadInTheEarlierJob) {
  struct Case {
    const char* what;
    qint64 start, step;
    QString resetBy;
    int copies;
    int jobFrom, jobTo;  // the earlier job's rows
    int from, to;        // the rows printed again
  };
  const Case cases[] = {
      {"plain", 1, 1, {}, 1, 1, 12, 5, 9},
      {"copies", 1, 1, {}, 2, 3, 10, 7, 10},
      {"negative step", 100, -3, {}, 1, 2, 9, 2, 4},
      {"reset by batch", 1, 1, u"批号"_s, 2, 2, 11, 8, 11},
      {"past the first slice", 1, 1, {}, 3, 1, 400, 300, 302},
  };
  // Where the counter stands now must not matter: later jobs moved it on.
  document::LabelTemplate tpl = jobTemplate(true);
  const std::string key = "t:tpl-job-test:流水号";
  const document::Json movedOn{{key, {{"next", 9000}, {"lastKey", "B9"}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tpl.counters[0].start = c.start;
    tpl.counters[0].step = c.step;
    tpl.counters[0].resetBy = c.resetBy;
    const data::DataSource source = batches(c.jobTo + 5);
    const LabelList earlier(tpl, source, {c.copies, false, c.jobFrom, c.jobTo, {}},
                            document::Json::object());
    ASSERT_EQ(earlier.counterRanges().size(), 1);

    EarlierNumbering numbering{c.jobFrom, {{u"流水号"_s, earlier.counterRanges()[0].first}}};
    const LabelList again(tpl, source, {c.copies, false, c.from, c.to, numbering}, movedOn);
    const int skipped = (c.from - c.jobFrom) * c.copies;
    EXPECT_EQ(numbers(again.labels(0, again.labelCount())),
              numbers(earlier.labels(skipped, again.labelCount())));
    EXPECT_TRUE(again.renumbersEarlierJob());
    EXPECT_TRUE(again.counterUpdates().empty()) << "those numbers were used by the earlier job";
  }
}

class ReprintJobTest : public host::print::testing::FakePrintTest {
 protected:
  ReprintJobTest() {
    spooler->addPrinter(u"ZT410"_s, FakePrinter{});
    // Row, copy and counter: the same for a label however many labels the job prints.
    tpl = jobTemplate(true, u"重打"_s);
    tpl.elements[0].text()->text = u"{{品名}} 行{{行号}} 份{{份数序号}} {{流水号}}"_s;
    path = dir.filePath(u"重打.label.json"_s);
    save(tpl, products(6));
  }

  void save(const document::LabelTemplate& what, const data::DataSource& data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(document::serialiseTemplate(what, data).toUtf8());
  }

  JobResult run(const PrintJobRequest& request) {
    JobHooks hooks;
    hooks.commitCounters = [this](const document::Json& updates) { commits.push_back(updates); };
    hooks.recordHistory = [this](const HistoryRecord& record) { records.push_back(record); };
    return runPrintJob(request, host, hooks, control, clock);
  }

  QTemporaryDir dir;
  QString path;
  document::LabelTemplate tpl;
  RecordingHost host{table};
  FakeClock clock;
  JobControl control;
  host::FileAccess files;
  std::vector<document::Json> commits;
  std::vector<HistoryRecord> records;
};

TEST_F(ReprintJobTest, RowsPrintedAgainAreByteForByteTheEarlierLabels) {
  // The earlier job: rows 2–6, two copies, numbers from 41 on.
  PrintJobRequest first;
  const host::Result<document::TemplateFile> opened = [&] {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return document::parseTemplateFile(QString::fromUtf8(file.readAll()));
  }();
  ASSERT_TRUE(opened.ok());
  first.tpl = document::normaliseTemplate(opened.value().tpl);
  first.dataset = opened.value().dataset;
  first.settings.printer = u"ZT410"_s;
  first.settings.mode = u"zpl"_s;
  first.settings.copies = 2;
  first.settings.rangeFrom = 2;
  first.settings.rangeTo = 6;
  first.allRows = false;
  first.templatePath = path;
  first.counterStates = {{"t:tpl-job-test:流水号", {{"next", 41}}}};
  ASSERT_TRUE(run(first).ok());
  ASSERT_EQ(records.size(), 1u);
  const HistoryRecord record = records[0];
  EXPECT_EQ(record.rowFrom, 2);
  EXPECT_EQ(record.rowTo, 6);
  ASSERT_EQ(record.counterStarts.size(), 1);
  EXPECT_EQ(record.counterStarts[0].first, 41);
  EXPECT_FALSE(record.contentDigest.isEmpty());
  // Through the store and back, as the history window reads it.
  const HistoryRecord stored = historyRecordFromJson(toJson(record));
  EXPECT_EQ(stored.contentDigest, record.contentDigest);
  EXPECT_EQ(stored.counterStarts[0].first, 41);

  const ReprintSource source = readReprintSource(stored, files);
  ASSERT_EQ(source.state, ReprintFileState::Same) << source.problem.toStdString();
  EXPECT_EQ(reprintFileText(stored, source), QString());

  // The printer jammed at row 4: rows 4 to 5 again (a range past the job's rows is cut to them).
  commits.clear();
  const PrintJobRequest again = reprintRequest(stored, *source.file, 4, 5);
  EXPECT_EQ(again.settings.copies, 2);
  EXPECT_EQ(reprintRequest(stored, *source.file, 1, 99).settings.rangeFrom, 2);
  EXPECT_EQ(reprintRequest(stored, *source.file, 1, 99).settings.rangeTo, 6);
  const JobResult result = run(again);
  ASSERT_TRUE(result.ok()) << result.message.toStdString();
  EXPECT_TRUE(result.message.endsWith(u"（流水号 SN-00045～SN-00048）"_s))
      << result.message.toStdString();
  EXPECT_TRUE(commits.empty());

  const auto documents = spooler->documents();
  ASSERT_EQ(documents.size(), 2u);
  const std::vector<ZplLabel> then = decodeZpl(documents[0].data);
  const std::vector<ZplLabel> now = decodeZpl(documents[1].data);
  ASSERT_EQ(then.size(), 10u);
  ASSERT_EQ(now.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(now[i].bits, then[4 + i].bits) << "label " << i;
  // The reprint's own record: the rows and first number it printed.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].rowFrom, 4);
  EXPECT_EQ(records[1].rowTo, 5);
  EXPECT_EQ(records[1].counterStarts[0].first, 45);
}

TEST_F(ReprintJobTest, AChangedOrMissingFileIsSaid) {
  HistoryRecord record;
  record.templatePath = path;
  record.contentDigest = jobContentDigest(document::normaliseTemplate(tpl), products(6));
  EXPECT_EQ(readReprintSource(record, files).state, ReprintFileState::Same);

  // Another row of data, or an edited template: the file no longer holds what was printed.
  save(tpl, products(7));
  ReprintSource source = readReprintSource(record, files);
  EXPECT_EQ(source.state, ReprintFileState::Changed);
  ASSERT_TRUE(source.file.has_value());
  EXPECT_EQ(source.file->dataset->rows.size(), 7);
  EXPECT_TRUE(
      reprintFileText(record, source).startsWith(u"模板文件在这次打印之后改过了："_s + path));
  document::LabelTemplate edited = tpl;
  edited.elements[0].x = 2;
  save(edited, products(6));
  EXPECT_EQ(readReprintSource(record, files).state, ReprintFileState::Changed);

  // A record written before records kept a digest cannot vouch for the file.
  HistoryRecord old = record;
  old.contentDigest.clear();
  save(tpl, products(6));
  EXPECT_EQ(readReprintSource(old, files).state, ReprintFileState::Changed);

  ASSERT_TRUE(QFile::remove(path));
  source = readReprintSource(record, files);
  EXPECT_EQ(source.state, ReprintFileState::Gone);
  EXPECT_FALSE(source.file.has_value());
  EXPECT_EQ(reprintFileText(record, source),
            u"模板文件已不在："_s + path + u"（文件不存在）。无法按这条记录重打。"_s);

  QFile broken(path);
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("{not json");
  broken.close();
  EXPECT_EQ(readReprintSource(record, files).state, ReprintFileState::Gone);
  EXPECT_FALSE(canReprint(HistoryRecord{}));
}

}  // namespace
}  // namespace kestrel::print::testing
