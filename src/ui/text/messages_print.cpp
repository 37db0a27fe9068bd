// Texts of the print and export dialog, in Chinese and English.
#include "ui/text/message_areas.h"

namespace kestrel::ui::text {
namespace {

// Unlike the data panel rows, each row here has its own English text, so English lookups never
// fall back to Chinese. Many rows are fragments meant to sit inside or after another text. They
// carry their own separators, such as the leading " — " of printOfflineSuffix, "，" or ", " in
// printCapRange, and "，" or ", " in printSummaryPages. For example, printSummaryLabels with n =
// "12" followed by printSummaryPages with pages = "2" and cap = "10" reads "12 labels, 2 pages (up
// to 10 per page)". Placeholders such as {mode} and {printer} sit inside quotation marks, which
// remain when they are filled. This part comes before the engine's print texts in the main
// window's table, so a key both define keeps this dialog's wording.
constexpr MessageEntry kEntries[] = {
    // Printer choice and information.
    {u"printPrinter", u"打印机", u"Printer"},
    {u"printRefresh", u"刷新", u"Refresh"},
    {u"printGroupLabel", u"标签打印机", u"Label printers"},
    {u"printGroupOther", u"其他打印机", u"Other printers"},
    {u"printGroupVirtual", u"虚拟打印机（PDF / XPS 等）", u"Virtual printers (PDF / XPS)"},
    {u"printSystemDefault", u"（系统默认）", u" (system default)"},
    {u"printOfflineSuffix", u" — 脱机", u" — offline"},
    {u"printNoPrinters", u"未找到打印机", u"No printers found"},
    {u"printDefaultPaper", u"默认纸张 {w}×{h} mm", u"default paper {w}×{h} mm"},
    {u"printProbing", u"探测中…", u"Probing…"},
    {u"printDevice", u"设备 {dpi} dpi · {color}", u"Device {dpi} dpi · {color}"},
    {u"printColor", u"彩色", u"color"},
    {u"printMonochrome", u"单色", u"mono"},
    {u"printMaxPaper", u"纸张 ≤ {w}×{h} mm", u"paper ≤ {w}×{h} mm"},
    {u"printModelChip", u"{mode} 机型", u"{mode} model"},
    {u"printVirtualChip", u"虚拟", u"virtual"},
    {u"printCapability", u"驱动能力：{dpi} dpi，{res}{paper}{range}{note}",
     u"Driver: {dpi} dpi, {res}{paper}{range}{note}"},
    {u"printCapResolutions", u"可选 {list} dpi，", u"choices {list} dpi, "},
    {u"printCapCustom", u"支持自定义纸张", u"custom paper supported"},
    {u"printCapNoCustom", u"未声明自定义纸张", u"custom paper not declared"},
    {u"printCapRange", u"，{minW}×{minH} ～ {maxW}×{maxH} mm",
     u", {minW}×{minH} – {maxW}×{maxH} mm"},
    {u"printCapProbing", u"正在探测驱动能力…", u"Probing the driver…"},
    {u"printCapFailed", u"未能探测驱动能力", u"Could not probe the driver"},
    // Output mode and resolution.
    {u"printOutputMode", u"输出方式", u"Output"},
    {u"printRecommendedSuffix", u"（推荐）", u" (recommended)"},
    {u"printModeLocked", u"这台打印机已锁定为「{mode}」；选回带「推荐」的项即可恢复自动判断。",
     u"This printer is locked to “{mode}”. Choose the item marked recommended to go back to "
     u"automatic."},
    {u"printCopies", u"每张份数", u"Copies of each"},
    {u"printRenderDpi", u"分辨率", u"Resolution"},
    {u"printDriverDpiFixed", u"{n} dpi（跟随打印机，1:1 像素输出{mono}）",
     u"{n} dpi (follows the printer, 1:1 pixels{mono})"},
    {u"printDriverDpiMono", u"，纯黑白", u", black and white"},
    {u"printRenderDpiRecommended", u"{n} dpi（推荐）", u"{n} dpi (recommended)"},
    {u"printPrinterDpi", u"打印机分辨率", u"Printer resolution"},
    {u"printDpiDetected", u"（探测到）", u" (detected)"},
    {u"printDpiDriverDefault", u"（驱动默认）", u" (driver default)"},
    // Direct-mode media settings.
    {u"printDarkness", u"打印浓度", u"Darkness"},
    {u"printSpeed", u"打印速度", u"Speed"},
    {u"printGap", u"间隙 / 黑标高度", u"Gap / black mark"},
    {u"printMediaLine",
     u"介质（来自模板）：{media}{gap} · {rot}{thermal} · 速度 0 = 打印机默认。"
     u"可在右侧「属性 › 介质与打印建议」里改。",
     u"Media (from the template): {media}{gap} · {rot}{thermal} · speed 0 = printer default. "
     u"Change it under Properties → media."},
    {u"printMediaGap", u"间隙纸", u"gap"},
    {u"printMediaMark", u"黑标纸", u"black mark"},
    {u"printMediaContinuous", u"连续纸", u"continuous"},
    {u"printFeedReversed", u"倒着出纸", u"upside down"},
    {u"printFeedNormal", u"正向出纸", u"normal feed"},
    {u"printThermalTransfer", u"热转印", u"thermal transfer"},
    {u"printDirectThermal", u"热敏", u"direct thermal"},
    // Offsets, calibration and media sensing.
    {u"printOffsetX", u"水平偏移", u"Offset right"},
    {u"printOffsetY", u"垂直偏移", u"Offset down"},
    {u"printCalibration", u"校准页", u"Calibration page"},
    {u"printMediaSense", u"测纸", u"Sense media"},
    {u"printOffsetHint", u"偏移按打印机记忆（换模板也沿用）；正值向右 / 向下。",
     u"Offsets are remembered per printer (for every template); positive moves right / down."},
    {u"printCalibrationSent", u"已发送校准页到「{printer}」",
     u"Calibration page sent to “{printer}”"},
    {u"printCalibrationPaperWarning", u"。注意：驱动未接受自定义纸张尺寸",
     u". Note: the driver did not accept the custom paper size"},
    {u"printCalibrationMeasure", u"。量出外框到纸边的距离后，调整下方偏移并再打一张确认",
     u". Measure from the frame to the paper edge, adjust the offsets below and print another "
     u"to confirm"},
    {u"printCalibrationDirect",
     u"已发送校准页到「{printer}」。若整页内容偏移 / 尺寸不对，先确认「打印机分辨率」，再调偏移",
     u"Calibration page sent to “{printer}”. If the content is shifted or the wrong size, check "
     u"Printer resolution first, then the offsets"},
    {u"printMediaSenseSent", u"已发送测纸指令，打印机会自动走几张纸来测量间隙 / 黑标；完成后再打印",
     u"Media sensing sent. The printer feeds a few labels to measure the gap / black mark; "
     u"print when it is done"},
    {u"printRecordApplied", u"已套用这次记录的打印设置",
     u"Print settings from that record were applied."},
    {u"printRecordPrinterMissing",
     u"已套用设置；当时的打印机「{name}」现在不在列表里，打印机保持不变",
     u"Settings applied. The printer “{name}” is not in the list now, so the printer was left "
     u"unchanged."},
    {u"printReprintNote",
     u"重打「{name}」第 {from}–{to} 行中选定的行（每张 {copies} 份）：流水号与当时相同，不占用新号",
     u"Printing rows of “{name}” again (rows {from}–{to}, {copies} per row): counters print the "
     u"numbers they printed then and use no new ones"},
    {u"printReprintDefaults", u"重打「{name}」（每张 {copies} 份）：流水号与当时相同，不占用新号",
     u"Printing “{name}” again ({copies} per row): counters print the numbers they printed then "
     u"and use no new ones"},
    // Advanced section.
    {u"printAdvanced", u"这台打印机的高级设置", u"Advanced settings for this printer"},
    {u"printMonoSwitch", u"驱动输出纯黑白", u"Black-and-white driver output"},
    {u"printZ64Switch", u"ZPL 图形压缩（Z64）", u"ZPL graphics compression (Z64)"},
    {u"printSwitchAuto", u"自动", u"Automatic"},
    {u"printSwitchOn", u"开", u"On"},
    {u"printSwitchOff", u"关", u"Off"},
    {u"printSaveCommandFile", u"保存指令文件…", u"Save command file…"},
    {u"printCommandFileSheet", u"ZPL/TSPL 只支持单张标签，请在版式里改成单张后再导出指令",
     u"ZPL/TSPL supports single labels only. Switch the layout to single to save commands."},
    // Rows.
    {u"printAllRows", u"打印全部 {n} 行数据", u"Print all {n} data rows"},
    {u"printRowFrom", u"从第", u"From row"},
    {u"printRowTo", u"到第", u"to row"},
    {u"printRowSuffix", u"行", u""},
    // Summary.
    {u"printSummaryLabels", u"共 {n} 张标签", u"{n} labels"},
    {u"printSummaryPages", u"，{pages} 页（每页最多 {cap} 张）",
     u", {pages} pages (up to {cap} per page)"},
    {u"printSummaryStart", u"，首页从第 {start} 格", u" , first page starts at cell {start}"},
    {u"printSummaryNoData", u" · 未导入数据，将使用变量默认值打印一张",
     u" · No data loaded; one label prints with the variable defaults"},
    {u"printLargeJob", u"共 {n} 张，PDF 会比较大，建议分批导出",
     u"{n} labels: the PDF will be large. Consider exporting in batches."},
    // Buttons.
    {u"printStart", u"开始打印", u"Print"},
    {u"printExportPdf", u"导出 PDF", u"Export PDF"},
    {u"tipExportPdf",
     u"按当前的行范围、份数和排版导出，内容和打印预览一致；多于一页时后面的页也包含在内。用普通打印"
     u"机"
     u"打开时选实际大小，不要选适合页面。",
     u"Exports the current row range, copies, and layout, matching the preview. Later pages are "
     u"included. When printing the PDF, choose actual size, not fit-to-page."},
    {u"printPdfRaster", u"PDF：位图（推荐）", u"PDF: bitmaps (recommended)"},
    {u"printPdfVector", u"PDF：矢量", u"PDF: vector"},
    {u"printPdfStyleTip",
     u"位图：每张标签按所选分辨率成图，和打印完全一致。矢量：文字、条码和图形保持矢量，文件小、放大"
     u"不失真，文字可以搜索。",
     u"Bitmaps: each label as an image at the chosen resolution, exactly as printed. Vector: text, "
     u"codes and shapes stay vector: small files, sharp at any zoom, searchable text."},
    {u"printCancelJob", u"取消", u"Cancel"},
    {u"printClose", u"关闭", u"Close"},
    {u"printHistory", u"打印记录…", u"History…"},
    {u"printTipHistory", u"查看以往的打印 / 导出记录，可套用当时的设置",
     u"Earlier print and export jobs; you can reuse those settings"},
    {u"printTipFixChecks", u"请先处理上面标红的问题", u"Fix the problems marked in red first"},
    {u"printTipNoPrinter", u"没有可用的打印机。可以先导出这一批标签的 PDF。",
     u"No printer available. You can export these labels as a PDF first."},
    // Progress phases.
    {u"printPhasePrepare", u"准备", u"Preparing"},
    {u"printPhaseRender", u"渲染", u"Rendering"},
    {u"printPhaseSend", u"发送", u"Sending"},
    // Preview.
    {u"printPreviewSingle", u"预览（第 {n} 行）", u"Preview (row {n})"},
    {u"printPreviewSheet", u"第 1 页 · 点格子设定起始位置",
     u"Page 1 · click a cell to start there"},
    {u"printPreviewSheetPages",
     u"第 1 页 / 共 {n} 页 · 点格子设定起始位置。导出的 PDF 含全部页，排版与这一页相同。",
     u"Page 1 of {n} · click a cell to start there. The exported PDF has every page, laid out "
     u"like this one."},
    {u"printPreviewLabelSize", u"标签 {w} × {h} mm", u"Label {w} × {h} mm"},
    {u"printPreviewPageSize", u"纸张 {w} × {h} mm", u"Page {w} × {h} mm"},
    {u"printCellSkipped", u"跳过", u"skip"},
    // Sheet layout section.
    {u"printSheetTitle", u"版式", u"Layout"},
    {u"printSheetMode", u"排版", u"Layout"},
    {u"printSheetSingle", u"单张（卷筒 / 热敏，一页一张）",
     u"Single (roll / thermal, one per page)"},
    {u"printSheetSheet", u"整页多联（一页多张）", u"Sheet (several labels per page)"},
    {u"printSheetSingleHint", u"一次打一张，纸张就是标签尺寸。要在一页上排多张，改成整页多联。",
     u"One label at a time; the paper is the label. To put several on a page, choose Sheet."},
    {u"printSheetPagePrinterHint",
     u"这台是页式打印机。要在一页上排多张，用整页多联，按标签尺寸、行列和间距来排。",
     u"This is a page printer. To put several labels on a page, use Sheet and set the label "
     u"size, grid and gaps."},
    {u"printSheetCols", u"列数", u"Columns"},
    {u"printSheetRows", u"行数", u"Rows"},
    {u"printSheetGapX", u"列间距", u"Column gap"},
    {u"printSheetGapY", u"行间距", u"Row gap"},
    {u"printSheetMarginLeft", u"左边距", u"Left margin"},
    {u"printSheetMarginRight", u"右边距", u"Right margin"},
    {u"printSheetMarginTop", u"上边距", u"Top margin"},
    {u"printSheetMarginBottom", u"下边距", u"Bottom margin"},
    {u"printSheetGapHint",
     u"列间距、行间距是同一张纸上标签之间的空白。热敏卷筒的间隙高度在介质设置里，两者互不影响。",
     u"Column and row gaps are the blank space between labels on one sheet. The gap of thermal "
     u"rolls is a media setting; the two do not affect each other."},
    {u"printSheetStartCell", u"从第几格开始", u"Start at cell"},
    {u"printSheetStartHint",
     u"点右侧格子，或改这个数。这一格之前留空，用来接着打已经用过的半张纸，只影响第一页。",
     u"Click a cell on the right or change this number. Cells before it stay empty so a partly "
     u"used sheet can be reused; only the first page is affected."},
    {u"printSheetPaper", u"纸张 {w} × {h} mm，由标签 {lw}×{lh}、{c} 列 × {r} 行、间距和页边距算出",
     u"Paper {w} × {h} mm, from the label {lw}×{lh}, {c} columns × {r} rows, gaps and margins"},
    {u"printSheetPaperMatch", u"，与 {name} 一致", u", same as {name}"},
    {u"printSheetNoPaperChoice", u"不另选纸张。边距为 0、只有一列一行时，纸张就是标签尺寸。",
     u"There is no separate paper choice. With zero margins and one column and row, the paper is "
     u"the label."},
    {u"printSheetPerPage", u"每页 {n} 张（{c} 列 × {r} 行）", u"{n} per page ({c} × {r})"},
};

}  // namespace

// Returns the static constexpr array as a span through implicit conversion, so it stays valid for
// the whole program. Keys here must not clash with the main window, canvas, properties or data
// panel rows, because those earlier parts would keep their entry and this one would only show up
// in duplicateKeys().
std::span<const MessageEntry> printMessages() {
  return kEntries;
}

}  // namespace kestrel::ui::text
