// End to end through kestrel-cli: every function-table example with a stated result evaluates to
// it, and `rules` prints the output followed by one line per error message.
#include "data/formula_functions.h"
#include "data/rules_examples.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace kestrel::cli {
namespace {

using namespace Qt::StringLiterals;

// Works like the shared runner, except that a process not finished within 60 s leaves exitCode -1
// and empty output.
struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

CliRun runCli(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral(KESTREL_CLI), args);
  CliRun run;
  if (!process.waitForFinished(60000)) return run;
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Only functions with a stated exampleResult are checked. Each example must print exactly that
// result plus one newline.
TEST(FormulaCli, FunctionExamplesGiveTheirResults) {
  for (const auto& function : data::standardFormulaFunctions().functions()) {
    if (function->exampleResult.isEmpty()) continue;
    const CliRun run = runCli({u"formula"_s, function->example});
    EXPECT_EQ(run.exitCode, 0) << function->example.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, function->exampleResult + u'\n') << function->example.toStdString();
  }
}

TEST(FormulaCli, ErrorsGoToStandardError) {
  // A single GS1 argument breaks the pair rule. The exact message goes to standard error, and
  // standard output stays empty.
  const CliRun run = runCli({u"formula"_s, u"GS1(“01”)"_s});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, u""_s);
  EXPECT_EQ(run.err, u"GS1 的参数要成对：标识符, 值, 标识符, 值…\n"_s);
}

TEST(RulesCli, PrintsOutputThenEachMessage) {
  CliRun run = runCli({u"rules"_s, u"pad:6:0;upper;keep:0:3"_s, u"lot-a1"_s});
  EXPECT_EQ(run.exitCode, 0);
  // The output line comes first, then one line per step error. The pad and keep steps are
  // rejected, so only upper changes the text.
  EXPECT_EQ(run.out, u"LOT-A1\n补位需写成 pad:left:位数:0\n截取位置超出内容\n"_s);

  // gs1 splits the element string into one line per application identifier: 01, 17 and 10.
  run = runCli({u"rules"_s, u"gs1"_s, u"01069012345678921726102110BATCH"_s});
  EXPECT_EQ(run.out, u"(01) 06901234567892\n(17) 261021\n(10) BATCH\n"_s);

  const data::RuleHelpExample& example = data::ruleHelpExamples().at(12);
  run = runCli({u"rules"_s, example.rule, example.input});
  EXPECT_EQ(run.out, u"(598)039-5957\n"_s);

  // A rule with no input text is a usage error, exit 2.
  run = runCli({u"rules"_s, u"upper"_s});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_FALSE(run.err.isEmpty());
}

}  // namespace
}  // namespace kestrel::cli
