// `kestrel-cli library ...`: the template library of this user's data folder, and template
// packs, without the window.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "document/library_view.h"
#include "document/template_codec.h"
#include "document/template_file.h"
#include "document/template_library.h"
#include "document/template_normalise.h"
#include "document/template_pack.h"
#include "host/host_services.h"
#include "host/key_value_store.h"
#include "render/label_thumbnail.h"

#include <QDir>
#include <QFileInfo>

namespace kestrel::cli {
namespace {

using document::Json;

// Opens the key-value store named kLibraryStoreName inside the host's default store folder and
// wraps it in a TemplateLibrary; each subcommand calls this afresh, so nothing is held between
// commands.
document::TemplateLibrary openLibrary() {
  return document::TemplateLibrary(std::make_shared<host::KeyValueStore>(
      QDir(host::defaultStoreFolder()).filePath(document::kLibraryStoreName)));
}

// Prefixes the command's synopsis and reports it with exit code 2, the code every malformed
// command line in this file returns.
int usage(const char* text) {
  return failWith(QStringLiteral("usage: kestrel-cli library ") + QString::fromUtf8(text), 2);
}

// Accepts either no arguments or exactly "--search TEXT"; any other shape, such as a lone
// "--search" or extra words, is a usage error.
int listEntries(const QStringList& args) {
  QString search;
  if (args.size() == 2 && args[0] == u"--search")
    search = args[1].trimmed();
  else if (!args.isEmpty())
    return usage("list [--search TEXT]");
  Json list = Json::array();
  // The search text was trimmed first, so "  box " filters as "box"; entryMatches alone decides
  // which entries pass when it is empty.
  for (const auto& entry : openLibrary().entries())
    if (document::entryMatches(entry, search)) list.push_back(document::libraryEntryToJson(entry));
  // The array is printed with two-space indentation, and as "[]" when no entry matched.
  writeLine(stdout, QString::fromStdString(list.dump(2)));
  return 0;
}

int saveEntry(const QStringList& args) {
  QString path, name;
  // Options may come before or after the file. The first bare word is the file; a second bare
  // word, or a "--name" with nothing after it, is a usage error. A repeated "--name" keeps the
  // last value.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == u"--name" && i + 1 < args.size())
      name = args[++i];
    else if (path.isEmpty() && !args[i].startsWith(u'-'))
      path = args[i];
    else
      return usage("save FILE [--name NAME]");
  }
  if (path.isEmpty()) return usage("save FILE [--name NAME]");
  auto file = readTemplateFile(path);
  if (!file) return failWith(file.error());
  // The template is normalised before storing, and the thumbnail is rendered from that normalised
  // copy, so the picture matches what is saved.
  const auto tpl = document::normaliseTemplate(file.value().tpl);
  auto library = openLibrary();
  auto saved = library.save(tpl, name, render::renderThumbnail(tpl));
  if (!saved) return failWith(saved.error());
  // The replaced flag of the saved result chooses between the overwritten and the newly added
  // message.
  writeLine(stdout, document::savedMessage(saved.value().replaced));
  return 0;
}

int openEntry(const QStringList& args) {
  // Requires exactly three words in this order: the ID, then -o or --output, then the output path.
  if (args.size() != 3 || (args[1] != u"-o" && args[1] != u"--output"))
    return usage("open ID -o OUT");
  const auto stored = openLibrary().readTemplate(args[0]);
  if (!stored) return failWith(document::missingTemplateMessage());
  // The stored template is converted by templateForNewDocument before it is serialised, and the
  // success message uses the converted template's name.
  const auto opened = document::templateForNewDocument(*stored);
  host::FileAccess files;
  if (auto written =
          files.writeTextFile(args[2], document::serialiseTemplate(opened, std::nullopt));
      !written)
    return failWith(written.error());
  writeLine(stdout, document::openedMessage(opened.name));
  return 0;
}

int renameEntry(const QStringList& args) {
  if (args.size() != 2) return usage("rename ID NAME");
  // rename reports two failures separately: an error result from the store, and a false value,
  // which gets its own message.
  auto renamed = openLibrary().rename(args[0], args[1]);
  if (!renamed) return failWith(renamed.error());
  if (!renamed.value()) return failWith(QStringLiteral("名称不能为空。"));
  // The confirmation echoes the new name with surrounding spaces trimmed.
  writeLine(stdout, QStringLiteral("已重命名为「") + args[1].trimmed() + u'」');
  return 0;
}

int deleteEntry(const QStringList& args) {
  if (args.size() != 1) return usage("delete ID");
  auto library = openLibrary();
  // The name is looked up before removal because the entry is gone afterwards; an unknown ID
  // leaves it empty, and whether removal then fails is left to library.remove.
  const auto entries = library.entries();
  const auto* entry = document::entryWithId(entries, args[0]);
  const QString name = entry ? entry->name : QString();
  if (auto removed = library.remove(args[0]); !removed) return failWith(removed.error());
  writeLine(stdout, QStringLiteral("已删除库中的「") + name + u'」');
  return 0;
}

int exportPack(const QStringList& args) {
  QStringList ids;
  QString output;
  // Bare words anywhere are collected as IDs in order, and -o may come before or after them; with
  // no IDs the empty list goes to exportPack unchanged.
  for (qsizetype i = 0; i < args.size(); ++i) {
    if ((args[i] == u"-o" || args[i] == u"--output") && i + 1 < args.size())
      output = args[++i];
    else if (!args[i].startsWith(u'-'))
      ids.append(args[i]);
    else
      return usage("export [ID...] -o OUT.templates.json");
  }
  if (output.isEmpty()) return usage("export [ID...] -o OUT.templates.json");
  auto pack = openLibrary().exportPack(ids);
  if (!pack) return failWith(pack.error());
  host::FileAccess files;
  // The pack's bytes are written with writeFile, whereas open writes its template with
  // writeTextFile.
  if (auto written = files.writeFile(output, pack.value()); !written)
    return failWith(written.error());
  writeLine(stdout, document::packExportedMessage(output));
  return 0;
}

int importPack(const QStringList& args) {
  if (args.size() != 1) return usage("import FILE");
  // Refused before reading: a pack that large is not one this program wrote.
  if (QFileInfo(args[0]).size() > document::kMaxPackBytes)
    return failWith(document::packTooLargeMessage());
  host::FileAccess files;
  auto bytes = files.readFile(args[0]);
  if (!bytes) return failWith(bytes.error());
  // importPack merges into the library; its value feeds the imported-count message.
  auto added = openLibrary().importPack(bytes.value());
  if (!added) return failWith(added.error());
  writeLine(stdout, document::packImportedMessage(added.value()));
  return 0;
}

// The first word selects the subcommand and the remaining words go to its handler; no word at all,
// or an unknown one, exits with code 2.
int runLibraryCli(const QStringList& args) {
  if (args.isEmpty())
    return failWith(
        QStringLiteral("usage: kestrel-cli library list|save|open|rename|delete|export|import ..."),
        2);
  const QString sub = args.first();
  const QStringList rest = args.mid(1);
  if (sub == u"list") return listEntries(rest);
  if (sub == u"save") return saveEntry(rest);
  if (sub == u"open") return openEntry(rest);
  if (sub == u"rename") return renameEntry(rest);
  if (sub == u"delete") return deleteEntry(rest);
  if (sub == u"export") return exportPack(rest);
  if (sub == u"import") return importPack(rest);
  return failWith(QStringLiteral("unknown library command: ") + sub, 2);
}

// Constructed during static initialisation, this hands the command word, the help text and
// runLibraryCli to CliRegistration.
const CliRegistration registration(
    "library",
    "library list [--search TEXT]           library entries as JSON, newest first\n"
    "library save FILE [--name NAME]        store a template (same name: overwritten in place)\n"
    "library open ID -o OUT                 a stored template as a new document file\n"
    "library rename ID NAME\n"
    "library delete ID\n"
    "library export [ID...] -o OUT.templates.json   a template pack (every entry without IDs)\n"
    "library import FILE                    merge a template pack",
    runLibraryCli);

}  // namespace
}  // namespace kestrel::cli
