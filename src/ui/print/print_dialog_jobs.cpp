// The print dialog's actions: starting jobs through the job runner and showing their progress,
// result and status; the calibration page and media sensing; button states; closing.
#include "ui/print/print_dialog.h"

#include "print/one_shot_calls.h"
#include "print/preflight_checks.h"
#include "print/print_job_runner.h"
#include "print/reprint.h"
#include "ui/print/print_texts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

namespace kestrel::ui {
namespace {

// Marked by colour only: Enter commits the field being typed in, it never starts a job.
void setPrimary(QPushButton* button, bool primary) {
  // An empty style sheet drops the highlight and falls back to the inherited look, so the two
  // buttons can swap the primary colour on every refresh.
  button->setStyleSheet(
      primary ? QStringLiteral("QPushButton { background: #1f6feb; color: white; border: "
                               "none; border-radius: 4px; padding: 6px 16px; }"
                               "QPushButton:disabled { background: #9db8e8; }")
              : QString());
}

}  // namespace

// False when no runner exists, so callers need not test jobs_ themselves.
bool PrintDialog::isJobActive() const {
  return jobs_ && jobs_->isRunning();
}

// Reruns the preflight checks itself, with the same inputs as refreshChecksAndSummary, instead of
// reading the shown list, so the Print button follows the same rules as the checks list.
void PrintDialog::refreshButtons() {
  const text::Messages& m = messages_;
  const bool busy = isJobActive();
  const QList<print::CheckItem> checks =
      print::preflightChecks({store_.current(), settings_, currentPrinter(), caps_, labelCount(),
                              print_texts::engineLanguage(m.language())});
  const bool printer = currentPrinter().has_value();
  // Printing needs a loaded template, a chosen printer and no Error-level check; warnings alone do
  // not block it, and a running job disables the button without changing canPrint.
  const bool canPrint = loaded_ && printer && !print::hasErrorCheck(checks);
  printButton_->setEnabled(canPrint && !busy);
  // The tooltip names the first unmet condition, with no printer before failed checks; it is empty
  // once printing is possible, even while a job keeps the button disabled.
  printButton_->setToolTip(canPrint   ? QString()
                           : !printer ? m(u"printTipNoPrinter")
                                      : m(u"printTipFixChecks"));
  pdfButton_->setEnabled(loaded_ && !busy);
  pdfStyleBox_->setEnabled(loaded_ && !busy);
  // Exactly one of Print and PDF gets the primary look: PDF takes it whenever printing is
  // impossible, even when PDF itself is disabled.
  setPrimary(printButton_, canPrint);
  setPrimary(pdfButton_, !canPrint);

  const bool commandFile = commandFileAvailable();
  // Command files are refused for sheet layouts, and the tooltip explains only that case.
  commandFileButton_->setEnabled(commandFile && !isSheet() && !busy);
  commandFileButton_->setToolTip(isSheet() ? m(u"printCommandFileSheet") : QString());
  // Calibration and media sensing also wait for a running one-shot call, because runOneShot starts
  // at most one at a time.
  calibrationButton_->setEnabled(printer && !busy && !oneShotRunning_);
  mediaSenseButton_->setEnabled(printer && !busy && !oneShotRunning_);
}

void PrintDialog::clearJobLines() {
  resultLine_->clear();
  resultLine_->hide();
  statusLine_->clear();
  statusLine_->hide();
}

// An empty text hides the line whatever ok says; the "ok" property is set beside the inline
// colour.
void PrintDialog::showResult(const QString& text, bool ok) {
  resultLine_->setText(text);
  resultLine_->setProperty("ok", ok);
  resultLine_->setStyleSheet(ok ? QStringLiteral("color: #15803d;")
                                : QStringLiteral("color: #b91c1c;"));
  resultLine_->setVisible(!text.isEmpty());
}

// Error wins over busy when both are set; with neither, the line takes the same colour as a
// successful result.
void PrintDialog::showStatus(const QString& text, bool busy, bool error) {
  statusLine_->setText(text);
  statusLine_->setProperty("busy", busy);
  statusLine_->setProperty("error", error);
  statusLine_->setStyleSheet(error  ? QStringLiteral("color: #b91c1c;")
                             : busy ? QStringLiteral("color: #1d4ed8;")
                                    : QStringLiteral("color: #15803d;"));
  statusLine_->setVisible(!text.isEmpty());
}

// Snapshots the dialog state into a request that the runner can use apart from the widgets.
print::PrintJobRequest PrintDialog::jobRequest(print::JobAction action) const {
  print::PrintJobRequest request;
  request.tpl = store_.current();
  request.dataset = store_.dataset();
  request.settings = settings_;
  request.allRows = allRows_;
  request.action = action;
  request.printer = currentPrinter();
  request.capabilities = caps_;
  request.profile = currentProfile();
  request.counterStates = store_.counterStates();
  // Any language other than En is recorded as Zh.
  request.recordLanguage = messages_.language() == text::Language::En ? print::RecordLanguage::En
                                                                      : print::RecordLanguage::Zh;
  request.templatePath = store_.filePath().value_or(QString());
  request.pdfVector = pdfStyleBox_->currentData().toBool();
  // For a reprint, the earlier job's numbering is added and its template path replaces the one
  // taken from store_ above.
  if (reprint_) {
    request.earlier = print::earlierNumbering(*reprint_);
    request.templatePath = reprint_->templatePath;
  }
  return request;
}

// Ignored while a job or a one-shot call runs. Progress shows Prepare at 0 of selectedRowCount()
// before the runner starts. If the runner declines, the bar and label are hidden again and Cancel
// stays hidden.
void PrintDialog::startJob(print::JobAction action) {
  if (isJobActive() || oneShotRunning_) return;
  clearJobLines();
  showProgress({print::JobPhase::Prepare, 0, selectedRowCount()});
  // The runner gets the counter committer and the two path choosers, so it can ask for a save path
  // when it needs one.
  const bool started = jobs_->start(
      jobRequest(action), print::counterCommitterFor(store_),
      [this](const print::CommandFileOffer& offer) { return chooseCommandFilePath(offer); },
      [this](const print::PdfOffer& offer) { return choosePdfPath(offer); });
  if (!started) {
    progress_->hide();
    progressLabel_->hide();
  }
  cancelButton_->setVisible(started);
  cancelButton_->setEnabled(started);
  refreshButtons();
}

void PrintDialog::startPrint() {
  // Gives every caller the same gate as the button, including the preflight checks computed in
  // refreshButtons.
  if (!printButton_->isEnabled()) return;
  // A reprint runs with an old job's settings: they do not become the dialog's defaults.
  if (!reprint_) storeSettings();
  startJob(print::JobAction::Print);
}

void PrintDialog::exportPdf() {
  startJob(print::JobAction::Pdf);
}

void PrintDialog::saveCommandFile() {
  // Uses the same availability test as the button's enabled state.
  if (!commandFileAvailable()) return;
  startJob(print::JobAction::CommandFile);
}

std::optional<QString> PrintDialog::chooseCommandFilePath(const print::CommandFileOffer& offer) {
  // Only the choice is made here; the job writes the file on its own thread.
  if (!services_.dialogs) return std::nullopt;
  // Without a dialog service the answer is nullopt, the same value as when no path is chosen.
  return services_.dialogs->saveFile(offer.defaultName, offer.filter);
}

std::optional<QString> PrintDialog::choosePdfPath(const print::PdfOffer& offer) {
  // Asked before rendering: the export then grows beside the chosen file and replaces it when
  // complete, so the window never holds the document.
  if (!services_.dialogs) return std::nullopt;
  return services_.dialogs->saveFile(offer.defaultName, offer.filter);
}

void PrintDialog::showProgress(const print::JobProgress& progress) {
  static constexpr const char16_t* kPhaseKeys[] = {u"printPhasePrepare", u"printPhaseRender",
                                                   u"printPhaseSend"};
  // The key table is indexed by the phase's numeric value, so JobPhase must stay in the order
  // Prepare, Render, Send.
  progressLabel_->setText(messages_(kPhaseKeys[static_cast<int>(progress.phase)]));
  // max(1, total) keeps the range non-empty. For example, done 3 of total 0 gives range 0..1,
  // value clamp(3, 0, 1) = 1 and the text "3 / 0".
  progress_->setRange(0, std::max(1, progress.total));
  progress_->setValue(std::clamp(progress.done, 0, std::max(1, progress.total)));
  progress_->setFormat(QStringLiteral("%1 / %2").arg(progress.done).arg(progress.total));
  progressLabel_->show();
  progress_->show();
}

// Unlike jobEnded, it neither refreshes the buttons nor emits jobFinished. A cancelled outcome
// leaves the lines as they were.
void PrintDialog::jobReported(const print::JobResult& result) {
  progress_->hide();
  progressLabel_->hide();
  // Once a job is in the spooler's queue it can no longer be recalled.
  cancelButton_->hide();
  if (result.outcome != print::JobOutcome::Cancelled) showResult(result.message, result.ok());
}

// Unlike jobReported, an empty message keeps whatever report is already shown.
void PrintDialog::jobEnded(const print::JobResult& result) {
  progress_->hide();
  progressLabel_->hide();
  cancelButton_->hide();
  // The final verdict replaces the report (a spooler error after sending, for one); a
  // cancelled save dialog leaves the lines empty.
  if (result.outcome != print::JobOutcome::Cancelled && !result.message.isEmpty())
    showResult(result.message, result.ok());
  // The buttons are refreshed before jobFinished is emitted.
  refreshButtons();
  emit jobFinished(result);
}

// Built on the window thread. The one-shot lambdas capture it by value, so the worker reads a copy
// rather than dialog members.
print::OneShotContext PrintDialog::oneShotContext() const {
  print::OneShotContext context{store_.current(), settings_, {}, {}, caps_};
  context.printer = currentPrinter();
  context.profile = currentProfile();
  return context;
}

void PrintDialog::printCalibrationPage() {
  // The mode and printer name are read now, not when the answer arrives, so the report names the
  // printer the page went to even if the choice changes meanwhile.
  const bool direct = isDirect();
  const QString name = settings_.printer;
  runOneShot([context = oneShotContext()] { return print::calibrationPageCall(context); },
             [this, direct, name](const host::Json& answer) {
               const text::Messages& m = messages_;
               const text::Values printer{{QStringLiteral("printer"), name}};
               // A direct printer gets only this message. Otherwise the answer is checked for
               // rejected paper before the measuring hint is appended.
               if (direct) return m(u"printCalibrationDirect", printer);
               QString report = m(u"printCalibrationSent", printer);
               if (print::driverRejectedPaper(answer)) report += m(u"printCalibrationPaperWarning");
               return report + m(u"printCalibrationMeasure");
             });
}

void PrintDialog::senseMedia() {
  runOneShot([context = oneShotContext()] { return print::mediaSenseCall(context); },
             [this](const host::Json&) { return messages_(u"printMediaSenseSent"); });
}

// build runs on a worker thread and produces the command. report runs back on the window thread
// and turns a successful answer into the result line. A failure from either build or the call
// shows its error text instead.
void PrintDialog::runOneShot(std::function<host::Result<print::OneShotCall>()> build,
                             std::function<QString(const host::Json&)> report) {
  if (oneShotRunning_ || isJobActive()) return;
  // Set before refreshButtons so that the calibration and media buttons turn off at once.
  oneShotRunning_ = true;
  clearJobLines();
  refreshButtons();
  host::CommandTable* commands = &commands_;
  auto* watcher = new QFutureWatcher<host::Result<host::Json>>(this);
  connect(watcher, &QFutureWatcher<host::Result<host::Json>>::finished, this,
          [this, watcher, report = std::move(report)] {
            // deleteLater, because the watcher is still inside its finished signal.
            watcher->deleteLater();
            oneShotRunning_ = false;
            const host::Result<host::Json> answer = watcher->result();
            if (answer.ok()) {
              showResult(report(answer.value()), true);
            } else {
              showResult(answer.error(), false);
            }
            refreshButtons();
          });
  // Rendering the page and the spooler call both stay off the window thread.
  watcher->setFuture(
      QtConcurrent::run([build = std::move(build), commands]() -> host::Result<host::Json> {
        host::Result<print::OneShotCall> call = build();
        if (!call) return host::Failure{call.error()};
        return commands->callSync(call.value().command, call.value().args);
      }));
}

// Raising previewSerial_ makes any pending preview result stale, so that preview's finished
// handler drops it.
void PrintDialog::closeEvent(QCloseEvent* event) {
  // A job being followed counts as printed (its counters are committed); one still sending
  // finishes in the background.
  if (jobs_) jobs_->stopFollowing();
  ++previewSerial_;
  QDialog::closeEvent(event);
}

// Same steps as closeEvent, because the dialog can close through either path.
void PrintDialog::reject() {
  if (jobs_) jobs_->stopFollowing();
  ++previewSerial_;
  QDialog::reject();
}

}  // namespace kestrel::ui
