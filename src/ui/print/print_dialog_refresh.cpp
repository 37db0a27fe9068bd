// The print dialog's form re-read from the dialog state: the printer list, the printer lines,
// mode and resolution choices, visibility of the mode-dependent rows, values, checks, summary.
#include "ui/print/print_dialog.h"

#include "document/element_factory.h"
#include "document/sheet_layout.h"
#include "print/preflight_checks.h"
#include "print/printer_choice.h"
#include "print/printer_info.h"
#include "print/reprint.h"
#include "ui/print/print_texts.h"
#include "ui/sheet/sheet_layout_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace kestrel::ui {
namespace {

// Selects the item whose data equals the value without emitting change signals. A value not in the
// list gives findData -1, which leaves the box with no selection.
void setComboData(QComboBox* box, const QVariant& data) {
  const QSignalBlocker blocker(box);
  box->setCurrentIndex(box->findData(data));
}

}  // namespace

// Rebuilds the box with signals blocked, so the rebuild is not taken as a user choice. Item data
// holds the printer name; an empty name marks entries that are not printers.
void PrintDialog::refreshPrinterList() {
  const QSignalBlocker blocker(printerBox_);
  printerBox_->clear();
  const text::Messages& m = messages_;
  // With no printers, the box holds one placeholder whose data is empty.
  if (printers_.isEmpty()) {
    printerBox_->addItem(m(u"printNoPrinters"), QString());
    return;
  }
  const auto groups = print::groupPrinters(printers_);
  auto* model = qobject_cast<QStandardItemModel*>(printerBox_->model());
  for (const print::PrinterGroupEntries& group : groups) {
    // Headings and kGroupedRole are used only when there is more than one group; a single group
    // lists its printers plainly.
    if (groups.size() > 1) {
      // Group titles are headings, not choices.
      printerBox_->addItem(print_texts::groupTitle(m, group.group), QString());
      // If the box's model is not a QStandardItemModel, the headings are still added but stay
      // selectable and unstyled.
      if (model) {
        QStandardItem* heading = model->item(printerBox_->count() - 1);
        heading->setFlags(heading->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        heading->setForeground(QColor(0x6b, 0x72, 0x80));
      }
    }
    for (int index : group.indices) {
      const print::PrinterInfo& p = printers_[index];
      printerBox_->addItem(print_texts::printerEntry(m, p), p.name);
      if (groups.size() > 1) printerBox_->setItemData(printerBox_->count() - 1, true, kGroupedRole);
    }
  }
  // A saved printer missing from the list leaves no selection, since findData gives -1.
  printerBox_->setCurrentIndex(printerBox_->findData(settings_.printer));
}

// Before a template is loaded, only the buttons are refreshed. Otherwise every control is written
// back from settings_ with signals blocked, so the writes do not echo back as edits. It ends with
// the checks, the summary and the buttons.
void PrintDialog::refreshForm() {
  if (!loaded_) {
    refreshButtons();
    return;
  }
  refreshPrinterInfo();
  refreshModeAndResolution();

  const int rows = rowCount();
  // The row controls appear only when the data has rows.
  rowSelection_->setVisible(rows > 0);
  {
    const QSignalBlocker a(allRowsBox_), b(rangeFrom_), c(rangeTo_);
    allRowsBox_->setChecked(allRows_);
    allRowsBox_->setText(
        messages_(u"printAllRows", {{QStringLiteral("n"), QString::number(rows)}}));
    // A reprint chooses among the rows its job printed; its copies make the numbers.
    int low = 1, high = std::max(1, rows);
    if (reprint_) {
      // high is clamped first, so low can never pass it. Example: 50 rows and a job of rows 10..80
      // give high = clamp(80, 1, 50) = 50 and low = clamp(10, 1, 50) = 10. A job whose from is 0
      // or less keeps 1..rows, and 0 rows still give 1..1.
      if (const print::ReprintRows job = print::reprintRows(*reprint_); job.from > 0) {
        high = std::clamp(job.to, 1, high);
        low = std::clamp(job.from, 1, high);
      }
    }
    // Ranges are set before values, so setValue clamps the saved range into the allowed one, and a
    // spin box may then show a value that differs from settings_.
    rangeFrom_->setRange(low, high);
    rangeTo_->setRange(low, high);
    rangeFrom_->setValue(settings_.rangeFrom);
    rangeTo_->setValue(settings_.rangeTo);
  }
  // During a reprint, all-rows and copies stay fixed to the earlier job.
  allRowsBox_->setEnabled(!reprint_);
  copies_->setEnabled(!reprint_);
  rangeRow_->setVisible(!allRows_);

  {
    const QSignalBlocker a(copies_), b(darkness_), c(speed_), d(gap_), e(offsetX_), f(offsetY_);
    copies_->setValue(settings_.copies);
    darkness_->setValue(settings_.darkness);
    speed_->setValue(settings_.speed);
    gap_->setValue(settings_.gapMm);
    offsetX_->setValue(settings_.offsetXMm);
    offsetY_->setValue(settings_.offsetYMm);
  }
  const std::optional<print::PrinterInfo> printer = currentPrinter();
  // Only a real printer that is not a label printer counts as a page printer; a virtual printer
  // never does.
  sheetEditor_->setPagePrinter(printer && !printer->isVirtual && !print::isLabelPrinter(*printer));
  sheetEditor_->setStartCell(settings_.startSlot);

  const std::optional<print::PrinterProfile> profile = currentProfile();
  setComboData(monoBox_, profile ? profile->mono : QString());
  setComboData(z64Box_, profile ? profile->zplCompress : QString());
  commandFileButton_->setVisible(commandFileAvailable());
  capabilityLine_->setText(print_texts::capabilityLine(messages_, caps_, probing_));
  refreshChecksAndSummary();
}

// Offline wins over any status text. One exact status string gets the success colour, and every
// other text gets the neutral one.
void PrintDialog::refreshPrinterInfo() {
  const text::Messages& m = messages_;
  const std::optional<print::PrinterInfo> printer = currentPrinter();
  printerSummary_->setText(printer ? print_texts::printerSummary(m, *printer)
                                   : QStringLiteral("—"));
  QString status = printer ? printer->statusText : QString();
  printerStatus_->setText(status);
  printerStatus_->setVisible(!status.isEmpty());
  const char* colour = printer && printer->offline ? "#b91c1c"
                       : status == u"就绪"         ? "#15803d"
                                                   : "#374151";
  printerStatus_->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1StringView(colour)));
  probingLabel_->setText(m(u"printProbing"));
  probingLabel_->setVisible(probing_);
  const QString device = caps_ ? print_texts::deviceLine(m, *caps_) : QString();
  deviceLine_->setText(device);
  deviceLine_->setVisible(!device.isEmpty());
  const QString chip = printer ? print_texts::printerChip(m, *printer) : QString();
  printerChip_->setText(chip);
  printerChip_->setVisible(!chip.isEmpty());
}

void PrintDialog::refreshModeAndResolution() {
  const text::Messages& m = messages_;
  const std::optional<print::PrinterInfo> printer = currentPrinter();
  const std::optional<print::PrinterCapabilities>& caps = caps_;
  // The recommendation is computed from the template and printer alone, with no third input, so it
  // does not follow the saved mode.
  const QString automatic = print::recommendMode(store_.current(), printer, std::nullopt);
  for (int i = 0; i < modeBox_->count(); ++i) {
    const QString mode = modeBox_->itemData(i).toString();
    modeBox_->setItemText(i, print_texts::modeName(m, mode) +
                                 (mode == automatic ? m(u"printRecommendedSuffix") : QString()));
  }
  setComboData(modeBox_, settings_.mode);
  const std::optional<print::PrinterProfile> profile = currentProfile();
  // A profile with a non-empty mode locks the mode, and the hint row names it.
  const bool locked = profile && !profile->mode.isEmpty();
  lockHint_->setText(locked ? m(u"printModeLocked",
                                {{QStringLiteral("mode"), print_texts::modeName(m, profile->mode)}})
                            : QString());
  lockHintRow_->setVisible(locked);

  const bool direct = isDirect();
  renderDpiRow_->setVisible(!direct);
  printerDpiRow_->setVisible(direct);
  // When the probed capabilities or the printer info report a positive horizontal dpi, the
  // driver's resolution is shown as fixed text instead of a choice.
  const bool deviceKnown = (caps && caps->dpiX > 0) || (printer && printer->dpiX > 0);
  if (deviceKnown) {
    const double dpi = print::driverDpiFor(caps, printer, settings_.dpi);
    driverDpiFixed_->setText(
        print_texts::driverDpiFixed(m, dpi, print::monoFor(profile, caps, printer)));
    renderDpiStack_->setCurrentWidget(driverDpiFixed_);
  } else {
    for (int i = 0; i < renderDpiBox_->count(); ++i) {
      const int dpi = renderDpiBox_->itemData(i).toInt();
      // 300 is labelled as recommended; every other value reads as "N dpi".
      renderDpiBox_->setItemText(i, dpi == 300 ? m(u"printRenderDpiRecommended",
                                                   {{QStringLiteral("n"), QStringLiteral("300")}})
                                               : QString::number(dpi) + QStringLiteral(" dpi"));
    }
    setComboData(renderDpiBox_, settings_.dpi);
    renderDpiStack_->setCurrentWidget(renderDpiBox_);
  }
  // Pins the stack to the visible page's height, so the larger hidden page does not reserve space.
  renderDpiStack_->setFixedHeight(renderDpiStack_->currentWidget()->sizeHint().height());
  {
    const QSignalBlocker blocker(printerDpiBox_);
    // Rebuilt on each refresh with signals blocked. If the saved dpi is not offered, the box is
    // left with no selection.
    printerDpiBox_->clear();
    for (const print::DpiChoice& choice :
         print::printerDpiChoices(settings_.printerDpi, caps, printer))
      printerDpiBox_->addItem(print_texts::dpiChoice(m, choice), choice.dpi);
    printerDpiBox_->setCurrentIndex(printerDpiBox_->findData(settings_.printerDpi));
  }

  const document::MediaSettings media = document::completeMedia(store_.current());
  mediaRows_->setVisible(direct);
  // The gap row is shown only in tspl mode and only for media that is not continuous.
  gapRow_->setVisible(settings_.mode == u"tspl" && media.type != u"continuous");
  mediaLine_->setText(print_texts::mediaLine(m, media, settings_.gapMm));
  mediaSenseButton_->setVisible(direct);
}

void PrintDialog::refreshChecksAndSummary() {
  const text::Messages& m = messages_;
  // takeAt(0) until null empties the layout, deleting each old label and its layout item before
  // the new checks are added.
  while (QLayoutItem* item = checkLayout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QList<print::CheckItem> checks =
      print::preflightChecks({store_.current(), settings_, currentPrinter(), caps_, labelCount(),
                              print_texts::engineLanguage(m.language())});
  for (const print::CheckItem& check : checks) {
    auto* label = new QLabel(checkList_);
    label->setWordWrap(true);
    // Printer and element names come from outside; they are shown, never interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setProperty("level", print::checkLevelName(check.level));
    const char* colour = check.level == print::CheckLevel::Error  ? "#b91c1c"
                         : check.level == print::CheckLevel::Warn ? "#b45309"
                                                                  : "#4b5563";
    const char* mark = check.level == print::CheckLevel::Error  ? "✖"
                       : check.level == print::CheckLevel::Warn ? "▲"
                                                                : "ℹ";
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1StringView(colour)));
    label->setText(QString::fromUtf8(mark) + u' ' + check.text);
    checkLayout_->addWidget(label);
  }
  // The list is hidden when no check applies.
  checkList_->setVisible(!checks.isEmpty());

  const int labels = labelCount();
  print_texts::SummaryInput in;
  in.labels = labels;
  in.hasData = hasData();
  in.sheet = isSheet();
  if (in.sheet) {
    const document::SheetGeometry g =
        document::computeLayout(store_.current().label, store_.current().sheet);
    in.perPage = g.perPage;
    // startSlot is clamped to 1..perPage as in the preview, so the summary and the preview count
    // the same pages.
    in.startSlot = std::clamp(settings_.startSlot, 1, g.perPage);
    in.pages = document::pageCount(labels, g.perPage, in.startSlot);
  }
  summary_->setText(print_texts::summary(m, in));
  // The hint appears only above 2000 labels; exactly 2000 shows none.
  largeJobHint_->setText(labels > 2000
                             ? m(u"printLargeJob", {{QStringLiteral("n"), QString::number(labels)}})
                             : QString());
  largeJobHint_->setVisible(labels > 2000);
  // Runs last so the buttons follow the checks and the summary just shown.
  refreshButtons();
}

}  // namespace kestrel::ui
