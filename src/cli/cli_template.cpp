// Template commands of the command-line tool.
#include "cli/cli_template.h"
#include "cli/cli_registry.h"

#include "document/builtin_examples.h"
#include "document/element_factory.h"
#include "document/json_number.h"
#include "document/template_file.h"
#include "document/template_normalise.h"
#include "host/host_services.h"
#include "render/symbol_operations.h"

#include <cmath>
#include <cstdio>

namespace kestrel::cli {

namespace {

// Writes the UTF-8 bytes of `text` and then a newline to `stream`; nothing is flushed here.
void printLine(FILE* stream, const QString& text) {
  std::fputs(text.toUtf8().constData(), stream);
  std::fputc('\n', stream);
}

// Prints `message` to stderr and hands back `code`, so callers can `return fail(...)`; the default
// 1 marks failed work, and callers pass 2 for bad arguments.
int fail(const QString& message, int code = 1) {
  printLine(stderr, message);
  return code;
}

// Accepts a millimetre size only if it parses, is finite and lies in 5–1000 inclusive, so "5" and
// "1000" pass while "4.9", "nan" and "inf" give nullopt.
std::optional<double> sizeArgument(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 5 || v > 1000) return std::nullopt;
  return v;
}

// Joins the ids of all built-in examples, in builtinExamples() order, with ", " for the
// unknown-example message.
QString exampleIds() {
  QStringList ids;
  for (const auto& example : document::builtinExamples()) ids.append(example.id);
  return ids.join(QStringLiteral(", "));
}

// Builds a blank template (60×40 mm unless --width/--height are given) or a built-in example,
// normalises it and writes it to the -o file; exit 0 on success, 2 for argument errors, 1 for an
// unknown example or a failed write.
int newTemplateFile(const QStringList& args) {
  double width = 60, height = 40;
  std::optional<QString> example;  // set by --sample; the product label when no id follows
  QString output;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Options that take a value match only when one follows; a trailing "--width" falls through to
    // the unknown-argument branch.
    const bool hasValue = i + 1 < args.size();
    if ((a == u"--width" || a == u"--height") && hasValue) {
      // Moves `i` onto the value, so the error message shows the rejected value rather than the
      // option.
      const auto v = sizeArgument(args[++i]);
      if (!v) return fail(QStringLiteral("标签尺寸须在 5–1000 mm 之间: ") + args[i], 2);
      (a == u"--width" ? width : height) = *v;
    } else if (a == u"--sample") {
      example = QStringLiteral("builtin-product");
      // The next word becomes the id only if it does not start with '-'; "--sample -o out" keeps
      // the default id and leaves -o for the next pass.
      if (hasValue && !args[i + 1].startsWith(u'-')) example = args[++i];
    } else if ((a == u"-o" || a == u"--output") && hasValue) {
      output = args[++i];
    } else {
      return fail(QStringLiteral("unknown argument: ") + a, 2);
    }
  }
  // -o is the only required option.
  if (output.isEmpty())
    return fail(QStringLiteral("usage: kestrel-cli template new [--width MM --height MM | "
                               "--sample [ID]] -o FILE"),
                2);
  // A blank template is always built first; an example then replaces it entirely, so --width and
  // --height have no effect alongside --sample.
  std::optional<document::LabelTemplate> tpl = document::newTemplate(width, height);
  if (example) {
    tpl = document::builtinExample(*example, render::symbolFactoryInfo);
    if (!tpl)
      return fail(QStringLiteral("unknown example: ") + *example + QStringLiteral(" (valid ids: ") +
                  exampleIds() + QStringLiteral(")"));
  }
  // The template is serialised with no dataset (std::nullopt); a write error's own text goes to
  // stderr.
  host::FileAccess files;
  if (auto written = files.writeTextFile(
          output, document::serialiseTemplate(document::normaliseTemplate(*tpl), std::nullopt));
      !written)
    return fail(written.error());
  return 0;
}

// One line per example: id, library name, category and label size in mm.
int listExamples(const QStringList& args) {
  // Accepts no further arguments.
  if (!args.isEmpty()) return fail(QStringLiteral("usage: kestrel-cli template examples"), 2);
  for (const auto& example : document::builtinExamples()) {
    // Each example is built only to read its label size; if the build fails, the line is still
    // printed with an empty size column.
    const auto tpl = document::builtinExample(example.id, render::symbolFactoryInfo);
    // Width and height are joined by '×', e.g. "60×40".
    const QString size = tpl ? document::numberText(tpl->label.widthMm) + u'×' +
                                   document::numberText(tpl->label.heightMm)
                             : QString();
    printLine(stdout,
              QStringList{example.id, example.libraryName, example.category, size}.join(u'\t'));
  }
  return 0;
}

// Reads and parses FILE, normalises its template and prints it serialised with the file's own
// dataset; read and parse errors go to stderr with exit code 1.
int checkTemplateFile(const QStringList& args) {
  if (args.size() != 1) return fail(QStringLiteral("usage: kestrel-cli template check FILE"), 2);
  host::FileAccess files;
  auto text = files.readTextFile(args.first());
  if (!text) return fail(text.error());
  auto file = document::parseTemplateFile(text.value());
  if (!file) return fail(file.error());
  const auto tpl = document::normaliseTemplate(file.value().tpl);
  printLine(stdout, document::serialiseTemplate(tpl, file.value().dataset));
  return 0;
}

}  // namespace

// Dispatches on the first argument and passes the remaining arguments to the subcommand; an empty
// list or an unknown name gives exit code 2.
int runTemplateCli(const QStringList& args) {
  if (args.isEmpty())
    return fail(QStringLiteral("usage: kestrel-cli template new|check|examples ..."), 2);
  const QString sub = args.first();
  if (sub == u"new") return newTemplateFile(args.mid(1));
  if (sub == u"check") return checkTemplateFile(args.mid(1));
  if (sub == u"examples") return listExamples(args.mid(1));
  return fail(QStringLiteral("unknown template command: ") + sub, 2);
}

namespace {
// A namespace-scope object built during static initialisation, handing CliRegistration the command
// name, the usage text and runTemplateCli; the usage text holds one subcommand per line, and
// printUsage in main splits it at '\n'.
const CliRegistration registration(
    "template",
    "template new [--width MM --height MM | --sample [ID]] -o FILE\n"
    "template check FILE                      print the normalised template\n"
    "template examples                        list built-in examples: "
    "id<TAB>name<TAB>category<TAB>size",
    runTemplateCli);
}  // namespace

}  // namespace kestrel::cli
