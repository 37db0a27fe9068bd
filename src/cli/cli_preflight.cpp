// `kestrel-cli preflight` and `kestrel-cli printer-info`: the print dialog's check list and
// printer rules for a template and a printer, without a window. The printer is either a queue
// of the host (listed, probed and with its stored profile, as the dialog sees it) or a printer
// record given as JSON, for scripts that check a job before the printer is installed.
#include "cli/cli_common.h"
#include "cli/cli_registry.h"
#include "data/spreadsheet_import.h"
#include "document/template_normalise.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "host/host_services.h"
#include "host/json_text.h"
#include "host/key_value_store.h"
#include "print/label_list.h"
#include "print/preflight_checks.h"
#include "print/printer_derived_settings.h"
#include "print/printer_info.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace kestrel::cli {
namespace {

// Serves both as the help text registered below and as the synopsis printed after a parse error.
const char* const kPreflightUsage =
    "preflight TEMPLATE [--data FILE] [--copies N] [--mode driver|zpl|tspl]\n"
    "      (--printer NAME | --printer-record JSON) [--caps JSON] [--lang zh|en]\n"
    "      the print checks as level<TAB>text lines; exit 3 when one blocks printing";
const char* const kPrinterInfoUsage =
    "printer-info (--printer NAME | --printer-record JSON) [--caps JSON]\n"
    "      [--profile JSON] [--template FILE]   classification, mode and resolutions as JSON";

// One option set serves both commands: templatePath is filled by the bare argument for preflight
// and by --template for printer-info, and copies starts at 1.
struct Options {
  QString templatePath, dataPath, mode, printer, printerRecord, caps, profile, lang;
  int copies = 1;
};

// Prints the specific problem, if any, and then the synopsis, both to stderr, and returns 2.
int usage(const char* text, const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr, QStringLiteral("用法：kestrel-cli ") + QString::fromUtf8(text));
  return 2;
}

// Fills `o` from the words after the command; an empty result means the line was understood.
// `positional` names the one bare argument the command takes ("" for none); `allowed` lists
// the options it takes.
QString parseOptions(const QStringList& args, Options& o, bool positional,
                     const QStringList& allowed) {
  // Any word not starting with "--" counts as the bare argument, a single-dash word included; a
  // second one, or one when positional is false, is refused.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (!a.startsWith(u"--")) {
      if (!positional || !o.templatePath.isEmpty()) return QStringLiteral("多余的参数：") + a;
      o.templatePath = a;
      continue;
    }
    // Every allowed option takes a value, and the next word is taken even if it starts with "--":
    // "--printer --caps" sets printer to "--caps". A repeated option keeps the last value.
    if (!allowed.contains(a)) return QStringLiteral("未知的选项：") + a;
    if (i + 1 >= args.size()) return a + QStringLiteral(" 后面缺少参数");
    const QString value = args[++i];
    if (a == u"--data") {
      o.dataPath = value;
    } else if (a == u"--copies") {
      bool ok = false;
      const int n = value.toInt(&ok);
      // "0", "1000" and "two" are all refused.
      if (!ok || n < 1 || n > 999) return QStringLiteral("--copies 应为 1–999 的整数");
      o.copies = n;
    } else if (a == u"--mode") {
      if (value != u"driver" && value != u"zpl" && value != u"tspl")
        return QStringLiteral("--mode 应为 driver、zpl 或 tspl");
      o.mode = value;
    } else if (a == u"--printer") {
      o.printer = value;
    } else if (a == u"--printer-record") {
      o.printerRecord = value;
    } else if (a == u"--caps") {
      o.caps = value;
    } else if (a == u"--profile") {
      o.profile = value;
    } else if (a == u"--template") {
      o.templatePath = value;
    } else if (a == u"--lang") {
      if (value != u"zh" && value != u"en") return QStringLiteral("--lang 应为 zh 或 en");
      o.lang = value;
    }
  }
  if (positional && o.templatePath.isEmpty()) return QStringLiteral("缺少模板文件");
  // Exactly one printer source is required: giving both, or neither, is refused.
  if (o.printer.isEmpty() == o.printerRecord.isEmpty())
    return QStringLiteral("需要 --printer 或 --printer-record 之一");
  return {};
}

// A JSON object written inline ("{...}") or the name of a file holding one.
host::Result<host::Json> jsonObjectArgument(const QString& option, const QString& value) {
  QByteArray text = value.toUtf8();
  // A value whose trimmed form starts with "{" is parsed inline; anything else is read as a file
  // path, so '{"dpi":300}' is JSON while "caps.json" is loaded from disk.
  if (!value.trimmed().startsWith(u'{')) {
    host::FileAccess files;
    auto bytes = files.readFile(value);
    if (!bytes) return host::fail(option + QStringLiteral("：") + bytes.error());
    text = bytes.value();
  }
  host::Result<host::Json> parsed =
      host::readJsonText(std::string_view(text.constData(), size_t(text.size())));
  // Text that fails to parse and valid JSON that is not an object, such as an array, get the same
  // message.
  if (!parsed || !parsed.value().is_object())
    return host::fail(option + QStringLiteral(" 需要一个 JSON 对象（直接写出，或写在文件里）"));
  return std::move(parsed).value();
}

// What the dialog knows about its printer.
struct PrinterContext {
  print::PrinterInfo printer;
  // Capabilities and profile stay empty when unknown: a failed probe, no stored profile, or a
  // record given without --caps or --profile.
  std::optional<print::PrinterCapabilities> caps;
  std::optional<print::PrinterProfile> profile;
};

host::Result<PrinterContext> printerContext(const Options& o) {
  PrinterContext ctx;
  std::optional<host::Json> profileJson;
  // --profile and --caps are parsed first, so a bad argument fails before the printer list is
  // queried.
  if (!o.profile.isEmpty()) {
    auto parsed = jsonObjectArgument(QStringLiteral("--profile"), o.profile);
    if (!parsed) return host::fail(parsed.error());
    profileJson = parsed.value();
  }
  std::optional<host::Json> capsJson;
  if (!o.caps.isEmpty()) {
    auto parsed = jsonObjectArgument(QStringLiteral("--caps"), o.caps);
    if (!parsed) return host::fail(parsed.error());
    capsJson = parsed.value();
  }

  if (!o.printerRecord.isEmpty()) {
    auto record = jsonObjectArgument(QStringLiteral("--printer-record"), o.printerRecord);
    if (!record) return host::fail(record.error());
    // A printer record skips the queue lookup, the probe and the stored profile; only --caps and
    // --profile can supply those.
    ctx.printer = print::printerInfoFromJson(record.value());
  } else {
    host::CommandTable table;
    host::registerHostCommands(table);
    // Host commands are registered on a local table and called synchronously to list the host's
    // printers.
    const auto listed = table.callSync("list_printers", host::Json::object());
    if (!listed) return host::fail(QStringLiteral("无法读取打印机列表：") + listed.error());
    const QList<print::PrinterInfo> printers = print::printerListFromJson(listed.value());
    const auto found =
        std::find_if(printers.begin(), printers.end(),
                     [&](const print::PrinterInfo& p) { return p.name == o.printer; });
    if (found == printers.end())
      return host::fail(QStringLiteral("找不到打印机「") + o.printer + QStringLiteral("」"));
    ctx.printer = *found;
    if (!capsJson) {
      // A failed probe leaves the capabilities unknown, as in the dialog.
      const auto probed =
          table.callSync("probe_printer", host::Json{{"printer", o.printer.toStdString()}});
      if (probed) ctx.caps = print::capabilitiesFromJson(probed.value());
    }
    if (!profileJson) {
      host::StoreRegistry stores;
      // Stored profiles live under "printerProfiles" in settings.json, keyed by queue name; a
      // missing or non-object value leaves the profile empty.
      const auto profiles = stores.open(QStringLiteral("settings.json"))->get("printerProfiles");
      const std::string key = o.printer.toStdString();
      if (profiles && profiles->is_object() && profiles->contains(key))
        ctx.profile = print::printerProfileFromJson(o.printer, profiles->at(key));
    }
  }
  // Explicit --caps and --profile are applied last, replacing anything probed or stored; the
  // profile takes its printer name from the record or queue found above.
  if (capsJson) ctx.caps = print::capabilitiesFromJson(*capsJson);
  if (profileJson) ctx.profile = print::printerProfileFromJson(ctx.printer.name, *profileJson);
  return ctx;
}

int runPreflightCli(const QStringList& args) {
  Options o;
  const QStringList allowed{
      QStringLiteral("--data"),    QStringLiteral("--copies"),         QStringLiteral("--mode"),
      QStringLiteral("--printer"), QStringLiteral("--printer-record"), QStringLiteral("--caps"),
      QStringLiteral("--lang")};
  if (const QString problem = parseOptions(args, o, true, allowed); !problem.isEmpty())
    return usage(kPreflightUsage, problem);
  // Failures are checked in order: template, then data, then printer, so a bad template is
  // reported even when the printer is also wrong.
  auto file = readTemplateFile(o.templatePath);
  if (!file) return failWith(file.error());
  const document::LabelTemplate tpl = document::normaliseTemplate(file.value().tpl);
  auto dataset = loadData(file.value(), o.dataPath);
  if (!dataset) return failWith(dataset.error());
  auto ctx = printerContext(o);
  if (!ctx) return failWith(ctx.error());
  const PrinterContext& c = ctx.value();

  // The dialog's choices, made the way it makes them when it opens.
  print::PrintSettings settings;
  settings.printer = c.printer.name;
  settings.copies = o.copies;
  // Without --mode the mode is whatever recommendMode picks for this template, printer and
  // profile.
  settings.mode = o.mode.isEmpty() ? print::recommendMode(tpl, c.printer, c.profile) : o.mode;
  print::applyPrinterAndMedia(settings, tpl, c.profile, c.caps, c.printer);
  print::LabelSelection selection;
  selection.copies = o.copies;
  // The label count comes from LabelList over the loaded data, with the copy count carried in the
  // selection.
  const int labels = print::LabelList(tpl, dataset.value(), selection).labelCount();

  // Anything other than "en", including no --lang at all, gives Chinese check texts.
  const auto language = o.lang == u"en" ? print::TextLanguage::En : print::TextLanguage::Zh;
  const QList<print::CheckItem> checks =
      print::preflightChecks({tpl, settings, c.printer, c.caps, labels, language});
  for (const print::CheckItem& check : checks)
    writeLine(stdout, print::checkLevelName(check.level) + u'\t' + check.text);
  // Exit code 3 marks at least one check that blocks printing, apart from 2 for usage errors and 0
  // otherwise.
  return print::hasErrorCheck(checks) ? 3 : 0;
}

// Maps the printer group to its JSON word; a value outside the three cases gives an empty string.
QString groupName(print::PrinterGroup group) {
  switch (group) {
    case print::PrinterGroup::Label:
      return QStringLiteral("label");
    case print::PrinterGroup::Other:
      return QStringLiteral("other");
    case print::PrinterGroup::Virtual:
      return QStringLiteral("virtual");
  }
  return {};
}

int runPrinterInfoCli(const QStringList& args) {
  Options o;
  const QStringList allowed{QStringLiteral("--printer"), QStringLiteral("--printer-record"),
                            QStringLiteral("--caps"), QStringLiteral("--profile"),
                            QStringLiteral("--template")};
  if (const QString problem = parseOptions(args, o, false, allowed); !problem.isEmpty())
    return usage(kPrinterInfoUsage, problem);
  // Without --template a default-constructed template is what recommendMode sees.
  document::LabelTemplate tpl;
  if (!o.templatePath.isEmpty()) {
    auto file = readTemplateFile(o.templatePath);
    if (!file) return failWith(file.error());
    tpl = document::normaliseTemplate(file.value().tpl);
  }
  auto ctx = printerContext(o);
  if (!ctx) return failWith(ctx.error());
  const PrinterContext& c = ctx.value();
  // Default PrintSettings supply the fallback driver resolution, while 203 is the fallback passed
  // for the printer resolution.
  const print::PrintSettings defaults;
  const host::Json out{
      {"name", c.printer.name.toStdString()},
      {"classification", print::classifyPrinter(c.printer).toStdString()},
      {"labelPrinter", print::isLabelPrinter(c.printer)},
      {"group", groupName(print::printerGroupOf(c.printer)).toStdString()},
      {"recommendedMode", print::recommendMode(tpl, c.printer, c.profile).toStdString()},
      {"printerDpi", print::printerDpiFor(c.profile, c.caps, c.printer, 203)},
      {"driverDpi", print::driverDpiFor(c.caps, c.printer, defaults.dpi)},
      {"mono", print::monoFor(c.profile, c.caps, c.printer)},
      {"z64", print::z64For(c.profile, c.printer)},
  };
  writeLine(stdout,
            QString::fromStdString(out.dump(2, ' ', false, host::Json::error_handler_t::replace)));
  return 0;
}

// Both commands are handed to CliRegistration during static initialisation, each with its usage
// string as help text.
const CliRegistration preflightRegistration("preflight", kPreflightUsage, runPreflightCli);
const CliRegistration printerInfoRegistration("printer-info", kPrinterInfoUsage, runPrinterInfoCli);

}  // namespace
}  // namespace kestrel::cli
