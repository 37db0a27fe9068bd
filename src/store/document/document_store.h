// The single owner of the open label: template, data source, selection, view state, undo
// history, file path and dirty flag. Every change to the document goes through here, so
// history, timestamps, normalisation and dirty marking apply uniformly.
#pragma once

#include "data/data_source.h"
#include "document/arrange.h"
#include "document/identifiers.h"
#include "document/label_template.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace kestrel::document {

class DocumentStore : public QObject {
  Q_OBJECT

 public:
  static constexpr int kHistoryLimit = 100;

  // Starts with the built-in sample product label.
  explicit DocumentStore(QObject* parent = nullptr);
  // Starts with the given template (normalised; dirty when normalising changed it).
  explicit DocumentStore(const LabelTemplate& initial, QObject* parent = nullptr);

  // --- state ---
  const LabelTemplate& current() const { return template_; }
  const std::optional<data::DataSource>& dataset() const { return dataset_; }
  int previewRow() const { return previewRow_; }
  const QStringList& selection() const { return selection_; }
  double zoom() const { return zoom_; }
  double gridMm() const { return gridMm_; }
  bool snap() const { return snap_; }
  bool showGrid() const { return showGrid_; }
  const QList<LabelTemplate>& past() const { return past_; }
  const QList<LabelTemplate>& future() const { return future_; }
  bool canUndo() const { return !past_.isEmpty(); }
  bool canRedo() const { return !future_.isEmpty(); }
  const std::optional<QString>& filePath() const { return filePath_; }
  bool isDirty() const { return dirty_; }
  const QList<LabelElement>& clipboard() const { return clipboard_; }
  const QString& activePanel() const { return activePanel_; }
  const std::optional<QString>& dialog() const { return dialog_; }
  const Json& counterStates() const { return counterStates_; }
  // Changes each time another document replaces the open one (New, Open, a session restore),
  // so work started for one document can tell that it finished too late.
  quint64 documentGeneration() const { return generation_; }

  // --- document lifecycle ---
  void loadTemplate(const LabelTemplate& tpl, const std::optional<QString>& path = std::nullopt,
                    const std::optional<data::DataSource>& dataset = std::nullopt);
  void newTemplate(const LabelTemplate& tpl);
  // Keeps the current id and creation time (an assistant rewrite is the same document).
  void replaceTemplate(const LabelTemplate& tpl);
  void undo();
  void redo();
  // Takes an undo snapshot of the current template for a gesture that writes its result
  // later without one (a drag or a resize on the canvas): the whole gesture is one step.
  void pushHistory();
  void setFilePath(const std::optional<QString>& path);
  void markSaved();
  // The open document holds changes its file does not (a restored session that differs from
  // the file on disk).
  void markUnsaved();

  // --- template edits (all mark the document dirty) ---
  void setTemplateName(const QString& name);
  void setLabelSize(const Json& partial);
  void setSheet(const Json& partial);
  void setMedia(const Json& partial);
  void setVariableDefault(const QString& name, const QString& text);
  void setMapping(const QString& name, const QString& column);
  void renameVariables(const QList<QPair<QString, QString>>& pairs);
  void setFormula(const Formula& formula, const QString& previousName = {});
  void removeFormula(const QString& name);
  // `counter` is a raw definition record; it is normalised before it is stored.
  void setCounter(const Json& counter, const QString& previousName = {});
  void removeCounter(const QString& name);
  void addElement(const LabelElement& element);
  void addElements(const QList<LabelElement>& elements, const StringMap& sampleDefaults = {});
  void updateElement(const QString& id, const Json& patch, bool recordHistory = true);
  void updateElements(const QList<QPair<QString, Json>>& patches, bool recordHistory = true);
  void removeSelected();
  void toggleLock(const QString& id);
  void toggleVisible(const QString& id);

  // --- arrange commands (each at most one undo step) ---
  // Copies every selected element, locked ones too, 2 mm down and right, on top of the
  // stack; the copies become the selection.
  void duplicateSelected();
  // Keeps the selected records as they are; no history, the document stays unchanged.
  void copySelected();
  // Copies the clipboard 3 mm further, selects the copies and keeps them as the new
  // clipboard, so repeated pastes step on.
  void paste();
  // Moves the selected unlocked elements.
  void nudge(double dx, double dy);
  void align(AlignKind kind);
  void reorder(const QString& id, ReorderDirection direction);
  void moveElementIndex(qsizetype from, qsizetype to);
  // How equal-size commands learn a symbol's aspect (width / height of its drawing).
  void setSymbolAspect(AspectOf aspectOf);

  // --- data and view state (no history) ---
  // Attaches (or with nothing, detaches) a data source and starts the preview at its first
  // row; an attached source runs automatic column matching, which marks the document dirty
  // only when it changes the mapping.
  void setDataset(const std::optional<data::DataSource>& dataset);
  // Replaces the attached data source after cell edits; the document stays as dirty as it was.
  void patchDataset(const data::DataSource& dataset);
  // Replaces the mapping by automatic matching of the data variables against the attached
  // columns ("重新自动匹配列"). Without a data source nothing happens.
  void autoMatch();
  void setPreviewRow(int row);
  void select(const QStringList& ids);
  void setZoom(double zoom);
  void setGridMm(double gridMm);
  void setSnap(bool on);
  void setShowGrid(bool on);
  void setActivePanel(const QString& panel);
  void openDialog(const std::optional<QString>& name);

  // --- counter positions, mirrored from the settings key `counters` ---
  // Called once the settings have been read at start-up.
  void setCounterStates(const Json& states);
  // Persists the merged map; the store itself does no file access.
  void setCounterStateWriter(std::function<void(const Json&)> writer);
  void setCounterNext(const Counter& counter, double number);
  void commitCounterStates(const Json& updates);

 signals:
  void templateChanged();
  void datasetChanged();
  void selectionChanged();
  void viewChanged();
  // Dirty flag, file path or history changed.
  void documentStateChanged();
  void counterStatesChanged();

 private:
  enum class Finish { Touch, Commit };
  void recordSnapshot();
  void applyEdit(LabelTemplate next, bool recordHistory, Finish finish);
  void setTemplate(const LabelTemplate& next);
  void pruneSelection();
  void setDirty(bool dirty);
  void applyAutoMatch(bool onlyWhenChanged);
  QList<LabelElement> arrangeTargets() const;
  void resetDocument(const LabelTemplate& tpl, const std::optional<QString>& path,
                     const std::optional<data::DataSource>& dataset);

  LabelTemplate template_;
  std::optional<data::DataSource> dataset_;
  int previewRow_ = 0;
  quint64 generation_ = 0;
  QStringList selection_;
  double zoom_ = 1;
  double gridMm_ = 1;
  bool snap_ = true;
  bool showGrid_ = true;
  QList<LabelTemplate> past_;
  QList<LabelTemplate> future_;
  std::optional<QString> filePath_;
  bool dirty_ = false;
  QList<LabelElement> clipboard_;
  QString activePanel_ = QStringLiteral("elements");
  std::optional<QString> dialog_;
  void carryCounterStates(const LabelTemplate& before, const LabelTemplate& after);
  Json counterStates_ = Json::object();
  std::function<void(const Json&)> counterWriter_;
  AspectOf symbolAspect_;
};

}  // namespace kestrel::document
