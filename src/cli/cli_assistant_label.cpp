// The label assistant on the command line: a reply applied without a model, an edit, variable
// names and a formula through the model service. Every output file is written only when the
// whole step succeeded, through the atomic writer.
#include "cli/cli_assistant_label.h"

#include "cli/cli_common.h"

#include "assistant/chat_call.h"
#include "assistant/connection_settings.h"
#include "assistant/edit_operations.h"
#include "assistant/edit_request.h"
#include "assistant/formula_assist.h"
#include "assistant/variable_naming.h"
#include "data/counter_store.h"
#include "data/variable_rename.h"
#include "document/template_file.h"
#include "document/template_normalise.h"
#include "host/atomic_file.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "host/host_services.h"
#include "host/key_value_store.h"
#include "host/secret_store.h"

#include <QDir>
#include <QLockFile>

namespace kestrel::cli {
namespace {

// How long a rename waits for a print job in another process to commit its counter positions.
constexpr int kCounterLockWaitMs = 10 * 60 * 1000;

// Result of parseArgs: the non-option words in order, the last -o value, whether --apply was seen,
// and ok, which turns false once any unknown option appears.
struct Parsed {
  QStringList positional;
  QString output;
  bool apply = false;
  bool ok = true;
};

// Walks the words once, and a later -o replaces an earlier one. A trailing "-o" with no value
// falls through to the option test and sets ok to false. "--apply" counts as unknown unless
// allowApply is true, and a lone "-" counts as positional. Callers check ok and the positional
// count themselves.
Parsed parseArgs(const QStringList& args, bool allowApply) {
  Parsed parsed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args.at(i);
    if (arg == QStringLiteral("-o") && i + 1 < args.size()) {
      parsed.output = args.at(++i);
    } else if (allowApply && arg == QStringLiteral("--apply")) {
      parsed.apply = true;
    } else if (arg.startsWith(u'-') && arg.size() > 1) {
      parsed.ok = false;
    } else {
      parsed.positional.append(arg);
    }
  }
  return parsed;
}

// The connection the window would use, and a command table holding `llm_chat`.
struct Connection {
  host::CommandTable table;
  assistant::ConnectionSettings settings;
};

// Loads the settings from the settings file and the system secret store, and returns the loader's
// error if that fails. Only then does it register the host commands into the new connection's
// table.
host::Result<std::unique_ptr<Connection>> openConnection() {
  host::StoreRegistry registry;
  const auto settingsStore = registry.open(assistant::kSettingsFile);
  const auto secrets = host::makeSystemSecretStore(host::defaultSecretFilePath(registry.folder()));
  auto loaded = assistant::loadSettings(*settingsStore, *secrets);
  if (!loaded) return host::Failure{loaded.error()};
  auto connection = std::make_unique<Connection>();
  connection->settings = loaded.value();
  host::registerHostCommands(connection->table);
  return connection;
}

// A renamed counter keeps its stored position in settings.json: the same carry the window's
// document store makes, under the lock print jobs take.
void carryCounterPositions(const document::LabelTemplate& before,
                           const document::LabelTemplate& after) {
  // A template without counters has nothing to carry, so neither the lock nor the settings file is
  // touched.
  if (before.counters.isEmpty()) return;
  host::StoreRegistry stores;
  (void)host::createFolders(stores.folder());
  QLockFile lock(QDir(stores.folder()).filePath(QStringLiteral("counters.lock")));
  // A zero stale time means the lock's age alone never lets this process take over a lock that a
  // long print job holds.
  lock.setStaleLockTime(0);
  // Waits up to ten minutes. Only LockFailedError, a lock held elsewhere, gives up with a warning
  // and leaves the stored positions as they were. Any other lock error carries on without the
  // lock.
  if (!lock.tryLock(kCounterLockWaitMs) && lock.error() == QLockFile::LockFailedError) {
    writeLine(stderr, QStringLiteral("流水号正被另一个打印任务使用，改名后的流水号位置没有带过去"));
    return;
  }
  const auto settings = stores.open(QStringLiteral("settings.json"));
  // Works out, from the states stored now, the positions that renamed counters should take. An
  // empty result means nothing moves and nothing is written.
  const document::Json updates =
      data::carriedCounterStates(before, after, data::readCounterStates(*settings));
  if (updates.empty()) return;
  data::mergeCounterStates(*settings, updates);
  // A flush failure is only warned about. The template is already on disk and the exit code stays
  // 0.
  if (auto flushed = settings->flush(); !flushed)
    writeLine(stderr, QStringLiteral("流水号位置保存失败：") + flushed.error());
}

// Normalises again before serialising, so the file on disk is always in normal form, and it keeps
// the file's own dataset. Returns 0, or the exit code 1 from failWith.
int writeTemplate(const QString& path, const document::TemplateFile& file,
                  const document::LabelTemplate& tpl) {
  const QString json = document::serialiseTemplate(document::normaliseTemplate(tpl), file.dataset);
  if (auto written = host::writeFileAtomically(path, json.toUtf8()); !written)
    return failWith(QStringLiteral("保存失败: ") + written.error());
  return 0;
}

// Prints the change lines, then the skipped lines, and writes the working template.
int finishEdit(const Parsed& parsed, const document::TemplateFile& file,
               const assistant::EditResult& result) {
  for (const QString& line : result.changes) writeLine(stdout, line);
  for (const QString& line : result.skipped) writeLine(stdout, line);
  if (!result.note.isEmpty()) writeLine(stderr, QStringLiteral("说明：") + result.note);
  if (!result.hasChanges()) {
    writeLine(
        stderr,
        QStringLiteral("模型没有给出可执行的修改。换个说法再试试，或者把要改的组件名字说清楚。"));
  }
  // The template is written even when the model gave no usable change, so after a successful run
  // the output file always exists.
  if (const int code = writeTemplate(parsed.output, file, result.tpl); code != 0) return code;
  // Positions are carried only after the template has been written, and only when something
  // changed.
  if (result.hasChanges()) carryCounterPositions(file.tpl, result.tpl);
  return 0;
}

}  // namespace

// Applies a saved reply with no model call. It needs exactly TEMPLATE and REPLY.json plus -o, and
// exits 2 otherwise. Read and parse errors exit 1.
int runAssistantApply(const QStringList& args) {
  const Parsed parsed = parseArgs(args, false);
  if (!parsed.ok || parsed.positional.size() != 2 || parsed.output.isEmpty())
    return failWith(QStringLiteral("usage: kestrel-cli assistant apply TEMPLATE REPLY.json -o OUT"),
                    2);
  auto file = readTemplateFile(parsed.positional[0]);
  if (!file) return failWith(file.error());
  host::FileAccess files;
  auto text = files.readTextFile(parsed.positional[1]);
  if (!text) return failWith(text.error());
  auto reply = assistant::parseEditReply(text.value());
  if (!reply) return failWith(reply.error());
  // The operations run on the normalised template, the same form that runAssistantEdit works on.
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  return finishEdit(parsed, file.value(), assistant::applyOperations(tpl, reply.value()));
}

int runAssistantEdit(const QStringList& args) {
  const Parsed parsed = parseArgs(args, false);
  if (!parsed.ok || parsed.positional.size() != 2 || parsed.output.isEmpty())
    return failWith(
        QStringLiteral("usage: kestrel-cli assistant edit TEMPLATE \"INSTRUCTION\" -o OUT"), 2);
  // An instruction that is empty or only whitespace is a usage error (exit 2), caught before any
  // file is read or any connection is opened.
  const QString instruction = parsed.positional[1].trimmed();
  if (instruction.isEmpty()) return failWith(QStringLiteral("请用一句话说要改什么"), 2);
  auto file = readTemplateFile(parsed.positional[0]);
  if (!file) return failWith(file.error());
  // The connection opens only after the template has parsed, so a bad template never needs the
  // settings or secrets.
  auto connection = openConnection();
  if (!connection) return failWith(connection.error());
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  auto reply = assistant::requestEdit(connection.value()->table, connection.value()->settings, tpl,
                                      instruction, {});
  if (!reply) return failWith(reply.error());
  return finishEdit(parsed, file.value(), assistant::applyOperations(tpl, reply.value()));
}

int runAssistantNames(const QStringList& args) {
  const Parsed parsed = parseArgs(args, true);
  // apply == output.isEmpty() rejects the two mixed cases. --apply without -o gives true == true,
  // and -o without --apply gives false == false. Only the listing form and the "--apply -o OUT"
  // form pass.
  if (!parsed.ok || parsed.positional.size() != 1 || parsed.apply == parsed.output.isEmpty())
    return failWith(QStringLiteral("usage: kestrel-cli assistant names TEMPLATE [--apply -o OUT]"),
                    2);
  auto file = readTemplateFile(parsed.positional[0]);
  if (!file) return failWith(file.error());
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  const QStringList variables = assistant::contentVariables(tpl);
  // Without variables there is nothing to ask the model.
  if (variables.isEmpty()) {
    writeLine(stdout, QStringLiteral("当前 0 个变量：无"));
    // With --apply the normalised template is still written, so OUT exists. Since nothing was
    // renamed, the counter carry is skipped.
    return parsed.apply ? writeTemplate(parsed.output, file.value(), tpl) : 0;
  }
  auto connection = openConnection();
  if (!connection) return failWith(connection.error());
  auto proposals =
      assistant::suggestNames(connection.value()->table, connection.value()->settings, tpl);
  if (!proposals) return failWith(proposals.error());
  if (proposals.value().isEmpty()) {
    writeLine(stdout, QStringLiteral("模型认为现有变量名已经足够清楚，没有需要改的。"));
  }
  QList<assistant::NamingRow> rows;
  for (const assistant::NamingProposal& p : proposals.value()) {
    writeLine(stdout, p.from + u'\t' + p.to + u'\t' + p.reason);
    // Each proposal is marked chosen, so --apply takes all of the model's renames. The
    // tab-separated from, to and reason lines go to stdout.
    rows.append({p, true});
  }
  // Without --apply the run only prints the proposals and writes nothing.
  if (!parsed.apply) return 0;
  const data::RenamePairs pairs = assistant::chosenRenames(rows, tpl);
  const document::LabelTemplate renamed = data::renameVariables(tpl, pairs);
  if (const int code = writeTemplate(parsed.output, file.value(), renamed); code != 0) return code;
  // Compares the normalised template with the renamed one, so counters keep their stored positions
  // under their new names.
  carryCounterPositions(tpl, renamed);
  // The count goes to stderr, so stdout holds only the proposal lines.
  writeLine(stderr, QStringLiteral("已重命名 %1 个变量").arg(pairs.size()));
  return 0;
}

int runAssistantFormula(const QStringList& args) {
  const Parsed parsed = parseArgs(args, false);
  // formula writes no file, so -o is a usage error here. Exactly a template and a description are
  // required.
  if (!parsed.ok || parsed.positional.size() != 2 || !parsed.output.isEmpty())
    return failWith(QStringLiteral("usage: kestrel-cli assistant formula TEMPLATE \"DESCRIPTION\""),
                    2);
  const QString description = parsed.positional[1].trimmed();
  if (description.isEmpty()) return failWith(QStringLiteral("请用一句话描述要算出什么"), 2);
  auto file = readTemplateFile(parsed.positional[0]);
  if (!file) return failWith(file.error());
  auto connection = openConnection();
  if (!connection) return failWith(connection.error());
  assistant::FormulaContext context;
  // The model sees the normalised template together with the file's embedded dataset.
  context.tpl = document::normaliseTemplate(file.value().tpl);
  context.dataset = file.value().dataset;
  auto answer = assistant::writeFormula(connection.value()->table, connection.value()->settings,
                                        context, description);
  if (!answer) return failWith(answer.error());
  const assistant::FormulaAnswer& a = answer.value();
  // One labelled line each, so scripts can pick what they need.
  writeLine(stdout, QStringLiteral("公式：") + a.expr);
  writeLine(stdout, QStringLiteral("字段名：") + a.name);
  writeLine(stdout, QStringLiteral("说明：") + a.explanation);
  for (const QString& warning : a.warnings) writeLine(stdout, QStringLiteral("警告：") + warning);
  // Exit 3 marks an answer with no expression, distinct from 1 for failures and 2 for usage. The
  // name, explanation and warnings are still printed.
  return a.expr.isEmpty() ? 3 : 0;
}

}  // namespace kestrel::cli
