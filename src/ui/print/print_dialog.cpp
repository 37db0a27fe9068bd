// The print dialog's state: opening (settings, printers and profiles read in the background),
// the printer choice and what follows from it, probing, and the per-printer profile writes.
#include "ui/print/print_dialog.h"

#include "document/element_factory.h"
#include "document/sheet_layout.h"
#include "host/key_value_store.h"
#include "print/printer_choice.h"
#include "print/printer_derived_settings.h"
#include "print/reprint.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace kestrel::ui {

namespace {

// One settings file holds both the print settings and the per-printer profiles.
const QString kSettingsFile = QStringLiteral("settings.json");

}  // namespace

// What the opening reads bring back.
struct PrintDialog::Loaded {
  // Left empty when there is no store or the key is absent.
  std::optional<host::Json> storedSettings;
  host::Json profiles = host::Json::object();
  QList<print::PrinterInfo> printers;
};

// Builds and translates the form, then loads with no requested printer, so the stored printer or
// choosePrinter's pick is used.
PrintDialog::PrintDialog(document::DocumentStore& store, const text::Messages& messages,
                         host::HostServices services, host::CommandTable& commands, QWidget* parent)
    : QDialog(parent),
      store_(store),
      messages_(messages),
      services_(std::move(services)),
      commands_(commands) {
  setObjectName(QStringLiteral("printDialog"));
  buildForm();
  connectForm();
  retranslate();
  load(QString());
}

PrintDialog::~PrintDialog() = default;

void PrintDialog::refresh() {
  // Reloads with the current printer as the requested one, so a refresh keeps it if it is still
  // listed.
  load(settings_.printer);
}

std::shared_ptr<host::KeyValueStore> PrintDialog::settingsStore() const {
  // Null without a stores service; writers skip the file then and keep only the in-memory state.
  return services_.stores ? services_.stores->open(kSettingsFile) : nullptr;
}

// Each load takes a new serial and the finished handler drops any result whose serial was
// overtaken, so only the latest load is applied; the watcher is deleted either way.
void PrintDialog::load(const QString& requestedPrinter) {
  const int serial = ++loadSerial_;
  auto stores = services_.stores;
  // The worker captures the command table and stores, not the dialog, so it touches no dialog
  // state.
  host::CommandTable* commands = &commands_;
  auto* watcher = new QFutureWatcher<Loaded>(this);
  connect(watcher, &QFutureWatcher<Loaded>::finished, this,
          [this, watcher, serial, requestedPrinter] {
            watcher->deleteLater();
            if (serial != loadSerial_) return;  // a newer refresh overtook this one
            applyLoaded(watcher->result(), requestedPrinter);
          });
  watcher->setFuture(QtConcurrent::run([stores, commands] {
    // The printer list runs on the command pool while the settings file is read here.
    auto printers = commands->call("list_printers", host::Json::object());
    Loaded loaded;
    if (stores) {
      auto settings = stores->open(kSettingsFile);
      loaded.storedSettings = settings->get("printSettings");
      // Profiles are taken only when stored as an object; anything else leaves the empty object.
      if (auto profiles = settings->get("printerProfiles"); profiles && profiles->is_object())
        loaded.profiles = *profiles;
    }
    const host::Result<host::Json> list = printers.result();
    // A failed list reads as no printers: the dialog still exports PDFs.
    if (list.ok()) loaded.printers = print::printerListFromJson(list.value());
    return loaded;
  }));
}

void PrintDialog::applyLoaded(const Loaded& loaded, const QString& requestedPrinter) {
  printers_ = loaded.printers;
  profiles_.clear();
  // The in-memory profile map is rebuilt from scratch on each load, keyed by printer name.
  for (auto it = loaded.profiles.begin(); it != loaded.profiles.end(); ++it) {
    const QString name = QString::fromStdString(it.key());
    profiles_[name] = print::printerProfileFromJson(name, it.value());
  }

  // Stored values overlay the current ones key by key; unknown or broken keys change nothing.
  host::Json merged = print::toJson(settings_);
  QString storedPrinter;
  if (loaded.storedSettings && loaded.storedSettings->is_object()) {
    const print::PrintSettings stored = print::printSettingsFromJson(*loaded.storedSettings);
    const host::Json clean = print::toJson(stored);
    for (auto it = loaded.storedSettings->begin(); it != loaded.storedSettings->end(); ++it)
      if (clean.contains(it.key())) merged[it.key()] = clean[it.key()];
    storedPrinter = stored.printer;
  }
  settings_ = print::printSettingsFromJson(merged);
  // A requested printer wins over the stored one; choosePrinter settles the name against the
  // listed printers.
  settings_.printer = print::choosePrinter(
      printers_, requestedPrinter.isEmpty() ? storedPrinter : requestedPrinter);
  // The range resets to all rows, at least 1..1 when there is no data.
  settings_.rangeFrom = 1;
  settings_.rangeTo = std::max(1, rowCount());
  // The mode is recommended afresh on every load from the document, printer and profile.
  settings_.mode = print::recommendMode(store_.current(), currentPrinter(), currentProfile());
  // Capabilities belong to the previously probed printer, so they are cleared before the derived
  // settings are worked out.
  caps_.reset();
  applyPrinterDerived();
  loaded_ = true;
  // A reprint set before the first load waits until here and is applied in place of the normal
  // refresh.
  if (reprint_) {
    applyReprint();
  } else {
    startProbe();
    refreshPrinterList();
    refreshForm();
    schedulePreview();
  }
  emit loadFinished();
}

void PrintDialog::setReprint(const print::HistoryRecord& record) {
  reprint_ = record;
  // Before the first load the record is only kept; applyLoaded applies it.
  if (loaded_) applyReprint();
}

void PrintDialog::applyReprint() {
  const print::HistoryRecord& record = *reprint_;
  const bool listed = print::findPrinter(printers_, record.settings.printer).has_value();
  const QString printer = settings_.printer;
  settings_ = record.settings;
  // If the record's printer is not listed, the printer chosen by the load stays.
  if (!listed) settings_.printer = printer;
  // Copies are clamped to 1..999: 0 becomes 1, 1500 becomes 999.
  settings_.copies = std::clamp(record.copies, 1, 999);
  const print::ReprintRows rows = print::reprintRows(record);
  // A from of 0 means all rows; the range is then set to 1..1.
  allRows_ = rows.from == 0;
  settings_.rangeFrom = rows.from > 0 ? rows.from : 1;
  settings_.rangeTo = rows.from > 0 ? rows.to : 1;
  caps_.reset();
  startProbe();
  refreshPrinterList();
  refreshForm();
  schedulePreview();
  const QString name = record.templateName;
  QString note = rows.from > 0
                     ? messages_(u"printReprintNote",
                                 {{QStringLiteral("name"), name},
                                  {QStringLiteral("from"), QString::number(rows.from)},
                                  {QStringLiteral("to"), QString::number(rows.to)},
                                  {QStringLiteral("copies"), QString::number(settings_.copies)}})
                     : messages_(u"printReprintDefaults",
                                 {{QStringLiteral("name"), name},
                                  {QStringLiteral("copies"), QString::number(settings_.copies)}});
  // The missing-printer line is added only when the record named a printer that is not listed.
  if (!listed && !record.settings.printer.isEmpty())
    note += QStringLiteral("\n") + messages_(u"printRecordPrinterMissing",
                                             {{QStringLiteral("name"), record.settings.printer}});
  showResult(note, true);
}

// Takes a stored record's settings but keeps the current row range, and its printer only if
// listed.
void PrintDialog::applyRecordSettings(const print::PrintSettings& stored) {
  const print::PrintSettings before = settings_;
  const bool listed = print::findPrinter(printers_, stored.printer).has_value();
  settings_ = stored;
  settings_.rangeFrom = before.rangeFrom;
  settings_.rangeTo = before.rangeTo;
  settings_.printer = listed ? stored.printer : before.printer;
  // The printer is probed again only when it actually changed.
  if (settings_.printer != before.printer) {
    caps_.reset();
    startProbe();
  }
  refreshPrinterList();
  refreshForm();
  schedulePreview();
  showResult(
      listed ? messages_(u"printRecordApplied")
             : messages_(u"printRecordPrinterMissing", {{QStringLiteral("name"), stored.printer}}),
      true);
}

void PrintDialog::selectPrinter(const QString& name) {
  // Choosing the printer already selected does nothing; otherwise mode, capabilities and derived
  // settings are redone before the probe.
  if (name == settings_.printer) return;
  settings_.printer = name;
  settings_.mode = print::recommendMode(store_.current(), currentPrinter(), currentProfile());
  caps_.reset();
  applyPrinterDerived();
  startProbe();
  refreshForm();
  schedulePreview();
}

void PrintDialog::applyPrinterDerived() {
  print::applyPrinterAndMedia(settings_, store_.current(), currentProfile(), caps_,
                              currentPrinter());
}

void PrintDialog::startProbe() {
  // Works like load: an empty printer means no probe, and an answer is dropped if a newer probe
  // started or the printer changed meanwhile.
  const int serial = ++probeSerial_;
  const QString printer = settings_.printer;
  if (printer.isEmpty()) {
    probing_ = false;
    return;
  }
  probing_ = true;
  auto* watcher = new QFutureWatcher<host::Result<host::Json>>(this);
  connect(watcher, &QFutureWatcher<host::Result<host::Json>>::finished, this,
          [this, watcher, serial, printer] {
            watcher->deleteLater();
            if (serial != probeSerial_ || printer != settings_.printer) return;
            probing_ = false;
            const host::Result<host::Json> answer = watcher->result();
            // A failed probe leaves the capabilities unknown.
            if (answer.ok()) caps_ = print::capabilitiesFromJson(answer.value());
            // The dpi is worked out again even after a failed probe, from the profile, the
            // capabilities as they stand and the current value passed in.
            settings_.printerDpi = print::printerDpiFor(currentProfile(), caps_, currentPrinter(),
                                                        settings_.printerDpi);
            refreshForm();
            emit probeFinished();
          });
  watcher->setFuture(
      commands_.call("probe_printer", host::Json{{"printer", printer.toStdString()}}));
}

std::optional<print::PrinterInfo> PrintDialog::currentPrinter() const {
  return print::findPrinter(printers_, settings_.printer);
}

std::optional<print::PrinterProfile> PrintDialog::currentProfile() const {
  const auto it = profiles_.find(settings_.printer);
  // No stored profile for the printer gives nullopt.
  if (it == profiles_.end()) return std::nullopt;
  return it->second;
}

// The change is applied to a copy of the stored profile or one built from empty JSON, stamped with
// the name and a UTC time, and kept in memory even when there is no store.
void PrintDialog::writeProfile(const std::function<void(print::PrinterProfile&)>& change) {
  const QString name = settings_.printer;
  if (name.isEmpty()) return;
  print::PrinterProfile profile =
      profiles_.count(name) ? profiles_[name] : print::printerProfileFromJson(name, host::Json());
  change(profile);
  profile.name = name;
  profile.updatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
  profiles_[name] = profile;
  auto store = settingsStore();
  if (!store) return;
  // The whole map goes back, other printers' profiles as they are stored.
  host::Json map = store->get("printerProfiles").value_or(host::Json::object());
  // A stored value that is not an object is replaced by an empty map before this printer's entry
  // is set.
  if (!map.is_object()) map = host::Json::object();
  map[name.toStdString()] = print::toJson(profile);
  store->set("printerProfiles", std::move(map));
}

void PrintDialog::storeSettings() {
  if (auto store = settingsStore()) store->set("printSettings", print::toJson(settings_));
}

void PrintDialog::chooseMode(const QString& mode) {
  settings_.mode = mode;
  const QString automatic = print::recommendMode(store_.current(), currentPrinter(), std::nullopt);
  // A mode equal to the automatic recommendation, worked out without the profile, is stored as
  // empty, so the profile keeps only a deviation from it.
  writeProfile([&](print::PrinterProfile& p) { p.mode = mode == automatic ? QString() : mode; });
  refreshForm();
}

void PrintDialog::choosePrinterDpi(int dpi) {
  settings_.printerDpi = dpi;
  writeProfile([&](print::PrinterProfile& p) {
    // The profile keeps what printerDpiOverride makes of the choice, given the capabilities and
    // printer.
    p.dpi = print::printerDpiOverride(dpi, caps_, currentPrinter());
  });
  refreshForm();
}

void PrintDialog::setOffsets(double x, double y) {
  settings_.offsetXMm = x;
  settings_.offsetYMm = y;
  // Offsets go straight to the settings and the profile; the form is not refreshed here.
  writeProfile([&](print::PrinterProfile& p) {
    p.offsetXMm = x;
    p.offsetYMm = y;
  });
}

int PrintDialog::rowCount() const {
  const auto& data = store_.dataset();
  // No dataset counts as zero rows.
  return data ? int(data->rows.size()) : 0;
}

bool PrintDialog::hasData() const {
  return rowCount() > 0;
}

// The job's own selection rule (print::LabelList) without building the list.
int PrintDialog::selectedRowCount() const {
  const int rows = rowCount();
  if (rows == 0) return 1;  // one label from the variable defaults
  if (allRows_) return rows;
  // With 10 rows, range 0..25 gives from 1, to 10, so 10 rows; range 7..3 gives from 7, to 7, so 1
  // row.
  const int from = std::clamp(settings_.rangeFrom, 1, rows);
  const int to = std::min(rows, std::max(from, settings_.rangeTo));
  return to - from + 1;
}

int PrintDialog::labelCount() const {
  // Selected rows times copies: 5 rows at 2 copies make 10 labels.
  return selectedRowCount() * settings_.copies;
}

bool PrintDialog::isSheet() const {
  // The sheet is normalised first, so the mode is read as the layout code sees it.
  return document::normaliseSheet(store_.current().sheet).mode == u"sheet";
}

bool PrintDialog::isDirect() const {
  // Direct printing means exactly the two command modes, zpl and tspl.
  return settings_.mode == u"zpl" || settings_.mode == u"tspl";
}

bool PrintDialog::commandFileAvailable() const {
  const std::optional<print::PrinterInfo> printer = currentPrinter();
  // A command file needs a listed printer that is not virtual and is not classified as a driver
  // printer.
  return printer && !printer->isVirtual && print::classifyPrinter(*printer) != u"driver";
}

}  // namespace kestrel::ui
