// `kestrel-cli formula`: one formula evaluated against an optional data row.
#include "cli/cli_formula.h"
#include "cli/cli_registry.h"

#include "data/formula_language.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cstdio>
#include <optional>

namespace kestrel::cli {

namespace {

using data::FormulaResult;
using data::FormulaValue;

void writeLine(std::FILE* stream, const QString& text) {
  const QByteArray bytes = (text + u'\n').toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

int usage(const QString& problem) {
  if (!problem.isEmpty()) writeLine(stderr, problem);
  writeLine(stderr, QStringLiteral("用法：kestrel-cli formula 公式 [--row JSON]"));
  return 2;
}

// A data row and the system variables of a single label (one row, one copy).
class CliScope final : public data::FormulaScope {
 public:
  CliScope(QHash<QString, QString> row, QDateTime now)
      : row_(std::move(row)), now_(std::move(now)) {}

  std::optional<FormulaResult> resolve(const QString& name) override {
    // Keys beginning with two underscores are system fields, never data columns.
    if (!name.startsWith(u"__")) {
      const auto cell = row_.constFind(name);
      if (cell != row_.constEnd()) return FormulaResult(FormulaValue::text(cell.value()));
    }
    if (matches(name, u"今天", u"today")) {
      return FormulaResult(FormulaValue::date(QDateTime(now_.date(), QTime(0, 0)), false));
    }
    if (matches(name, u"现在", u"now")) return FormulaResult(FormulaValue::date(now_, true));
    static const QStringView kCounts[][2] = {{u"序号", u"index"},
                                             {u"总数", u"total"},
                                             {u"行号", u"row"},
                                             {u"份数序号", u"copy"},
                                             {u"份数", u"copies"}};
    for (const auto& names : kCounts) {
      if (matches(name, names[0], names[1])) return FormulaResult(FormulaValue::number(1));
    }
    return std::nullopt;
  }

  QDateTime currentDateTime() override { return now_; }

 private:
  static bool matches(const QString& name, QStringView chinese, QStringView alias) {
    return name == chinese || name.compare(alias, Qt::CaseInsensitive) == 0;
  }

  QHash<QString, QString> row_;
  QDateTime now_;
};

std::optional<QHash<QString, QString>> readRow(const QString& json, QString& problem) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) {
    problem = QStringLiteral("--row 需要一个 JSON 对象（列名 → 文本）");
    return std::nullopt;
  }
  QHash<QString, QString> row;
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QJsonValue value = it.value();
    if (value.isString()) {
      row.insert(it.key(), value.toString());
    } else if (value.isDouble()) {
      row.insert(it.key(), data::formatFormulaNumber(value.toDouble()));
    } else if (value.isBool()) {
      row.insert(it.key(), value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    } else if (value.isNull()) {
      row.insert(it.key(), QString());
    } else {
      problem = QStringLiteral("--row 中「") + it.key() + QStringLiteral("」的值应为文本");
      return std::nullopt;
    }
  }
  return row;
}

}  // namespace

int runFormulaCli(const QStringList& args) {
  std::optional<QString> expression;
  QString rowJson;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (arg == u"--row") {
      if (i + 1 >= args.size()) return usage(QStringLiteral("--row 后面缺少 JSON"));
      rowJson = args[++i];
    } else if (arg.startsWith(u"--row=")) {
      rowJson = arg.mid(6);
    } else if (!expression) {
      expression = arg;
    } else {
      return usage(QStringLiteral("多余的参数：") + arg);
    }
  }
  if (!expression) return usage(QStringLiteral("缺少公式"));

  QHash<QString, QString> row;
  if (!rowJson.isNull()) {
    QString problem;
    std::optional<QHash<QString, QString>> parsed = readRow(rowJson, problem);
    if (!parsed) return usage(problem);
    row = std::move(*parsed);
  }

  QDateTime now = QDateTime::currentDateTime();
  now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
  CliScope scope(std::move(row), now);
  const FormulaResult result = data::evaluateFormula(*expression, scope);
  if (!result) {
    writeLine(stderr, result.error().message());
    return 1;
  }
  writeLine(stdout, result->toText());
  return 0;
}

namespace {
const CliRegistration registration("formula",
                                   "formula EXPR [--row JSON]                evaluate a formula",
                                   runFormulaCli);
}  // namespace

}  // namespace kestrel::cli
