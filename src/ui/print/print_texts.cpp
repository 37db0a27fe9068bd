// Composed texts of the print dialog.
#include "ui/print/print_texts.h"

#include <cmath>

namespace kestrel::ui::print_texts {
namespace {

// Rounds to the nearest whole number, with halves away from zero, so a resolution of 203.4 prints
// as "203" and 299.5 as "300".
QString num(double value) {
  return QString::number(std::lround(value));
}

}  // namespace

// Only English maps to the engine's English; every other window language gets the engine's Chinese
// wording.
print::TextLanguage engineLanguage(text::Language language) {
  return language == text::Language::En ? print::TextLanguage::En : print::TextLanguage::Zh;
}

// The engine words the mode name itself, in the language derived from the messages, so mode names
// need no message keys of their own.
QString modeName(const text::Messages& m, const QString& mode) {
  return print::modeDisplayName(engineLanguage(m.language()), mode);
}

QString groupTitle(const text::Messages& m, print::PrinterGroup group) {
  switch (group) {
    case print::PrinterGroup::Label:
      return m(u"printGroupLabel");
    case print::PrinterGroup::Other:
      return m(u"printGroupOther");
    case print::PrinterGroup::Virtual:
      return m(u"printGroupVirtual");
  }
  // A group value outside the three listed cases gets an empty title.
  return {};
}

QString printerEntry(const text::Messages& m, const print::PrinterInfo& printer) {
  // The marks are appended in a fixed order, name then default then offline; any spacing between
  // them comes from the message texts.
  QString entry = printer.name;
  if (printer.isDefault) entry += m(u"printSystemDefault");
  if (printer.offline) entry += m(u"printOfflineSuffix");
  return entry;
}

QString printerSummary(const text::Messages& m, const print::PrinterInfo& printer) {
  // The engine supplies the ready-made parts. Only the default paper is worded here, and only when
  // the engine reports it as known. For example, parts {driver, port} plus a known paper give
  // "driver · port · <paper text>".
  const print::PrinterSummaryParts parts = print::printerSummaryParts(printer);
  QStringList all = parts.parts;
  if (parts.paperKnown)
    all << m(u"printDefaultPaper",
             {{QStringLiteral("w"), parts.paperW}, {QStringLiteral("h"), parts.paperH}});
  // An empty list shows an em dash, so the line never renders blank.
  return all.isEmpty() ? QStringLiteral("—") : all.join(QStringLiteral(" · "));
}

QString deviceLine(const text::Messages& m, const print::PrinterCapabilities& caps) {
  // The negated test also rejects NaN, because NaN > 0 is false. A zero, negative or NaN
  // horizontal resolution gives no line at all.
  if (!(caps.dpiX > 0)) return {};
  QString line =
      m(u"printDevice",
        {{QStringLiteral("dpi"), num(caps.dpiX)},
         {QStringLiteral("color"), caps.color ? m(u"printColor") : m(u"printMonochrome")}});
  // The paper limit is added only when both maximum sides are positive. A probe that knows only
  // one side shows no limit.
  if (caps.maxWMm > 0 && caps.maxHMm > 0)
    line += QStringLiteral(" · ") +
            m(u"printMaxPaper", {{QStringLiteral("w"), print::formatMm(caps.maxWMm)},
                                 {QStringLiteral("h"), print::formatMm(caps.maxHMm)}});
  return line;
}

QString printerChip(const text::Messages& m, const print::PrinterInfo& printer) {
  // Virtual printers are tested first, so they get the virtual chip whatever classifyPrinter would
  // return for them.
  if (printer.isVirtual) return m(u"printVirtualChip");
  const QString kind = print::classifyPrinter(printer);
  // Printers of the "driver" class get no chip. Any other class is upper-cased into the model
  // chip, so "zpl" shows as "ZPL".
  if (kind == u"driver") return {};
  return m(u"printModelChip", {{QStringLiteral("mode"), kind.toUpper()}});
}

QString capabilityLine(const text::Messages& m,
                       const std::optional<print::PrinterCapabilities>& caps, bool probing) {
  // With no capabilities, the probing flag decides between the in-progress text and the failed
  // text.
  if (!caps) return probing ? m(u"printCapProbing") : m(u"printCapFailed");
  QString res;
  // A resolution list appears only with two or more entries, because a single one is already given
  // by the dpi placeholder. For example, {203, 300} gives "203/300".
  if (caps->resolutions.size() > 1) {
    QStringList list;
    for (int dpi : caps->resolutions) list << QString::number(dpi);
    res = m(u"printCapResolutions", {{QStringLiteral("list"), list.join(u'/')}});
  }
  QString range;
  // Only the minimum width decides whether the range is shown; the other three bounds are not
  // checked here.
  if (caps->minWMm > 0)
    range = m(u"printCapRange", {{QStringLiteral("minW"), print::formatMm(caps->minWMm)},
                                 {QStringLiteral("minH"), print::formatMm(caps->minHMm)},
                                 {QStringLiteral("maxW"), print::formatMm(caps->maxWMm)},
                                 {QStringLiteral("maxH"), print::formatMm(caps->maxHMm)}});
  // The separator travels with the note, so an empty note leaves the placeholder empty with no
  // stray " · ".
  const QString note = caps->note.isEmpty() ? QString() : QStringLiteral(" · ") + caps->note;
  // Every placeholder is always filled, possibly with an empty string, so the message text alone
  // decides the layout.
  return m(u"printCapability", {{QStringLiteral("dpi"), num(caps->dpiX)},
                                {QStringLiteral("res"), res},
                                {QStringLiteral("paper"),
                                 caps->customPaper ? m(u"printCapCustom") : m(u"printCapNoCustom")},
                                {QStringLiteral("range"), range},
                                {QStringLiteral("note"), note}});
}

QString mediaLine(const text::Messages& m, const document::MediaSettings& media, double gapMm) {
  // Any type other than "continuous" and "blackmark" is worded as gap media.
  const bool continuous = media.type == u"continuous";
  QString kind = continuous                   ? m(u"printMediaContinuous")
                 : media.type == u"blackmark" ? m(u"printMediaMark")
                                              : m(u"printMediaGap");
  // Continuous media has no gap, so its part stays empty. Otherwise the gap goes through formatMm
  // with a leading space and a " mm" suffix.
  const QString gap =
      continuous ? QString() : u' ' + print::formatMm(gapMm) + QStringLiteral(" mm");
  QString thermal;
  // Thermal values other than "transfer" and "direct" leave the thermal part empty.
  if (media.thermal == u"transfer")
    thermal = QStringLiteral(" · ") + m(u"printThermalTransfer");
  else if (media.thermal == u"direct")
    thermal = QStringLiteral(" · ") + m(u"printDirectThermal");
  // Only a rotation of exactly 180 reads as reversed feed; every other value reads as normal.
  return m(u"printMediaLine",
           {{QStringLiteral("media"), kind},
            {QStringLiteral("gap"), gap},
            {QStringLiteral("rot"),
             media.rotation == 180 ? m(u"printFeedReversed") : m(u"printFeedNormal")},
            {QStringLiteral("thermal"), thermal}});
}

QString dpiChoice(const text::Messages& m, const print::DpiChoice& choice) {
  QString textValue = QString::number(choice.dpi) + QStringLiteral(" dpi");
  // The two marks are tested separately; any other DpiMark value adds no suffix.
  if (choice.mark == print::DpiMark::Detected) textValue += m(u"printDpiDetected");
  if (choice.mark == print::DpiMark::DriverDefault) textValue += m(u"printDpiDriverDefault");
  return textValue;
}

QString driverDpiFixed(const text::Messages& m, double dpi, bool mono) {
  // The mono placeholder is empty unless `mono` is set.
  return m(u"printDriverDpiFixed",
           {{QStringLiteral("n"), num(dpi)},
            {QStringLiteral("mono"), mono ? m(u"printDriverDpiMono") : QString()}});
}

QString summary(const text::Messages& m, const SummaryInput& in) {
  // The label count always comes first. Pages and per-page capacity are added only for sheet
  // layouts.
  QString textValue = m(u"printSummaryLabels", {{QStringLiteral("n"), QString::number(in.labels)}});
  if (in.sheet) {
    textValue += m(u"printSummaryPages", {{QStringLiteral("pages"), QString::number(in.pages)},
                                          {QStringLiteral("cap"), QString::number(in.perPage)}});
    // Start cell 1 is the default and is not mentioned. For example, startSlot 4 appends the start
    // text with "4".
    if (in.startSlot > 1)
      textValue +=
          m(u"printSummaryStart", {{QStringLiteral("start"), QString::number(in.startSlot)}});
  }
  // The no-data note is appended last, after any sheet parts.
  if (!in.hasData) textValue += m(u"printSummaryNoData");
  return textValue;
}

}  // namespace kestrel::ui::print_texts
