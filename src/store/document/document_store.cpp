// Document store operations.
#include "document/document_store.h"

#include "data/column_matching.h"
#include "data/counter_store.h"
#include "data/data_variables.h"
#include "data/master_detail.h"
#include "data/variable_rename.h"
#include "document/element_factory.h"
#include "document/identifiers.h"
#include "document/sample_templates.h"
#include "document/template_codec.h"
#include "document/template_normalise.h"

#include <algorithm>
#include <cmath>

namespace kestrel::document {

// Delegates to the other constructor, so the sample label goes through the same normalisation.
DocumentStore::DocumentStore(QObject* parent) : DocumentStore(sampleProductLabel(), parent) {}

DocumentStore::DocumentStore(const LabelTemplate& initial, QObject* parent) : QObject(parent) {
  bool changed = false;
  // The store starts dirty only if normalising altered the template it was given.
  template_ = normaliseTemplate(initial, &changed);
  dirty_ = changed;
}

// --- commit steps ---

void DocumentStore::recordSnapshot() {
  // The snapshot is the template before the edit, so undo returns to it. Past the limit, the
  // oldest entries are dropped. Any new snapshot ends the redo chain.
  past_.append(template_);
  while (past_.size() > kHistoryLimit) past_.removeFirst();
  future_.clear();
}

// Records an undo point without changing the template or the dirty flag. Later edits that pass
// recordHistory false are then undone together, back to this point.
void DocumentStore::pushHistory() {
  recordSnapshot();
  emit documentStateChanged();
}

// This is the shared path for every template edit: an optional snapshot, then touchTemplate, then
// normaliseTemplate for Commit only (Touch skips it), then the swap, the dirty flag and
// documentStateChanged. The snapshot is taken before template_ changes.
void DocumentStore::applyEdit(LabelTemplate next, bool recordHistory, Finish finish) {
  if (recordHistory) recordSnapshot();
  next = touchTemplate(next);
  if (finish == Finish::Commit) next = normaliseTemplate(next);
  setTemplate(next);
  setDirty(true);
  emit documentStateChanged();
}

// Pruning runs before templateChanged, so the selection never names an element missing from the
// new template, for example after undoing an add.
void DocumentStore::setTemplate(const LabelTemplate& next) {
  template_ = next;
  pruneSelection();
  emit templateChanged();
}

// Keeps the selection's order and emits only when at least one id was dropped.
void DocumentStore::pruneSelection() {
  QStringList kept;
  for (const QString& id : selection_)
    if (template_.indexOf(id) >= 0) kept.append(id);
  if (kept != selection_) {
    selection_ = kept;
    emit selectionChanged();
  }
}

// Emits nothing itself; each caller emits documentStateChanged.
void DocumentStore::setDirty(bool dirty) {
  dirty_ = dirty;
}

// --- lifecycle ---

void DocumentStore::resetDocument(const LabelTemplate& tpl, const std::optional<QString>& path,
                                  const std::optional<data::DataSource>& dataset) {
  // Unlike the constructor, this does not track normalisation changes: a loaded or new document
  // always starts clean. generation_ changes here on every reset.
  template_ = normaliseTemplate(tpl);
  ++generation_;
  // Data saved without a master (older files, the session) gets the same model detection as
  // an import.
  dataset_ = dataset ? std::optional<data::DataSource>(data::detectMaster(*dataset)) : std::nullopt;
  past_.clear();
  future_.clear();
  filePath_ = path;
  dirty_ = false;
  previewRow_ = 0;
  // Captured before clearing, so selectionChanged fires only if something was actually selected.
  const bool hadSelection = !selection_.isEmpty();
  selection_.clear();
  emit templateChanged();
  emit datasetChanged();
  if (hadSelection) emit selectionChanged();
  emit viewChanged();
  emit documentStateChanged();
}

void DocumentStore::loadTemplate(const LabelTemplate& tpl, const std::optional<QString>& path,
                                 const std::optional<data::DataSource>& dataset) {
  resetDocument(tpl, path, dataset);
}

void DocumentStore::newTemplate(const LabelTemplate& tpl) {
  resetDocument(tpl, std::nullopt, std::nullopt);
}

// Keeps the current id and createdAt. The id is also part of each counter's state key (see
// setCounterNext), so stored counter positions stay reachable.
void DocumentStore::replaceTemplate(const LabelTemplate& tpl) {
  LabelTemplate next = tpl;
  next.id = template_.id;
  next.createdAt = template_.createdAt;
  // Captured before applyEdit replaces template_, so the counters can be paired old against new.
  const LabelTemplate before = template_;
  applyEdit(next, true, Finish::Commit);
  // The assistant may rename a counter along with everything else.
  carryCounterStates(before, template_);
}

// The current template goes to the front of future_, and redo takes from the front. With past [A,
// B] and current C, undo gives B with future [C]; undo again gives A with future [B, C]; redo then
// restores B. The document stays dirty even when it is back at its saved state.
void DocumentStore::undo() {
  if (past_.isEmpty()) return;
  future_.prepend(template_);
  const LabelTemplate restored = past_.takeLast();
  setTemplate(restored);
  setDirty(true);
  emit documentStateChanged();
}

// Trims past_ the same way recordSnapshot does, but keeps the rest of future_.
void DocumentStore::redo() {
  if (future_.isEmpty()) return;
  past_.append(template_);
  while (past_.size() > kHistoryLimit) past_.removeFirst();
  const LabelTemplate restored = future_.takeFirst();
  setTemplate(restored);
  setDirty(true);
  emit documentStateChanged();
}

// Emits only when the flag actually changes from clean to dirty.
void DocumentStore::markUnsaved() {
  if (dirty_) return;
  setDirty(true);
  emit documentStateChanged();
}

void DocumentStore::setFilePath(const std::optional<QString>& path) {
  if (filePath_ == path) return;
  filePath_ = path;
  emit documentStateChanged();
}

// Unlike markUnsaved, this always emits, even if the document was already clean.
void DocumentStore::markSaved() {
  setDirty(false);
  emit documentStateChanged();
}

// --- template edits ---

void DocumentStore::setTemplateName(const QString& name) {
  LabelTemplate next = template_;
  next.name = name;
  // Name changes record no undo point and skip normalisation.
  applyEdit(next, false, Finish::Touch);
}

// partial is merged into the current size's JSON, so keys it lacks keep their values. A non-object
// partial changes nothing but still records an undo point and marks the document dirty.
void DocumentStore::setLabelSize(const Json& partial) {
  LabelTemplate next = template_;
  Json merged = labelSizeToJson(next.label);
  if (partial.is_object()) merged.update(partial);
  next.label = labelSizeFromJson(merged);
  // Keeps unknown keys from the re-parsed size, but in the key order the current template had.
  next.label.extras = JsonExtras(next.label.extras.unknown(), template_.label.extras.order());
  applyEdit(next, true, Finish::Touch);
}

// Follows the same merge-and-extras steps as setLabelSize, applied to the sheet.
void DocumentStore::setSheet(const Json& partial) {
  LabelTemplate next = template_;
  Json merged = sheetToJson(next.sheet);
  if (partial.is_object()) merged.update(partial);
  next.sheet = sheetFromJson(merged);
  next.sheet.extras = JsonExtras(next.sheet.extras.unknown(), template_.sheet.extras.order());
  applyEdit(next, true, Finish::Touch);
}

void DocumentStore::setMedia(const Json& partial) {
  LabelTemplate next = template_;
  next.media = mediaFromJson(partial, completeMedia(template_));
  applyEdit(next, true, Finish::Touch);
}

// Variable defaults record no undo point and skip normalisation.
void DocumentStore::setVariableDefault(const QString& name, const QString& text) {
  LabelTemplate next = template_;
  next.variableDefaults.set(name, text);
  applyEdit(next, false, Finish::Touch);
}

void DocumentStore::setMapping(const QString& name, const QString& column) {
  LabelTemplate next = template_;
  // An empty column removes the mapping instead of storing an empty one.
  if (column.isEmpty())
    next.mapping.remove(name);
  else
    next.mapping.set(name, column);
  applyEdit(next, false, Finish::Touch);
}

// If the rename changes nothing, there is no undo point, no dirty flag and no signal.
void DocumentStore::renameVariables(const QList<QPair<QString, QString>>& pairs) {
  bool changed = false;
  const LabelTemplate next = data::renameVariables(template_, pairs, &changed);
  if (!changed) return;
  const LabelTemplate before = template_;
  applyEdit(next, true, Finish::Commit);
  carryCounterStates(before, template_);
}

// A renamed counter keeps counting where it stopped: its stored position is copied to the key
// of its new name (the old key stays, so undoing the rename finds its position too). A rename
// keeps the counters' order, so counters are paired by position.
void DocumentStore::carryCounterStates(const LabelTemplate& before, const LabelTemplate& after) {
  const Json updates = data::carriedCounterStates(before, after, counterStates_);
  if (!updates.empty()) commitCounterStates(updates);
}

void DocumentStore::setFormula(const Formula& formula, const QString& previousName) {
  // Names are cleaned first; a name that cleans to empty drops the whole call. The expression and
  // note are stored trimmed.
  const QString name = data::cleanVariableName(formula.name);
  if (name.isEmpty()) return;
  Formula record = formula;
  record.name = name;
  record.expr = formula.expr.trimmed();
  record.note = formula.note.trimmed();

  LabelTemplate next = template_;
  const QString previous = data::cleanVariableName(previousName);
  // References to the old name are renamed first, and the record is then matched by its new name.
  if (!previous.isEmpty() && previous != name)
    next = data::renameVariables(next, {{previous, name}});
  auto it = std::find_if(next.formulas.begin(), next.formulas.end(),
                         [&](const Formula& f) { return f.name == name; });
  // Replacing an existing formula keeps its extras, so fields the editor does not know survive the
  // edit.
  if (it != next.formulas.end()) {
    record.extras = it->extras;
    *it = record;
  } else {
    next.formulas.append(record);
  }
  // A calculated field never reads a column.
  next.mapping.remove(name);
  applyEdit(next, true, Finish::Commit);
}

// A name that matches no formula gives no edit.
void DocumentStore::removeFormula(const QString& name) {
  LabelTemplate next = template_;
  const auto removed = next.formulas.removeIf([&](const Formula& f) { return f.name == name; });
  if (removed == 0) return;
  applyEdit(next, true, Finish::Commit);
}

void DocumentStore::setCounter(const Json& counter, const QString& previousName) {
  // Input that does not parse as a counter is ignored.
  const auto record = counterFromJson(counter);
  if (!record) return;
  LabelTemplate next = template_;
  const QString previous = data::cleanVariableName(previousName);
  if (!previous.isEmpty() && previous != record->name)
    next = data::renameVariables(next, {{previous, record->name}});
  // This snapshot is taken after the rename but before this counter's record is written.
  // carryCounterStates compares it with before, so the two counter lists differ only by the
  // rename.
  const LabelTemplate renamed = next;
  auto it = std::find_if(next.counters.begin(), next.counters.end(),
                         [&](const Counter& c) { return c.name == record->name; });
  if (it != next.counters.end())
    *it = *record;
  else
    next.counters.append(*record);
  next.mapping.remove(record->name);
  const LabelTemplate before = template_;
  applyEdit(next, true, Finish::Commit);
  carryCounterStates(before, renamed);
}

// Stored counter positions in counterStates_ are left as they are.
void DocumentStore::removeCounter(const QString& name) {
  LabelTemplate next = template_;
  const auto removed = next.counters.removeIf([&](const Counter& c) { return c.name == name; });
  if (removed == 0) return;
  applyEdit(next, true, Finish::Commit);
}

void DocumentStore::addElement(const LabelElement& element) {
  LabelTemplate next = template_;
  next.elements.append(element);
  applyEdit(next, true, Finish::Commit);
  select({element.id});
}

// An empty list returns before any edit.
void DocumentStore::addElements(const QList<LabelElement>& elements,
                                const StringMap& sampleDefaults) {
  if (elements.isEmpty()) return;
  LabelTemplate next = template_;
  QStringList ids;
  for (const auto& e : elements) {
    next.elements.append(e);
    ids.append(e.id);
  }
  // Sample defaults fill only names that have no default yet; existing defaults win.
  for (const auto& [name, value] : sampleDefaults)
    if (!next.variableDefaults.contains(name)) next.variableDefaults.set(name, value);
  applyEdit(next, true, Finish::Commit);
  select(ids);
}

void DocumentStore::updateElement(const QString& id, const Json& patch, bool recordHistory) {
  updateElements({{id, patch}}, recordHistory);
}

// Ids not in the template are skipped. If none match, nothing happens. With recordHistory false,
// the change joins the last recorded undo step.
void DocumentStore::updateElements(const QList<QPair<QString, Json>>& patches, bool recordHistory) {
  LabelTemplate next = template_;
  bool found = false;
  for (const auto& [id, patch] : patches) {
    const qsizetype i = next.indexOf(id);
    if (i < 0) continue;
    next.elements[i] = applyElementPatch(next.elements[i], patch);
    found = true;
  }
  if (!found) return;
  applyEdit(next, recordHistory, Finish::Commit);
}

// Locked elements in the selection stay in the template, but the whole selection is cleared. The
// edit uses Touch, so it skips normalisation.
void DocumentStore::removeSelected() {
  if (selection_.isEmpty()) return;
  LabelTemplate next = template_;
  next.elements.removeIf(
      [&](const LabelElement& e) { return !e.locked && selection_.contains(e.id); });
  selection_.clear();
  emit selectionChanged();
  applyEdit(next, true, Finish::Touch);
}

// Goes through updateElement, so a lock toggle records an undo point and is committed.
void DocumentStore::toggleLock(const QString& id) {
  const LabelElement* e = template_.findElement(id);
  if (!e) return;
  updateElement(id, Json{{"locked", !e->locked}});
}

void DocumentStore::toggleVisible(const QString& id) {
  const LabelElement* e = template_.findElement(id);
  if (!e) return;
  updateElement(id, Json{{"visible", !e->visible}});
}

// --- arrange ---

QList<LabelElement> DocumentStore::arrangeTargets() const {
  // Results come in template order, not selection order, and locked elements are left out.
  QList<LabelElement> targets;
  for (const auto& e : template_.elements)
    if (!e.locked && selection_.contains(e.id)) targets.append(e);
  return targets;
}

// Unlike arrangeTargets, this copies locked elements too. The copies are selected afterwards.
void DocumentStore::duplicateSelected() {
  LabelTemplate next = template_;
  QStringList ids;
  for (const auto& e : template_.elements) {
    if (!selection_.contains(e.id)) continue;
    next.elements.append(copyOfElement(e, 2, 2));
    ids.append(next.elements.last().id);
  }
  if (ids.isEmpty()) return;
  applyEdit(next, true, Finish::Commit);
  select(ids);
}

// Fills the store's own list in template order; it emits no signal and does not mark the document
// dirty.
void DocumentStore::copySelected() {
  QList<LabelElement> copied;
  for (const auto& e : template_.elements)
    if (selection_.contains(e.id)) copied.append(e);
  clipboard_ = copied;
}

void DocumentStore::paste() {
  if (clipboard_.isEmpty()) return;
  LabelTemplate next = template_;
  QList<LabelElement> copies;
  QStringList ids;
  for (const auto& e : clipboard_) {
    copies.append(copyOfElement(e, 3, 3));
    ids.append(copies.last().id);
  }
  next.elements.append(copies);
  applyEdit(next, true, Finish::Commit);
  select(ids);
  // The clipboard becomes the pasted copies, so a second paste copies those copies rather than the
  // originals.
  clipboard_ = copies;
}

// Non-finite offsets are ignored, and each new coordinate is rounded with roundMm.
void DocumentStore::nudge(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return;
  const QList<LabelElement> targets = arrangeTargets();
  if (targets.isEmpty()) return;
  LabelTemplate next = template_;
  for (const auto& t : targets) {
    // indexOf always succeeds here because the targets were taken from template_ and next is its
    // copy.
    LabelElement& e = next.elements[next.indexOf(t.id)];
    e.x = roundMm(e.x + dx);
    e.y = roundMm(e.y + dy);
  }
  applyEdit(next, true, Finish::Commit);
}

// The aligner returns only the elements it moved, and they are written back by id. An empty result
// gives no edit.
void DocumentStore::align(AlignKind kind) {
  const QList<LabelElement> moved =
      alignElements(arrangeTargets(), kind, template_.label, symbolAspect_);
  if (moved.isEmpty()) return;
  LabelTemplate next = template_;
  for (const auto& e : moved) next.elements[next.indexOf(e.id)] = e;
  applyEdit(next, true, Finish::Commit);
}

void DocumentStore::reorder(const QString& id, ReorderDirection direction) {
  const qsizetype from = template_.indexOf(id);
  if (from < 0) return;
  moveElementIndex(from, reorderedIndex(from, template_.elements.size(), direction));
}

// Indices out of range are ignored.
void DocumentStore::moveElementIndex(qsizetype from, qsizetype to) {
  const qsizetype count = template_.elements.size();
  if (from < 0 || from >= count || to < 0 || to >= count) return;
  LabelTemplate next = template_;
  // to indexes the shortened list, so it is the final position. For [A, B, C] with from 0 and to
  // 2: taking A leaves [B, C], and inserting at 2 gives [B, C, A].
  const LabelElement moved = next.elements.takeAt(from);
  next.elements.insert(to, moved);
  applyEdit(next, true, Finish::Commit);
}

void DocumentStore::setSymbolAspect(AspectOf aspectOf) {
  symbolAspect_ = std::move(aspectOf);
}

// --- data and view ---

void DocumentStore::setDataset(const std::optional<data::DataSource>& dataset) {
  // Replacing the data resets the preview row. The mapping is re-matched only if that changes it,
  // and only then does the document become dirty.
  dataset_ = dataset;
  previewRow_ = 0;
  emit datasetChanged();
  emit viewChanged();
  if (dataset_) applyAutoMatch(true);
}

// An equal dataset does nothing. The mapping is left alone.
void DocumentStore::patchDataset(const data::DataSource& dataset) {
  if (dataset_ == dataset) return;
  dataset_ = dataset;
  // A cell edit never removes rows, but a patch from elsewhere might.
  const int rows = static_cast<int>(dataset_->rows.size());
  // A preview row past the end moves to the last row. For example, row 5 with 3 rows becomes 2,
  // and any row with 0 rows becomes 0.
  if (previewRow_ > 0 && previewRow_ >= rows) {
    previewRow_ = std::max(0, rows - 1);
    emit viewChanged();
  }
  emit datasetChanged();
}

void DocumentStore::autoMatch() {
  applyAutoMatch(false);
}

// The automatic result replaces the whole mapping, manual choices included. autoMatch passes
// false, so it always records an edit and marks the document dirty.
void DocumentStore::applyAutoMatch(bool onlyWhenChanged) {
  if (!dataset_) return;
  const StringMap mapping =
      data::autoMatchColumns(data::dataVariables(template_), dataset_->columns);
  if (onlyWhenChanged && mapping == template_.mapping) return;
  LabelTemplate next = template_;
  next.mapping = mapping;
  applyEdit(next, false, Finish::Touch);
}

// For example, with 4 rows a request for 9 gives 3, and with no data it gives 0. No signal is
// emitted when the clamped row is already current.
void DocumentStore::setPreviewRow(int row) {
  const int rows = dataset_ ? static_cast<int>(dataset_->rows.size()) : 0;
  const int clamped = rows > 0 ? std::clamp(row, 0, rows - 1) : 0;
  if (clamped == previewRow_) return;
  previewRow_ = clamped;
  emit viewChanged();
}

// The ids are not checked against the template, and the comparison depends on their order.
void DocumentStore::select(const QStringList& ids) {
  if (ids == selection_) return;
  selection_ = ids;
  emit selectionChanged();
}

// A non-finite zoom falls back to 1.0; any other value is clamped, so 12 becomes 8 and 0.1 becomes
// 0.2.
void DocumentStore::setZoom(double zoom) {
  const double z = std::isfinite(zoom) ? std::clamp(zoom, 0.2, 8.0) : 1.0;
  if (z == zoom_) return;
  zoom_ = z;
  emit viewChanged();
}

// Rejects non-finite, zero and negative values.
void DocumentStore::setGridMm(double gridMm) {
  if (!std::isfinite(gridMm) || gridMm <= 0 || gridMm == gridMm_) return;
  gridMm_ = gridMm;
  emit viewChanged();
}

void DocumentStore::setSnap(bool on) {
  if (on == snap_) return;
  snap_ = on;
  emit viewChanged();
}

void DocumentStore::setShowGrid(bool on) {
  if (on == showGrid_) return;
  showGrid_ = on;
  emit viewChanged();
}

void DocumentStore::setActivePanel(const QString& panel) {
  if (panel == activePanel_) return;
  activePanel_ = panel;
  emit viewChanged();
}

void DocumentStore::openDialog(const std::optional<QString>& name) {
  if (name == dialog_) return;
  dialog_ = name;
  emit viewChanged();
}

// --- counters ---

void DocumentStore::setCounterStates(const Json& states) {
  // Replaces the whole state map, and anything that is not an object becomes an empty one. Unlike
  // commitCounterStates, this does not call the writer.
  counterStates_ = states.is_object() ? states : Json::object();
  emit counterStatesChanged();
}

// The writer receives the full state map after each commit, not just the changed keys.
void DocumentStore::setCounterStateWriter(std::function<void(const Json&)> writer) {
  counterWriter_ = std::move(writer);
}

// The key combines the counter with the template id. Other fields already in the stored record are
// kept.
void DocumentStore::setCounterNext(const Counter& counter, double number) {
  if (!std::isfinite(number)) return;
  const std::string key = toStd(counterStateKey(counter, template_.id));
  Json record = counterStates_.contains(key) && counterStates_[key].is_object()
                    ? counterStates_[key]
                    : Json::object();
  // Truncates toward zero: 12.9 becomes 12 and -3.7 becomes -3.
  record["next"] = static_cast<std::int64_t>(std::trunc(number));
  record["updatedAt"] = toStd(nowTimestamp());
  commitCounterStates(Json{{key, record}});
}

// Updates that are not an object, or are empty, are ignored.
void DocumentStore::commitCounterStates(const Json& updates) {
  if (!updates.is_object() || updates.empty()) return;
  // The merge is shallow: each top-level key replaces the stored record whole.
  for (auto it = updates.begin(); it != updates.end(); ++it) counterStates_[it.key()] = it.value();
  if (counterWriter_) counterWriter_(counterStates_);
  emit counterStatesChanged();
}

}  // namespace kestrel::document
