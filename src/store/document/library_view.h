// What the library window shows, worked out without a window: which cards match the search,
// the lines on a card, the hint above the cards and the confirmations.
#pragma once

#include "document/builtin_examples.h"
#include "document/library_entry.h"

#include <QString>

namespace kestrel::document {

// "我的模板": the name or one of the variables contains `search`, ignoring case. A blank search
// matches everything.
bool entryMatches(const LibraryEntry& entry, const QString& search);
// "内置示例": the name (ignoring case) or the note contains `search`.
bool exampleMatches(const BuiltinExample& example, const QString& search);

// "60 × 40 mm · 7 个组件" and " · 6 个变量" when there are variables.
QString entrySizeLine(const LibraryEntry& entry);
// The saved time as local "YYYY-MM-DD HH:mm"; empty when it cannot be read.
QString entrySavedLine(const LibraryEntry& entry);
// "60 × 40 mm · 7 个组件" for the document being saved.
QString templateInfoLine(const LabelTemplate& tpl);

enum class LibraryTab { Mine, Builtin };
// The line above the cards: the empty-library hint, the built-in hint, "nothing matches", or
// nothing when cards are shown on "我的模板".
QString libraryHint(LibraryTab tab, int libraryCount, int shownCount, const QString& search);

QString saveConfirmQuestion(const QString& name);  // "库里已有「…」，要覆盖吗？"
QString deleteQuestion(const QString& name);       // "删除库中的「…」？…"
QString savedMessage(bool replaced);
QString openedMessage(const QString& name);  // "已打开模板「…」"
QString missingTemplateMessage();

}  // namespace kestrel::document
