// The two ways an import result enters the document: as a fresh template that replaces the
// open one, or appended to the open label as one undo step.
#pragma once

#include "document/document_store.h"
#include "import/import_conversion.h"

namespace kestrel::import {

// The template name for a source file: its base name without the extension, "导入的标签" when
// that is empty. `extension` is removed case-insensitively (".pdf"); empty removes any suffix.
QString importTemplateName(const QString& fileName, const QString& extension = {});

// A fresh template of the result's size named `name`, holding the elements and the defaults.
document::LabelTemplate templateFromImport(const ImportResult& result, const QString& name);

// Replaces the document without history and returns the status line
// "已从" + source word + "导入 " + count + " 个组件" (source word " PDF " or "图片").
// The caller has already confirmed discarding unsaved changes.
QString commitAsNewTemplate(document::DocumentStore& store, const ImportResult& result,
                            const QString& name, const QString& sourceWord);

// Appends the elements (positions and label size unchanged) and the defaults the label does not
// have yet, as one undo step; returns "已追加 " + count + " 个组件".
QString commitByAppending(document::DocumentStore& store, const ImportResult& result);

}  // namespace kestrel::import
