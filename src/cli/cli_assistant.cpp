// The "assistant" sub-command: the model-service connection settings and their test. The key is
// read from standard input only (--key-stdin), never from the command line, and never printed.
#include "cli/cli_assistant_label.h"
#include "cli/cli_common.h"
#include "cli/cli_registry.h"

#include "assistant/chat_call.h"
#include "assistant/connection_settings.h"
#include "host/command_table.h"
#include "host/host_commands.h"
#include "host/key_value_store.h"
#include "host/secret_store.h"

#include <iostream>
#include <string>

namespace kestrel::cli {
namespace {

// Prints every form of the sub-command and returns exit code 2.
int usage() {
  return failWith(
      QStringLiteral("usage: kestrel-cli assistant settings [--preset P] [--base-url U] "
                     "[--model M] [--key-stdin]\n"
                     "       kestrel-cli assistant test\n"
                     "       kestrel-cli assistant apply TEMPLATE REPLY.json -o OUT\n"
                     "       kestrel-cli assistant edit TEMPLATE \"INSTRUCTION\" -o OUT\n"
                     "       kestrel-cli assistant names TEMPLATE [--apply -o OUT]\n"
                     "       kestrel-cli assistant formula TEMPLATE \"DESCRIPTION\""),
      2);
}

// Members are built in the order they are declared: the registry first, then the settings store
// opened from it, then the secret store whose file lives in the registry's folder. Moving registry
// below the other two would leave them using an unbuilt registry.
struct Stores {
  host::StoreRegistry registry;
  std::shared_ptr<host::KeyValueStore> settings = registry.open(assistant::kSettingsFile);
  std::shared_ptr<host::SecretStore> secrets =
      host::makeSystemSecretStore(host::defaultSecretFilePath(registry.folder()));
};

void describe(const assistant::ConnectionSettings& settings, const host::SecretStore& secrets) {
  // A preset that is not known is shown by its raw id in both places.
  const assistant::Provider* provider = assistant::findProvider(settings.preset);
  writeLine(stdout, QStringLiteral("服务商: ") + (provider ? provider->name : settings.preset) +
                        QStringLiteral(" (") + settings.preset + QStringLiteral(")"));
  writeLine(stdout, QStringLiteral("接口地址: ") + settings.baseUrl);
  writeLine(stdout, QStringLiteral("模型: ") + settings.model);
  // The key itself is never printed. A key made only of white space is reported as not filled in.
  writeLine(stdout, QStringLiteral("API 密钥: ") + (settings.apiKey.trimmed().isEmpty()
                                                        ? QStringLiteral("未填写")
                                                        : QStringLiteral("已保存")));
  writeLine(stdout, QStringLiteral("密钥保存在: ") +
                        (secrets.usesFileFallback()
                             ? QStringLiteral("仅本用户可读的文件（没有可用的系统密钥库）")
                             : QStringLiteral("系统密钥库")));
  writeLine(stdout, assistant::isComplete(settings) ? QStringLiteral("配置完整")
                                                    : QStringLiteral("配置不完整"));
}

int runSettings(const QStringList& args) {
  Stores stores;
  // The saved settings are loaded first, so options that are not given keep their saved values.
  auto loaded = assistant::loadSettings(*stores.settings, *stores.secrets);
  if (!loaded) return failWith(loaded.error());
  assistant::ConnectionSettings settings = loaded.value();
  bool change = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& option = args.at(i);
    // An option that needs a value but comes last is not matched by its branch and falls through
    // to usage().
    const bool hasValue = i + 1 < args.size();
    if (option == QStringLiteral("--preset") && hasValue) {
      const QString preset = args.at(++i);
      // An unknown preset makes the command fail before anything is saved.
      if (!assistant::findProvider(preset)) {
        return failWith(QStringLiteral("不认识的服务商：") + preset);
      }
      // The key already saved for that preset's account is handed to switchProvider. Options are
      // applied left to right, so a --base-url or --model given after --preset is applied to the
      // switched settings.
      auto key = stores.secrets->read(assistant::keyAccount(preset));
      if (!key) return failWith(key.error());
      settings = assistant::switchProvider(settings, preset, key.value());
    } else if (option == QStringLiteral("--base-url") && hasValue) {
      settings.baseUrl = args.at(++i);
    } else if (option == QStringLiteral("--model") && hasValue) {
      settings.model = args.at(++i);
    } else if (option == QStringLiteral("--key-stdin")) {
      std::string line;
      // Only one line is read from standard input, and a trailing carriage return from CRLF input
      // is removed. An empty line stores an empty key.
      std::getline(std::cin, line);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      settings.apiKey = QString::fromStdString(line);
    } else {
      return usage();
    }
    // Any recognised option counts as a change, even when it sets the value it already had.
    change = true;
  }
  // Plain "assistant settings" only describes the settings and saves nothing.
  if (change) {
    if (auto saved = assistant::saveSettings(*stores.settings, *stores.secrets, settings); !saved) {
      return failWith(saved.error());
    }
    writeLine(stdout, QStringLiteral("已保存。"));
  }
  describe(settings, *stores.secrets);
  return 0;
}

int runTest() {
  Stores stores;
  auto loaded = assistant::loadSettings(*stores.settings, *stores.secrets);
  if (!loaded) return failWith(loaded.error());
  // The connection test runs against a new command table that holds only the host commands.
  host::CommandTable table;
  host::registerHostCommands(table);
  auto result = assistant::testConnection(table, loaded.value());
  if (!result) return failWith(result.error());
  writeLine(stdout, result.value());
  return 0;
}

int runAssistantCli(const QStringList& args) {
  if (args.isEmpty()) return usage();
  const QString command = args.first();
  if (command == QStringLiteral("settings")) return runSettings(args.mid(1));
  // "test" takes no further arguments; any extra argument leads to usage().
  if (command == QStringLiteral("test") && args.size() == 1) return runTest();
  if (command == QStringLiteral("apply")) return runAssistantApply(args.mid(1));
  if (command == QStringLiteral("edit")) return runAssistantEdit(args.mid(1));
  if (command == QStringLiteral("names")) return runAssistantNames(args.mid(1));
  if (command == QStringLiteral("formula")) return runAssistantFormula(args.mid(1));
  return usage();
}

// The help text given here repeats the forms listed in usage() and adds a description of each one.
const CliRegistration registration(
    "assistant",
    "assistant settings [--preset P] [--base-url U] [--model M] [--key-stdin]\n"
    "                                         show or change the model-service connection\n"
    "                                         (the key is read from standard input)\n"
    "assistant test                           test the saved connection\n"
    "assistant apply TEMPLATE REPLY.json -o OUT\n"
    "                                         apply a model reply {\"ops\":[...],\"note\":...} "
    "without\n"
    "                                         a model: change lines, then skipped lines\n"
    "assistant edit TEMPLATE \"INSTRUCTION\" -o OUT\n"
    "                                         edit the label by one instruction (model service)\n"
    "assistant names TEMPLATE [--apply -o OUT]\n"
    "                                         propose meaningful variable names; --apply renames\n"
    "assistant formula TEMPLATE \"DESCRIPTION\"\n"
    "                                         draft a calculated-field formula from a sentence",
    runAssistantCli);

}  // namespace
}  // namespace kestrel::cli
