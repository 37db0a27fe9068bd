// Language names for text recognition: the callers speak BCP 47 tags ("zh-Hans-CN"), the
// engine names its trained data files ("chi_sim"). The mapping goes both ways, and the choice of
// which installed data to load for a request lives here, apart from the engine.
#pragma once

#include <QString>
#include <QStringList>

namespace kestrel::host::ocr {

// "zh-Hans-CN", "zh_CN", "zh" → "chi_sim"; "zh-Hant-TW" → "chi_tra"; "en-US" → "eng"; empty for
// a tag the table does not know.
QString dataNameForTag(const QString& tag);

// "chi_sim" → "zh-Hans-CN"; a name the table does not know comes back as it is.
QString tagForDataName(const QString& name);

// The data files that recognise a script (without "osd", "equ" and other helpers), in the order
// given.
QStringList recognitionLanguages(const QStringList& dataNames);

// What to load for a request, as the engine's language string ("chi_sim+eng"), or empty when no
// installed data fits: the requested tag first, then the user's languages, then the first
// installed language. Chinese labels mix scripts, so Chinese comes with English when English is
// installed.
QString chooseEngineLanguages(const QString& requestedTag, const QStringList& profileTags,
                              const QStringList& installedDataNames);

// The tag of the language an engine string was made for (its first data name).
QString tagForEngineLanguages(const QString& engineLanguages);

// The message when no language can be used: it names the packages to install.
QString missingLanguagePackMessage();

}  // namespace kestrel::host::ocr
