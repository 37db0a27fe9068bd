// The label assistant through kestrel-cli: replies applied without a model, hostile replies
// leaving the template unchanged, a renamed counter continuing its numbers after printing, and
// edit, names and formula end to end against the chat server of the test services.
#include "assistant/assistant_fixture.h"
#include "assistant/edit_prompt.h"
#include "assistant/json_extraction.h"
#include "document/template_codec.h"
#include "document/template_file.h"
#include "host/chat_fixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrel;
using namespace Qt::StringLiterals;
namespace chat = kestrel::host::chat::testing;

namespace {

// Fixture for tests that run the built kestrel-cli as a child process; each test gets its own
// temporary folder as the program's data home, so saved connections, settings and counters from
// one test never reach another.
class AssistantCliTest : public ::testing::Test {
 protected:
  // Result of one CLI run: out holds stdout split into non-empty lines, err the whole of stderr.
  struct Run {
    int exitCode = -1;
    QStringList out;
    QString err;
  };

  // Runs the CLI with args and feeds input on stdin; the write channel is closed even when there
  // is no input, so a command reading stdin, such as --key-stdin, sees end of file instead of
  // waiting. The 180 s wait leaves room for round trips to the chat server.
  Run cli(const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing XDG_DATA_HOME at the temporary folder is what lets settings() find the CLI's
    // settings.json under home.
    env.insert(u"XDG_DATA_HOME"_s, home.path());
    // The key goes to the private file of the test's data folder, never a real keyring.
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent"_s);
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(KESTREL_CLI), args);
    process.waitForStarted();
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(180000);
    Run run;
    run.exitCode = process.exitCode();
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Empty parts are skipped, so the trailing newline adds no blank entry and tests can compare
    // exact lists of lines.
    run.out = out.split(u'\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  // Writes bytes to a file in the temporary folder and returns its path; Truncate matters because
  // the hostile-reply loop writes bad.json again for each reply.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = home.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }

  QString writeTemplate(const document::LabelTemplate& tpl) {
    return write(u"in.label.json"_s, document::serialiseTemplate(tpl, std::nullopt).toUtf8());
  }

  // Reads and parses a template file; on a read or parse failure it records a test failure and
  // returns a default template, so the caller can go on.
  document::LabelTemplate readTemplate(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    auto parsed = document::parseTemplateFile(QString::fromUtf8(file.readAll()));
    EXPECT_TRUE(parsed.ok()) << parsed.error().toStdString();
    return parsed.ok() ? parsed.value().tpl : document::LabelTemplate{};
  }

  // Reads the settings file the CLI keeps in the data home; a missing file gives an empty object,
  // and the text is parsed with exceptions turned off.
  host::Json settings() {
    QFile file(home.filePath(u"Kestrel/Kestrel/settings.json"_s));
    if (!file.open(QIODevice::ReadOnly)) return host::Json::object();
    return host::Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  // Points the saved connection at the chat server with a scripted model.
  void connectTo(const QString& model) {
    // Saves a custom preset whose base URL is the chat server's URL plus /v1; the key goes in on
    // stdin as one line ending in a newline.
    const Run saved = cli(
        {u"assistant"_s, u"settings"_s, u"--preset"_s, u"custom"_s, u"--base-url"_s,
         QString::fromStdString(chat::chatUrl() + "/v1"), u"--model"_s, model, u"--key-stdin"_s},
        QByteArray::fromStdString(chat::chatKey() + "\n"));
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
  }

  // The last request the chat server saw for `model`.
  host::Json lastRequest(const std::string& model) {
    // Walks the whole log and keeps the last entry whose body names the model; if none matches,
    // found stays a null value.
    host::Json found;
    for (const host::Json& entry : chat::chatLog())
      if (entry["body"].is_object() && entry["body"].value("model", "") == model) found = entry;
    return found;
  }

  QTemporaryDir home;
};

// Applies a hand-written reply, with prose around a fenced JSON block, without any model.
// Out-of-range values are clamped (font size 500 → 200, rotation 100 → 90, corner radius 80 → 50,
// stroke 0.01 → 0.05, height 1e9 → 1000), string values such as "true" and "80" are accepted, and
// unknown ops and element types are reported.
TEST_F(AssistantCliTest, ApplyPrintsChangesThenSkipsAndWritesTheWorkingCopy) {
  const document::LabelTemplate tpl = assistant::testing::assistantTemplate();
  const QString in = writeTemplate(tpl);
  const QString reply = write(u"reply.json"_s, R"(好的：
```json
{"ops":[
  {"op":"update","id":"title","patch":{"fontSize":500,"rotation":100,"bold":"true"}},
  {"op":"update","id":"frame","patch":{"cornerRadius":80,"strokeWidth":"0.01"}},
  {"op":"remove","id":"frame"},
  {"op":"teleport","id":"title"},
  {"op":"add","element":{"type":"image"}},
  {"op":"rename_variable","from":"文本2","to":"字段3"},
  {"op":"rename_variable","from":"字段3","to":"批号"},
  {"op":"label","widthMm":"80","heightMm":1e9}
],"note":"改好了"}
```)"_ba);
  const QString out = home.filePath(u"out.label.json"_s);
  const Run run = cli({u"assistant"_s, u"apply"_s, in, reply, u"-o"_s, out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // The listing gives every applied change first, then the skipped operations. The rename of 文本2
  // onto 字段3 is refused as a name already in use, even though the next operation renames 字段3 to
  // 批号.
  EXPECT_EQ(run.out,
            QStringList({u"修改「标题」：字号 12 → 200，旋转 0 → 90，加粗 否 → 是"_s,
                         u"修改「边框」：圆角 0 → 50，线宽 0.3 → 0.05"_s, u"删除「边框」"_s,
                         u"变量「字段3」改名为「批号」"_s, u"标签尺寸 60×40 → 80×1000 mm"_s,
                         u"不认识的指令 teleport"_s, u"新增：不支持的类型 image"_s,
                         u"重命名变量「文本2」：新名字「字段3」为空或已存在"_s}));
  // The reply's note goes to stderr, not into the change listing.
  EXPECT_TRUE(run.err.contains(u"说明：改好了"_s));
  const document::LabelTemplate written = readTemplate(out);
  EXPECT_EQ(written.id, tpl.id);
  EXPECT_EQ(written.label.widthMm, 80);
  EXPECT_EQ(written.label.heightMm, 1000);
  // One element fewer: the frame was updated and then removed.
  ASSERT_EQ(written.elements.size(), tpl.elements.size() - 1);
  EXPECT_EQ(written.elements[0].text()->fontSize, 200);
  EXPECT_EQ(written.elements[0].rotation, 90);
  // The text's placeholder follows the applied rename, and the variable's default and mapping move
  // with it.
  EXPECT_EQ(written.elements[1].text()->text, u"批号：{{批号}} 序号 {{流水号}}"_s);
  EXPECT_EQ(written.variableDefaults.value(u"批号"_s), u"B2026"_s);
  EXPECT_EQ(written.mapping.value(u"批号"_s), u"批号列"_s);
}

// Replies that are not JSON, truncated JSON and an empty file each exit 1 with the kNotJson
// message, print nothing on stdout and write no output file.
TEST_F(AssistantCliTest, HostileRepliesLeaveTheTemplateUnchanged) {
  const document::LabelTemplate tpl = assistant::testing::assistantTemplate();
  const QString in = writeTemplate(tpl);
  const QString out = home.filePath(u"out.label.json"_s);

  for (const QByteArray& bad : {"<html>oops</html>"_ba, "{\"ops\": [{\"op\":"_ba, ""_ba}) {
    const Run run = cli({u"assistant"_s, u"apply"_s, in, write(u"bad.json"_s, bad), u"-o"_s, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), assistant::kNotJson);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_FALSE(QFile::exists(out));
  }

  // A flood of operations that all fail: bounded, one line for the rest, nothing changed.
  host::Json ops = host::Json::array();
  // 100000 updates, each asking for the unsupported field x and a fontSize equal to the title's
  // current 12, so none of them changes anything.
  for (int i = 0; i < 100000; ++i)
    ops.push_back({{"op", "update"}, {"id", "title"}, {"patch", {{"x", "NaN"}, {"fontSize", 12}}}});
  const Run flood =
      cli({u"assistant"_s, u"apply"_s, in,
           write(u"flood.json"_s, QByteArray::fromStdString(host::Json{{"ops", ops}}.dump())),
           u"-o"_s, out});
  ASSERT_EQ(flood.exitCode, 0) << flood.err.toStdString();
  // Only the first 500 operations run, each giving one line, plus one summary line: 500 + 1 = 501,
  // with 100000 − 500 = 99500 reported as not run.
  ASSERT_EQ(flood.out.size(), 501);
  EXPECT_EQ(flood.out[0], u"修改「标题」：忽略不支持的字段 x"_s);
  EXPECT_EQ(flood.out.last(), u"指令超过 500 条，其余 99500 条没有执行"_s);
  // Compared with the input as read back from its file (the same reading as the output).
  const document::LabelTemplate original = readTemplate(in);
  const document::LabelTemplate written = readTemplate(out);
  EXPECT_EQ(written.elements, original.elements);
  EXPECT_EQ(written.label, original.label);
  EXPECT_EQ(written.variableDefaults, original.variableDefaults);
  EXPECT_EQ(written.mapping, original.mapping);
  EXPECT_EQ(written.counters, original.counters);
  EXPECT_EQ(written.name, original.name);
}

// Printing three copies leaves the stored counter at next 4. Renaming the counter variable through
// apply moves that state to the key for the new name, so two more copies end at 6 instead of
// starting over.
TEST_F(AssistantCliTest, ACounterRenamedAfterPrintingContinuesItsNumbers) {
  const document::LabelTemplate tpl = assistant::testing::assistantTemplate();
  const QString in = writeTemplate(tpl);
  const Run first = cli({u"pdf"_s, in, u"--copies"_s, u"3"_s, u"-o"_s, home.filePath(u"a.pdf"_s)});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  // Counter state lives in settings.json under "counters", keyed as t:tpl-assist: plus the
  // counter's name.
  ASSERT_EQ(settings()["counters"]["t:tpl-assist:流水号"]["next"], 4);

  const QString renamed = home.filePath(u"renamed.label.json"_s);
  const Run apply = cli(
      {u"assistant"_s, u"apply"_s, in,
       write(u"r.json"_s, R"({"ops":[{"op":"rename_variable","from":"流水号","to":"序列号"}]})"),
       u"-o"_s, renamed});
  ASSERT_EQ(apply.exitCode, 0) << apply.err.toStdString();
  EXPECT_EQ(apply.out, QStringList({u"变量「流水号」改名为「序列号」"_s}));
  EXPECT_EQ(settings()["counters"]["t:tpl-assist:序列号"]["next"], 4);

  const Run second =
      cli({u"pdf"_s, renamed, u"--copies"_s, u"2"_s, u"-o"_s, home.filePath(u"b.pdf"_s)});
  ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
  EXPECT_EQ(settings()["counters"]["t:tpl-assist:序列号"]["next"], 6);
}

// Needs the chat service. It scripts the reply for this model, runs edit, then checks both the
// request the server saw and the file written.
TEST_F(AssistantCliTest, AnEditEndToEndSendsTheSystemMessageAndNoPicture) {
  KESTREL_REQUIRE_CHAT_SERVICE();
  // The model name carries the process id; substr(7) drops the leading "script-" (7 characters),
  // so the script is stored under the rest of the name, for example edit-1234.
  const std::string model = "script-edit-" + std::to_string(QCoreApplication::applicationPid());
  chat::writeChatScript(
      QString::fromStdString(model.substr(7)),
      {{"status", 200},
       {"content",
        R"({"ops":[{"op":"update","id":"title","patch":{"fontSize":14,"bold":true}}],"note":"标题加粗放大"})"}});
  document::LabelTemplate tpl = assistant::testing::assistantTemplate();
  // Gives the image element embedded picture data, so the test can check that this data is not
  // sent.
  tpl.elements[7].image()->src = u"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB"_s;
  const QString in = writeTemplate(tpl);
  connectTo(QString::fromStdString(model));
  const QString out = home.filePath(u"out.label.json"_s);
  const Run run = cli({u"assistant"_s, u"edit"_s, in, u"标题加粗，字号改成 14"_s, u"-o"_s, out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, QStringList({u"修改「标题」：字号 12 → 14，加粗 否 → 是"_s}));

  const host::Json request = lastRequest(model);
  ASSERT_TRUE(request.is_object());
  const host::Json& messages = request["body"]["messages"];
  // Exactly two messages, a system message and a user message, and the user message ends with the
  // request text.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["role"], "system");
  EXPECT_EQ(QString::fromStdString(messages[0]["content"]), assistant::editSystemMessage());
  EXPECT_TRUE(QString::fromStdString(messages[0]["content"])
                  .startsWith(u"你是标签排版软件里的改稿助手。用户会用自然语言描述修改意图，你根据"
                              u"给出的模板 JSON 生成修改指令。\n坐标单位毫米"_s));
  EXPECT_EQ(messages[1]["role"], "user");
  EXPECT_TRUE(QString::fromStdString(messages[1]["content"])
                  .endsWith(u"用户这次的要求：标题加粗，字号改成 14"_s));
  // The request asks for a JSON object as output, at temperature 0.2.
  EXPECT_EQ(request["body"]["response_format"]["type"], "json_object");
  EXPECT_EQ(request["body"]["temperature"].get<double>(), 0.2);
  const std::string sent = request.dump();
  // Neither the embedded data nor its data: prefix appears anywhere in the request.
  EXPECT_EQ(sent.find("iVBORw0KGgo"), std::string::npos);
  EXPECT_EQ(sent.find("data:image"), std::string::npos);

  // Only the intended element changed (compared with the input read back from its file).
  const document::LabelTemplate original = readTemplate(in);
  document::LabelTemplate written = readTemplate(out);
  ASSERT_EQ(written.elements.size(), original.elements.size());
  // Every element but the first is unchanged, and the first differs from the original only in
  // fontSize and bold.
  for (qsizetype i = 1; i < original.elements.size(); ++i)
    EXPECT_EQ(written.elements[i], original.elements[i]) << i;
  document::LabelElement expected = original.elements[0];
  expected.text()->fontSize = 14;
  expected.text()->bold = true;
  EXPECT_EQ(written.elements[0], expected);
}

// The scripted reply holds a swap, a rename onto the counter's name, a rename of the counter to an
// uncleaned name, and a second proposal for 条码.
TEST_F(AssistantCliTest, NamesKeepASwapAndDropCollisions) {
  KESTREL_REQUIRE_CHAT_SERVICE();
  const std::string model = "script-names-" + std::to_string(QCoreApplication::applicationPid());
  chat::writeChatScript(QString::fromStdString(model.substr(7)),
                        {{"status", 200}, {"content", R"({"renames":[
                            {"from":"文本2","to":"字段3","reason":"交换"},
                            {"from":"字段3","to":"文本2","reason":"交换"},
                            {"from":"条码","to":"流水号","reason":"撞上流水号"},
                            {"from":"流水号","to":"生产 日期：","reason":"不会被删"},
                            {"from":"条码","to":"商品条码","reason":"重复的原名"}]})"}});
  const QString in = writeTemplate(assistant::testing::assistantTemplate());
  connectTo(QString::fromStdString(model));
  const QString out = home.filePath(u"named.label.json"_s);
  // With --apply, the command prints each kept rename as from, to and reason separated by tabs,
  // then writes the renamed template.
  const Run run = cli({u"assistant"_s, u"names"_s, in, u"--apply"_s, u"-o"_s, out});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // 条码→流水号 may land on the counter's name because the counter is renamed away in the same
  // batch; the second proposal for 条码 is dropped.
  EXPECT_EQ(run.out, QStringList({u"文本2\t字段3\t交换"_s, u"字段3\t文本2\t交换"_s,
                                  u"条码\t流水号\t撞上流水号"_s, u"流水号\t生产日期\t不会被删"_s}));
  const document::LabelTemplate written = readTemplate(out);
  EXPECT_EQ(written.elements[0].text()->text, u"{{字段3}}"_s);
  // In the same text, 字段3 became 文本2 and the counter 流水号 became 生产日期, while the barcode took the
  // freed name 流水号.
  EXPECT_EQ(written.elements[1].text()->text, u"批号：{{文本2}} 序号 {{生产日期}}"_s);
  EXPECT_EQ(written.elements[2].barcode()->value, u"{{流水号}}"_s);
  EXPECT_EQ(written.variableDefaults.value(u"字段3"_s), u"苹果汁"_s);
  EXPECT_EQ(written.variableDefaults.value(u"文本2"_s), u"B2026"_s);
  EXPECT_EQ(written.mapping.value(u"字段3"_s), u"品名列"_s);
  EXPECT_EQ(written.mapping.value(u"文本2"_s), u"批号列"_s);
  // The counter itself carries the cleaned new name.
  EXPECT_EQ(written.counters[0].name, u"生产日期"_s);
  const host::Json request = lastRequest(model);
  // names asks at temperature 0.1, below edit's 0.2.
  EXPECT_EQ(request["body"]["temperature"].get<double>(), 0.1);
}

// formula prints the expression without its leading space and =, the field name cleaned of braces,
// spaces and colon, and the explanation. It also warns about 生产日期, which is not a template
// variable; 文本2 is one, so it gets no warning.
TEST_F(AssistantCliTest, AFormulaAnswerComesWithItsWarnings) {
  KESTREL_REQUIRE_CHAT_SERVICE();
  const std::string model = "script-formula-" + std::to_string(QCoreApplication::applicationPid());
  chat::writeChatScript(
      QString::fromStdString(model.substr(7)),
      {{"status", 200},
       {"content", R"({"expr":" =FORMAT(DATEADD(生产日期, 18, \"月\"), \"yyyy/MM/dd\") & 文本2",)"
                   R"("name":"{到期 日：}","explanation":"生产日期加 18 个月"})"}});
  const QString in = writeTemplate(assistant::testing::assistantTemplate());
  connectTo(QString::fromStdString(model));
  const Run run = cli({u"assistant"_s, u"formula"_s, in, u"到期日是生产日期加 18 个月"_s});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out,
            QStringList({u"公式：FORMAT(DATEADD(生产日期, 18, \"月\"), \"yyyy/MM/dd\") & 文本2"_s,
                         u"字段名：到期日"_s, u"说明：生产日期加 18 个月"_s,
                         u"警告：「生产日期」不是模板里的变量，请改成实际的变量名"_s}));
  const QString user = QString::fromStdString(lastRequest(model)["body"]["messages"][1]["content"]);
  // The user message lists the data variables with their example values where they have one, then
  // the computed fields (none here), the counters and the request.
  EXPECT_EQ(user,
            u"可用的数据变量：\n- 文本2（示例：苹果汁）\n- 字段3（示例：B2026）\n- 条码\n"
            u"已有计算字段：\n（无）\n已有流水号：\n- 流水号\n需求：到期日是生产日期加 18 个月"_s);
}

}  // namespace
