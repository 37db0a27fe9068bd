// Meaningful names for a template's variables: the question to the model, the filter that
// keeps only proposals that can be applied without two variables merging, and the choice of
// renames from the edited table.
#pragma once

#include "assistant/chat_call.h"
#include "data/variable_rename.h"
#include "document/label_template.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel::assistant {

struct NamingProposal {
  QString from;
  QString to;
  QString reason;  // at most 80 characters
  friend bool operator==(const NamingProposal&, const NamingProposal&) = default;
};

// The variables named in text and bar-code contents, in order of first use.
QStringList contentVariables(const document::LabelTemplate& tpl);

// A proposed name as the filter reads it: braces and line breaks removed, trimmed, all white
// space and colons removed.
QString cleanProposedName(const QString& name);

QString namingSystemMessage();
QString namingUserMessage(const document::LabelTemplate& tpl);

// Keeps, in the order given, the proposals that can be applied together: `from` a variable of
// the template renamed at most once, `to` at most 16 characters, usable inside a placeholder,
// targeted once, and not a name in use unless a kept proposal renames that name away. Dropping
// one proposal can make another collide, so the check repeats until nothing changes.
QList<NamingProposal> filterNamingProposals(const host::Json& renames,
                                            const document::LabelTemplate& tpl);

// Asks the model (JSON mode, temperature 0.1); an empty list without a request when the
// template uses no variables.
host::Result<QList<NamingProposal>> suggestNames(const host::CommandTable& host,
                                                 const ConnectionSettings& settings,
                                                 const document::LabelTemplate& tpl);

// A row of the naming table.
struct NamingRow {
  NamingProposal proposal;
  bool ticked = true;
};

// The renames "应用所选" makes: the ticked rows whose cleaned name is non-empty and differs,
// the first row for each name, then checked again like the model's proposals (a name typed
// into the table can collide as well).
data::RenamePairs chosenRenames(const QList<NamingRow>& rows, const document::LabelTemplate& tpl);

}  // namespace kestrel::assistant
