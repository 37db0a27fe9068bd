// The print texts the engine words itself (preflight checks, output mode names), in Chinese
// and English. The window joins this table into its own, so the dialog and kestrel-cli show
// the same words from one place.
#include "print/print_texts.h"

#include "document/text_placeholders.h"

namespace kestrel::print {
namespace {

// Each row holds a key, the Chinese text and the English text; the English may be null, and
// printText then shows the Chinese. Placeholders in braces are filled by name from the values
// passed to printText, so both languages of a row need the same names. A new key needs no other
// registration because the lookup index is built from this array.
constexpr TextEntry kEntries[] = {
    // Output mode names.
    {u"printModeDriver", u"打印机驱动", u"printer driver"},
    {u"printModeZpl", u"ZPL 直发", u"ZPL direct"},
    {u"printModeTspl", u"TSPL 直发", u"TSPL direct"},
    // Checks.
    {u"printCheckNoPrinter", u"没有选择打印机", u"No printer selected"},
    {u"printCheckOffline", u"「{name}」当前脱机（{status}），请检查电源 / 数据线 / 网络",
     u"“{name}” is offline ({status}). Check power, the cable, or the network."},
    {u"printCheckStatus", u"打印机状态：{status}", u"Printer status: {status}"},
    {u"printCheckQueued", u"队列里还有 {n} 个作业在排队", u"{n} jobs are still in the queue"},
    {u"printCheckVirtualDirect",
     u"「{name}」是虚拟打印机，不能接收 {mode} 指令，请改用驱动模式或换一台标签机",
     u"“{name}” is a virtual printer and cannot take {mode}. Use the driver, or pick a label "
     u"printer."},
    {u"printCheckSheetDirect",
     u"ZPL/TSPL 直发只支持单张标签，请在「版式」里切换为单张，或改用驱动模式",
     u"ZPL/TSPL direct only supports a single label. Switch the layout to single, or use the "
     u"driver."},
    {u"printCheckModeMismatch",
     u"按驱动名判断这台机器更像 {rec} 机型，当前选的是 {mode}；打不出来请换一种",
     u"The driver name looks like a {rec} printer, but {mode} is selected. Switch if nothing "
     u"prints."},
    {u"printCheckDriverUnconfirmed",
     u"无法从驱动名确认「{name}」支持 {mode}，若无反应请改用驱动模式",
     u"The driver name does not confirm that “{name}” speaks {mode}. Use the driver if there is "
     u"no response."},
    {u"printCheckUnknownDpi",
     u"读不到打印机分辨率，按 {dpi} dpi 发送；若打出来尺寸不对，请改「打印机分辨率」",
     u"Printer resolution was not read. Sending at {dpi} dpi. If the size is wrong, change "
     u"Printer resolution."},
    {u"printCheckContinuousTspl", u"连续纸：TSPL 用 GAP 0 走纸，出纸长度等于标签高度",
     u"Continuous media: TSPL uses GAP 0. The feed length equals the label height."},
    {u"printCheckPageTooWide", u"页面宽 {w} mm 超过驱动允许的最大 {max} mm，可能被裁切",
     u"Page width {w} mm is over the driver’s maximum {max} mm and may be clipped."},
    {u"printCheckPageTooHigh", u"页面高 {h} mm 超过驱动允许的最大 {max} mm，可能被裁切",
     u"Page height {h} mm is over the driver’s maximum {max} mm and may be clipped."},
    {u"printCheckPageTooNarrow", u"页面宽 {w} mm 小于驱动允许的最小 {min} mm，驱动可能改用别的纸张",
     u"Page width {w} mm is under the driver’s minimum {min} mm. The driver may pick another "
     u"paper size."},
    {u"printCheckPageTooLow", u"页面高 {h} mm 小于驱动允许的最小 {min} mm",
     u"Page height {h} mm is under the driver’s minimum {min} mm."},
    {u"printCheckNoCustomPaper",
     u"驱动未声明支持自定义纸张，若尺寸不被接受请在「打印机首选项」里先建好对应规格",
     u"The driver does not declare custom paper. If the size is rejected, create that size in "
     u"the printer preferences."},
    {u"printCheckVirtualPages", u"虚拟打印机：每张标签会成为一页",
     u"Virtual printer: each label becomes one page."},
    {u"printCheckDirectAvailable",
     u"这台机器支持 {mode} 直发，条码 / 小字会更清晰，可在「输出方式」里切换",
     u"This printer can take {mode} direct, which keeps barcodes and small type sharper. Switch "
     u"it under Output."},
    {u"printCheckTemplateMode", u"模板建议用「{suggest}」，当前是「{current}」",
     u"The template suggests “{suggest}”. Current output is “{current}”."},
    {u"printCheckModuleSize",
     u"条码「{name}」在 {dpi} dpi 下每个模块只有约 {px} 点，扫描可能困难；加宽条码或减少内容",
     u"Barcode “{name}” is only about {px} px per module at {dpi} dpi and may not scan. Make it "
     u"wider or shorten the data."},
    // Thermal heads print whole dots; GS1 bounds the module width of retail and logistics codes.
    {u"printCheckDotGrid",
     u"条码「{name}」在 {dpi} dpi 下每个模块约 {dots} 点，不是整点，条宽会打得不均；"
     u"宽度改为 {width} mm 可对齐到每模块 {n} 点",
     u"Barcode “{name}” is about {dots} dots per module at {dpi} dpi, not a whole number, so its "
     u"bars print unevenly. A width of {width} mm gives {n} dots per module."},
    {u"printCheckXDimension",
     u"条码「{name}」的模块宽 {x} mm 不在 GS1 对 {kind} 要求的 {min}～{max} mm "
     u"之间，扫描或验收可能不通过",
     u"Barcode “{name}” has a module width of {x} mm, outside the GS1 range of {min}–{max} mm "
     u"for {kind}. It may fail scanning or verification."},
    {u"printCheckLargeJob", u"共 {n} 张，将分批发送到打印机，请勿中途关闭程序",
     u"{n} labels will be sent in batches. Leave the app open."},
};

}  // namespace

// A view over the static array itself, so the entries and their strings stay valid for the
// program's lifetime and come in the order written above.
std::span<const TextEntry> printTexts() {
  return kEntries;
}

QString printText(TextLanguage language, QStringView key, const QHash<QString, QString>& values) {
  // Built once, on the first call, from the array; C++ makes this static initialization
  // thread-safe, and later calls only read it. If a key were listed twice, insert would keep the
  // later row.
  static const QHash<QString, const TextEntry*> index = [] {
    QHash<QString, const TextEntry*> out;
    // The stored pointer aims into kEntries, which is static, so it stays valid; only the key is
    // copied into a QString.
    for (const TextEntry& entry : kEntries) out.insert(QString::fromUtf16(entry.key), &entry);
    return out;
  }();
  // value returns a null pointer for an unknown key, and the next line turns that into the key
  // text itself, e.g. printText(En, u"printCheckFoo") returns "printCheckFoo".
  const TextEntry* entry = index.value(key.toString());
  if (!entry) return key.toString();
  // English is used only when it is asked for and present; for Zh, or for a row whose en is null,
  // the Chinese text is chosen.
  const char16_t* text = language == TextLanguage::En && entry->en ? entry->en : entry->zh;
  // Placeholders are filled after the language is chosen, so one values map serves both languages.
  return document::fillPlaceholders(QString::fromUtf16(text), values);
}

// Any mode other than exactly "zpl" or "tspl", including an empty or misspelled one, is named as
// the printer driver, which matches the default mode in PrintSettings.
QString modeDisplayName(TextLanguage language, const QString& mode) {
  if (mode == u"zpl") return printText(language, u"printModeZpl");
  if (mode == u"tspl") return printText(language, u"printModeTspl");
  return printText(language, u"printModeDriver");
}

}  // namespace kestrel::print
