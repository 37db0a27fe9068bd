// `kestrel-cli assistant apply|edit|names|formula`: the label assistant from the command line.
#pragma once

#include <QStringList>

namespace kestrel::cli {

int runAssistantApply(const QStringList& args);
int runAssistantEdit(const QStringList& args);
int runAssistantNames(const QStringList& args);
int runAssistantFormula(const QStringList& args);

}  // namespace kestrel::cli
