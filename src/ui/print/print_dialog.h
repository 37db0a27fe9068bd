// The print and export dialog "打印 / 导出": printer, output mode, copies, resolution, layout,
// media settings, offsets, rows, checks, preview and summary, and the buttons that start a job.
// Jobs themselves run in the print job engine (print/print_job.h, driven through
// print::PrintJobRunner); the dialog only sets them up, shows their progress, report and
// status, and makes the two one-shot host calls of its own (the calibration page and media
// sensing).
//
// Open it non-modally from the main window's print request:
//   auto* dialog = new PrintDialog(store, messages, services, commands, window);
//   dialog->setAttribute(Qt::WA_DeleteOnClose);
//   dialog->show();
// `commands` must carry the print service commands (list_printers, probe_printer, print_raw,
// print_bitmaps, print_begin ... job_status) and outlive the dialog; `services.stores` holds
// settings.json (printSettings, printerProfiles, counters) and `services.dialogs` answers the
// save dialogs of exports.
#pragma once

#include "document/document_store.h"
#include "host/command_table.h"
#include "host/host_services.h"
#include "print/one_shot_calls.h"
#include "print/print_history.h"
#include "print/print_job.h"
#include "print/print_settings.h"
#include "print/printer_rules.h"
#include "ui/text/messages.h"

#include <QDialog>

#include <map>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace kestrel::host {
class KeyValueStore;
}

namespace kestrel::print {
class PrintJobRunner;
}

namespace kestrel::ui {

class SheetLayoutEditor;
class SheetPreview;

class PrintDialog : public QDialog {
  Q_OBJECT

 public:
  PrintDialog(document::DocumentStore& store, const text::Messages& messages,
              host::HostServices services, host::CommandTable& commands, QWidget* parent = nullptr);
  ~PrintDialog() override;

  // Re-labels the dialog after a language switch.
  void retranslate();
  // Reads the settings, printers and profiles again and keeps the current printer if listed.
  void refresh();
  // Takes over the settings of an earlier job (print history) except its row range; its printer
  // only when it is listed now. Says so in the result line.
  void applyRecordSettings(const print::PrintSettings& stored);
  // Prints labels of the record's job again: its settings and copies, rows chosen inside the
  // job's rows, counters numbered as they were then (nothing committed). Call before the
  // opening reads finish; the dialog applies it once they have.
  void setReprint(const print::HistoryRecord& record);
  bool isReprint() const { return reprint_.has_value(); }

  const print::PrintSettings& settings() const { return settings_; }
  const QList<print::PrinterInfo>& printers() const { return printers_; }
  bool allRows() const { return allRows_; }
  // True once the opening reads have been applied (tests wait for it).
  bool isLoaded() const { return loaded_; }
  bool isProbing() const { return probing_; }
  bool isJobActive() const;

 signals:
  void historyRequested();
  // The opening reads or a refresh have been applied.
  void loadFinished();
  void probeFinished();
  // A job (print, PDF or command file) reached its end, status following included; the record
  // is what the print history keeps.
  void jobFinished(const kestrel::print::JobResult& result);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  struct Loaded;
  // Printers listed under a group heading of the drop-down carry this flag.
  static constexpr int kGroupedRole = Qt::UserRole + 1;

  // Opening and printers.
  void load(const QString& requestedPrinter);
  void applyLoaded(const Loaded& loaded, const QString& requestedPrinter);
  void selectPrinter(const QString& name);
  void applyPrinterDerived();
  void startProbe();
  std::optional<print::PrinterInfo> currentPrinter() const;
  std::optional<print::PrinterProfile> currentProfile() const;
  std::shared_ptr<host::KeyValueStore> settingsStore() const;
  void writeProfile(const std::function<void(print::PrinterProfile&)>& change);
  void storeSettings();

  // Choices the user makes.
  void chooseMode(const QString& mode);
  void choosePrinterDpi(int dpi);
  void setOffsets(double x, double y);

  // Derived numbers.
  int rowCount() const;
  bool hasData() const;
  int selectedRowCount() const;
  int labelCount() const;
  bool isSheet() const;
  bool isDirect() const;
  bool commandFileAvailable() const;

  // The form (print_dialog_form.cpp; re-read in print_dialog_refresh.cpp).
  void buildForm();
  QLabel* fieldLabel(QWidget* parent);
  // A row whose content starts at the fields' column.
  QWidget* indented(QWidget* parent, QWidget* content);
  void alignFieldLabels();
  QWidget* buildPrinterRows(QWidget* parent);
  QWidget* buildOutputRows(QWidget* parent);
  QWidget* buildSheetSection(QWidget* parent);
  QWidget* buildMediaRows(QWidget* parent);
  QWidget* buildOffsetRows(QWidget* parent);
  QWidget* buildAdvanced(QWidget* parent);
  QWidget* buildRowSelection(QWidget* parent);
  QWidget* buildPreview(QWidget* parent);
  QWidget* buildFooter(QWidget* parent);
  void connectForm();
  void refreshForm();
  void refreshPrinterList();
  void refreshPrinterInfo();
  void refreshModeAndResolution();
  void refreshChecksAndSummary();
  void refreshButtons();
  void applyFormTexts();

  // Preview (print_dialog_preview.cpp).
  void schedulePreview();
  void renderPreview();

  // Jobs and one-shot printer commands (print_dialog_jobs.cpp).
  print::PrintJobRequest jobRequest(print::JobAction action) const;
  void startJob(print::JobAction action);
  std::optional<QString> chooseCommandFilePath(const print::CommandFileOffer& offer);
  std::optional<QString> choosePdfPath(const print::PdfOffer& offer);
  void showProgress(const print::JobProgress& progress);
  void jobReported(const print::JobResult& result);
  void jobEnded(const print::JobResult& result);
  void startPrint();
  void exportPdf();
  void saveCommandFile();
  void printCalibrationPage();
  void senseMedia();
  void showResult(const QString& text, bool ok);
  void showStatus(const QString& text, bool busy, bool error);
  void clearJobLines();
  print::OneShotContext oneShotContext() const;
  void runOneShot(std::function<host::Result<print::OneShotCall>()> build,
                  std::function<QString(const host::Json&)> report);

  document::DocumentStore& store_;
  const text::Messages& messages_;
  host::HostServices services_;
  host::CommandTable& commands_;

  print::PrintSettings settings_;
  QList<print::PrinterInfo> printers_;
  std::map<QString, print::PrinterProfile> profiles_;  // only printers that have one
  std::optional<print::PrinterCapabilities> caps_;
  bool probing_ = false;
  bool allRows_ = true;
  bool loaded_ = false;
  bool oneShotRunning_ = false;
  int loadSerial_ = 0;
  int probeSerial_ = 0;
  int previewSerial_ = 0;
  bool previewQueued_ = false;
  bool advancedOpen_ = false;
  print::PrintJobRunner* jobs_ = nullptr;
  std::optional<print::HistoryRecord> reprint_;
  void applyReprint();

  // Widgets.
  QList<QLabel*> fieldLabels_;  // the form's label column
  QScrollArea* scroll_;
  QLabel* printerLabel_;
  QComboBox* printerBox_;
  QPushButton* refreshButton_;
  QLabel* printerSummary_;
  QLabel* printerStatus_;
  QLabel* probingLabel_;
  QLabel* deviceLine_;
  QLabel* printerChip_;
  QLabel* modeLabel_;
  QComboBox* modeBox_;
  QLabel* lockHint_;
  QWidget* lockHintRow_;
  QLabel* copiesLabel_;
  QSpinBox* copies_;
  QWidget* renderDpiRow_;
  QLabel* renderDpiLabel_;
  QStackedWidget* renderDpiStack_;
  QLabel* driverDpiFixed_;
  QComboBox* renderDpiBox_;
  QWidget* printerDpiRow_;
  QLabel* printerDpiLabel_;
  QComboBox* printerDpiBox_;
  QGroupBox* sheetBox_;
  SheetLayoutEditor* sheetEditor_;
  QWidget* mediaRows_;
  QLabel* darknessLabel_;
  QSpinBox* darkness_;
  QLabel* speedLabel_;
  QSpinBox* speed_;
  QWidget* gapRow_;
  QLabel* gapLabel_;
  QDoubleSpinBox* gap_;
  QLabel* mediaLine_;
  QLabel* offsetXLabel_;
  QDoubleSpinBox* offsetX_;
  QLabel* offsetYLabel_;
  QDoubleSpinBox* offsetY_;
  QPushButton* calibrationButton_;
  QPushButton* mediaSenseButton_;
  QLabel* offsetHint_;
  QToolButton* advancedToggle_;
  QWidget* advancedBody_;
  QWidget* advancedRow_;
  QLabel* monoLabel_;
  QComboBox* monoBox_;
  QLabel* z64Label_;
  QComboBox* z64Box_;
  QPushButton* commandFileButton_;
  QLabel* capabilityLine_;
  QWidget* rowSelection_;
  QCheckBox* allRowsBox_;
  QWidget* rangeRow_;
  QLabel* fromLabel_;
  QSpinBox* rangeFrom_;
  QLabel* toLabel_;
  QSpinBox* rangeTo_;
  QLabel* toSuffix_;
  QWidget* checkList_;
  QVBoxLayout* checkLayout_;
  QLabel* summary_;
  QLabel* previewImage_;
  SheetPreview* sheetPreview_;
  QLabel* previewCaption_;
  QLabel* previewSizes_;
  QProgressBar* progress_;
  QLabel* progressLabel_;
  QPushButton* cancelButton_;  // shown while a job renders or sends
  QLabel* resultLine_;
  QLabel* statusLine_;
  QLabel* largeJobHint_;
  QPushButton* printButton_;
  QPushButton* pdfButton_;
  QComboBox* pdfStyleBox_;  // bitmap (default) or vector pages
  QPushButton* closeButton_;
  QPushButton* historyButton_;
};

}  // namespace kestrel::ui
