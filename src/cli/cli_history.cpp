// `kestrel-cli history`: the print history the application keeps (history.json in the user's
// data folder), listed, searched, shown, exported to a workbook, and thinned out.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"
#include "host/atomic_file.h"
#include "host/key_value_store.h"
#include "print/history_view.h"
#include "print/print_history.h"

#include <QDateTime>
#include <QDir>

#include <cstdio>

namespace kestrel::cli {
namespace {

// Shared by the usage message and the registration's help text.
const char* const kUsage =
    "history list [--query Q]              print history: summary and records as JSON\n"
    "history show ID                       one record with its details\n"
    "history export [--query Q] -o OUT.xlsx  the records as a workbook\n"
    "history remove ID | history clear      delete one record or all of them";

int usage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr, QStringLiteral("用法：kestrel-cli ") + QString::fromUtf8(kUsage));
  return 2;
}

// Indents by two spaces. The replace handler writes invalid UTF-8 as U+FFFD instead of throwing.
void printJson(const host::Json& json) {
  writeLine(stdout,
            QString::fromStdString(json.dump(2, ' ', false, host::Json::error_handler_t::replace)));
}

// toStdString yields UTF-8, which the JSON values need.
std::string u8(const QString& text) {
  return text.toStdString();
}

// The record as stored, with the texts the history window shows for it.
host::Json withDisplay(const print::HistoryRecord& record) {
  // Adds a "display" object next to the stored fields. It holds the formatted time, the mode
  // label, a success or failure word, and the detail fields keyed by their labels.
  host::Json json = print::toJson(record);
  host::Json details = host::Json::object();
  for (const auto& [name, value] : print::historyDetailFields(record))
    details[u8(name)] = u8(value);
  json["display"] = {{"time", u8(print::historyDisplayTime(record.at))},
                     {"modeLabel", u8(print::historyModeLabel(record.mode))},
                     {"result", record.ok() ? "成功" : "失败"},
                     {"details", std::move(details)}};
  return json;
}

struct Options {
  QString query;
  QString output;
  QStringList positional;
};

// Returns an empty string on success, or the problem text. --query, -o and --output take the next
// word, and the last one wins. Other "--" words are unknown. Any other word, including a
// single-dash one, is positional.
QString parseOptions(const QStringList& args, Options& o) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--query" || a == u"-o" || a == u"--output") {
      if (i + 1 >= args.size()) return a + QStringLiteral(" 后面缺少参数");
      (a == u"--query" ? o.query : o.output) = args[++i];
    } else if (a.startsWith(u"--")) {
      return QStringLiteral("未知的选项：") + a;
    } else {
      o.positional.append(a);
    }
  }
  return {};
}

int list(const print::PrintHistory& history, const Options& o) {
  const QList<print::HistoryRecord> all = history.records();
  const QList<print::HistoryRecord> shown = print::filterHistory(all, o.query);
  host::Json records = host::Json::array();
  for (const print::HistoryRecord& r : shown) records.push_back(withDisplay(r));
  // total counts all records, while count and summary cover only those that match the query.
  // "empty" is added only when the whole history is empty, not when the query matches nothing.
  host::Json out{{"total", all.size()},
                 {"count", shown.size()},
                 {"summary", u8(print::historySummary(shown))},
                 {"records", std::move(records)}};
  if (all.isEmpty()) out["empty"] = u8(print::kHistoryEmptyText);
  printJson(out);
  return 0;
}

// Prints the first record with that id. If there is none, the exit code is 1.
int show(const print::PrintHistory& history, const QString& id) {
  for (const print::HistoryRecord& r : history.records()) {
    if (r.id != id) continue;
    printJson(withDisplay(r));
    return 0;
  }
  return failWith(QStringLiteral("找不到打印记录「") + id + QStringLiteral("」"));
}

int exportRecords(const print::PrintHistory& history, const Options& o) {
  if (o.output.isEmpty()) return usage(QStringLiteral("缺少 -o OUT.xlsx"));
  const QList<print::HistoryRecord> shown = print::filterHistory(history.records(), o.query);
  // An empty filtered list fails with exit 1 before anything is written.
  if (shown.isEmpty()) return failWith(QStringLiteral("没有可导出的打印记录"));
  const host::Result<QByteArray> bytes = print::exportHistoryWorkbook(shown);
  if (!bytes) return failWith(bytes.error());
  if (auto written = host::writeFileAtomically(o.output, bytes.value()); !written)
    return failWith(QStringLiteral("保存失败: ") + written.error());
  writeLine(stdout, QStringLiteral("已导出：") + QDir::toNativeSeparators(o.output));
  return 0;
}

int runHistoryCli(const QStringList& args) {
  if (args.isEmpty()) return usage({});
  const QString action = args.first();
  Options o;
  if (const QString problem = parseOptions(args.mid(1), o); !problem.isEmpty())
    return usage(problem);
  // The history is opened from the default store folder before the action is checked.
  const print::PrintHistory history = print::PrintHistory::inFolder(host::defaultStoreFolder());

  // list and export accept options but no positional words.
  if (action == u"list" || action == u"export") {
    if (!o.positional.isEmpty()) return usage(QStringLiteral("多余的参数：") + o.positional[0]);
    return action == u"list" ? list(history, o) : exportRecords(history, o);
  }
  if (action == u"show" || action == u"remove") {
    // show and remove take exactly one id and no options.
    if (o.positional.size() != 1 || !o.query.isEmpty() || !o.output.isEmpty())
      return usage(QStringLiteral("需要一条记录的编号"));
    const QString id = o.positional[0];
    if (action == u"show") return show(history, id);
    // An error means the removal failed, and a false value means there is no such id. Both exit 1.
    const host::Result<bool> removed = history.remove(id);
    if (!removed) return failWith(removed.error());
    if (!removed.value())
      return failWith(QStringLiteral("找不到打印记录「") + id + QStringLiteral("」"));
    writeLine(stdout, QStringLiteral("已删除打印记录「") + id + QStringLiteral("」"));
    return 0;
  }
  if (action == u"clear") {
    if (!o.positional.isEmpty() || !o.query.isEmpty() || !o.output.isEmpty())
      return usage(QStringLiteral("clear 不带参数"));
    // The value is the number of records removed, which the message reports.
    const host::Result<int> cleared = history.clear();
    if (!cleared) return failWith(cleared.error());
    writeLine(stdout, QStringLiteral("已清空 %1 条打印记录").arg(cleared.value()));
    return 0;
  }
  return usage(QStringLiteral("未知的 history 操作：") + action);
}

// Registers "history", reusing kUsage as its help text.
const CliRegistration registration("history", kUsage, runHistoryCli);

}  // namespace
}  // namespace kestrel::cli
