// Texts of the data panel and its editors, in Chinese and English. Keys start with "dp." (the
// panel), "fe." (the calculated-field editor) or "ce." (the counter editor).
#include "ui/text/message_areas.h"

#include <iterator>

namespace kestrel::ui::text {
namespace {

// Every row has a null English text. English lookups therefore fall back to Chinese, and
// hasOwnEntry(En, key) is false for all of them. "de." keys are shared by both editors.
// Single-brace names such as {n}, {name}, {names}, {expr}, {number}, {source}, {rows}, {columns}
// and {file} are filled by lookup. For example, dp.summary with source "a.xlsx", rows "10" and
// columns "4" reads "a.xlsx · 10 行 · 4 列". The "{{字段名}}", "{{名称}}" and "{{变量}}" texts show the
// template variable syntax to the user. Because an unfilled placeholder stays as written, they
// appear as typed as long as callers pass no value under those inner names.
constexpr MessageEntry kEntries[] = {
    // Elements section.
    {u"dp.elementsTitle", u"组件（{n}）", nullptr},
    {u"dp.aiNaming", u"AI 命名", nullptr},
    {u"dp.tipAiNaming", u"让 AI 把「文本2」这类变量名改成有业务含义的名字", nullptr},
    {u"dp.exportHeader", u"导出 Excel 表头", nullptr},
    {u"dp.tipExportHeader", u"按当前变量生成一份空白 Excel 表头", nullptr},
    {u"dp.noElements",
     u"添加文本、条码或二维码后，每个组件会在这里单独列出。条码和二维码各自对应一列。", nullptr},
    {u"dp.tipSelectElement", u"点击选中「{name}」", nullptr},
    {u"dp.errorValue", u"#错误", nullptr},
    {u"dp.emptyValue", u"（空）", nullptr},
    {u"dp.tipFormulaButton", u"公式：{expr}\n点击编辑", nullptr},
    {u"dp.tipCounterButton", u"流水号，下一个：{number}\n点击编辑", nullptr},
    {u"dp.unmatchedColumn", u"— 未匹配 —", nullptr},
    {u"dp.defaultPlaceholder", u"预览默认值", nullptr},
    {u"dp.fixedPlaceholder", u"固定内容", nullptr},
    {u"dp.kindFormula", u"计算字段", nullptr},
    {u"dp.kindCounter", u"流水号", nullptr},
    {u"dp.kindVariable", u"变量", nullptr},
    {u"dp.kindFixed", u"固定内容", nullptr},
    {u"dp.tipFixed", u"每张标签都相同。选中后可在右侧「内容类型」切换为变量", nullptr},
    {u"dp.alsoUses", u"另含 {names}", nullptr},
    {u"dp.sharedColumn", u"与 {names} 共用一列", nullptr},
    {u"dp.rematch", u"重新自动匹配列", nullptr},
    // Calculated fields section.
    {u"dp.fieldsTitle", u"计算字段（{n}）", nullptr},
    {u"dp.add", u"＋ 新增", nullptr},
    {u"dp.tipAddField", u"用公式算出到期日、总价、校验位、流水号等", nullptr},
    {u"dp.noFields",
     u"用类 Excel 公式从已有数据算出新值：到期日 = 生产日期 + 保质期、总价 = 单价 × 数量、"
     u"条码补校验位、流水号补零…… 算出的字段和普通变量一样写成 {{字段名}} 放进组件。",
     nullptr},
    {u"dp.tipEdit", u"点击编辑", nullptr},
    {u"dp.tipRowResult", u"当前行结果", nullptr},
    {u"dp.tipDefaultResult", u"按默认值计算", nullptr},
    {u"dp.delete", u"删除", nullptr},
    {u"dp.tipDeleteField", u"删除此计算字段", nullptr},
    {u"dp.usedBy", u"用于：{names}", nullptr},
    {u"dp.unused", u"尚未使用；在组件内容里写 ", nullptr},
    // Counters section.
    {u"dp.countersTitle", u"流水号（{n}）", nullptr},
    {u"dp.tipAddCounter", u"每张标签加一个号，打印成功后记住，下次接着编", nullptr},
    {u"dp.noCounters",
     u"序列号、箱号这类每张都不同、而且下次要接着编的号码。可设起始值、步长、补零位数、前后缀，"
     u"可按批号重置，可跨模板共用。 在组件里写成 {{名称}}。",
     nullptr},
    {u"dp.next", u"下一个 ", nullptr},
    {u"dp.tipNext", u"下一个要打的号", nullptr},
    {u"dp.tipDeleteCounter", u"删除此流水号（本机记录的号段保留）", nullptr},
    {u"dp.counterStart", u"起始 {n}", nullptr},
    {u"dp.counterStep", u"步长 {n}", nullptr},
    {u"dp.counterDigits", u"{n} 位", nullptr},
    {u"dp.counterReset", u"按「{name}」重置", nullptr},
    {u"dp.counterShared", u"跨模板共用", nullptr},
    // Data source section.
    {u"dp.sourceTitle", u"数据源", nullptr},
    {u"dp.import", u"导入 Excel / CSV…", nullptr},
    {u"dp.exportData", u"导出 Excel", nullptr},
    {u"dp.tipExportData", u"有型号主数据时导出两张表：型号、打印明细", nullptr},
    {u"dp.clear", u"清除", nullptr},
    {u"dp.summary", u"{source} · {rows} 行 · {columns} 列", nullptr},
    {u"dp.summaryModels", u" · {n} 个型号", nullptr},
    {u"dp.summaryUnmatched", u" · {n} 个变量未匹配", nullptr},
    {u"dp.masterNote",
     u"蓝色列来自型号主数据。改一个格子，同一型号的每一批一起变。批号、日期、数量只改当前这一行。",
     nullptr},
    {u"dp.previewRow", u"预览第", nullptr},
    {u"dp.rowOf", u"/ {n} 行", nullptr},
    {u"dp.tipLinkedColumn", u"型号主数据，同一型号一起变", nullptr},
    {u"dp.firstRowsOnly", u"仅显示前 200 行", nullptr},
    {u"dp.exported", u"已导出 {file}", nullptr},
    // Calculated-field editor.
    {u"fe.titleNew", u"新增计算字段", nullptr},
    {u"fe.titleEdit", u"编辑计算字段「{name}」", nullptr},
    {u"fe.nameLabel", u"字段名（在组件里写成 {{字段名}}）", nullptr},
    {u"fe.namePlaceholder", u"例如：到期日、总价、箱码", nullptr},
    {u"fe.conflictField", u"已有同名计算字段", nullptr},
    {u"fe.conflictCounter", u"与流水号重名", nullptr},
    {u"fe.conflictSystem", u"与系统变量重名", nullptr},
    {u"fe.conflictData", u"与数据变量重名，保存后该变量会改用公式的值", nullptr},
    {u"fe.exprLabel", u"公式（类 Excel 写法，文字加引号，变量直接写名字）", nullptr},
    {u"fe.exprPlaceholder", u"例如：DATEADD(生产日期, 12, \"M\")", nullptr},
    {u"fe.resultRow", u"当前行结果", nullptr},
    {u"fe.resultDefaults", u"预览结果（默认值）", nullptr},
    {u"fe.resultBlank", u"输入公式后在这里实时显示结果", nullptr},
    {u"fe.insertVariable", u"插入变量", nullptr},
    {u"fe.tipFieldChip", u"计算字段：{expr}", nullptr},
    {u"fe.tipCounterChip", u"流水号（已带前缀 / 补零）", nullptr},
    {u"fe.noVariables", u"模板里还没有变量；先给组件加 {{变量}} 或导入数据", nullptr},
    {u"fe.noteLabel", u"备注（可选）", nullptr},
    {u"fe.notePlaceholder", u"这条公式是干什么的", nullptr},
    {u"fe.footer",
     u"运算符：+ − × ÷ 用 + - * /，文字拼接用 &，比较用 = <> < > <= >=；Ctrl+Enter 保存", nullptr},
    {u"fe.search", u"搜索函数…", nullptr},
    {u"fe.noMatch", u"没有匹配的函数", nullptr},
    {u"fe.examples", u"常用范例", nullptr},
    // Both editors.
    {u"de.cancel", u"取消", nullptr},
    {u"de.add", u"添加", nullptr},
    {u"de.saveChanges", u"保存修改", nullptr},
    // Counter editor.
    {u"ce.titleNew", u"新增流水号", nullptr},
    {u"ce.titleEdit", u"编辑流水号「{name}」", nullptr},
    {u"ce.nameLabel", u"名称（在组件里写成 {{名称}}）", nullptr},
    {u"ce.namePlaceholder", u"例如：流水号、箱号、序列号", nullptr},
    {u"ce.conflictCounter", u"已有同名流水号", nullptr},
    {u"ce.conflictField", u"与计算字段重名", nullptr},
    {u"ce.conflictSystem", u"与系统变量重名", nullptr},
    {u"ce.start", u"起始值", nullptr},
    {u"ce.step", u"步长", nullptr},
    {u"ce.digits", u"补零位数", nullptr},
    {u"ce.prefix", u"前缀", nullptr},
    {u"ce.prefixPlaceholder", u"如 SN-", nullptr},
    {u"ce.suffix", u"后缀", nullptr},
    {u"ce.suffixPlaceholder", u"可留空", nullptr},
    {u"ce.resetBy", u"按哪个变量重置（它的值一变就从起始值重新编）", nullptr},
    {u"ce.noReset", u"不重置，一直累加", nullptr},
    {u"ce.shared", u"跨模板共用这个号段（按名称）", nullptr},
    {u"ce.note", u"备注（可选）", nullptr},
    {u"ce.preview", u"接下来会打出", nullptr},
    {u"ce.nextExisting", u"下一个号（本机记录，可手动改）", nullptr},
    {u"ce.nextNew", u"下一个号", nullptr},
    {u"ce.resetNext", u"归零", nullptr},
    {u"ce.tipResetNext", u"回到起始值", nullptr},
    {u"ce.hint",
     u"号段记在本机设置里，不随模板文件走；打印成功后才消耗，失败不消耗。ZPL / TSPL "
     u"直发时每张标签会单独发送，以保证每张号码不同。 "
     u"画布预览按「下一个号 + 第几行」推算，设了重置的以实际打印为准。",
     nullptr},
};

}  // namespace

// The span covers the whole constexpr array, which has static storage, so it remains valid for as
// long as the main window's table refers to it. Any key here that an earlier part also defines
// (the main window, canvas or properties tables) is dropped in favour of that part's entry and
// reported as a duplicate.
std::span<const MessageEntry> dataPanelMessages() {
  return {std::begin(kEntries), std::end(kEntries)};
}

}  // namespace kestrel::ui::text
