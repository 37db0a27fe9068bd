// The main window's message tables and the placeholder filling shared by every lookup.
#include "ui/text/messages.h"

#include "document/text_placeholders.h"
#include "print/print_texts.h"
#include "ui/text/message_areas.h"

#include <iterator>
#include <vector>

namespace kestrel::ui::text {
namespace {

// Keys follow the names the top bar, status bar and dialogs use for their controls, so
// controls added later find their texts here.
constexpr MessageEntry kMainWindow[] = {
    {u"appName", u"Kestrel", u"Kestrel"},
    // Top bar.
    {u"new", u"新建", u"New"},
    {u"tipNew", u"新建 (Ctrl+N)", u"New (Ctrl+N)"},
    {u"open", u"打开", u"Open"},
    {u"tipOpen", u"打开模板 (Ctrl+O)", u"Open a template (Ctrl+O)"},
    {u"library", u"模板库", u"Library"},
    {u"tipLibrary", u"本机模板库：保存常用模板、从内置示例开始",
     u"Templates saved on this computer"},
    {u"importPdf", u"导入 PDF", u"Import PDF"},
    {u"tipImportPdf", u"把矢量 PDF 还原成可编辑的标签",
     u"Turn a vector PDF back into an editable label"},
    {u"fromPhoto", u"识别图片", u"From photo"},
    {u"tipFromPhoto", u"拍照或扫描的标签图片 → 矫正后识别成可编辑组件",
     u"Photo or scan → straighten and recognize as editable objects"},
    {u"save", u"保存", u"Save"},
    {u"tipSave", u"保存 (Ctrl+S)", u"Save (Ctrl+S)"},
    {u"saveAs", u"另存为", u"Save as"},
    {u"tipSaveAs", u"另存为", u"Save as"},
    {u"undo", u"撤销", u"Undo"},
    {u"tipUndo", u"撤销 (Ctrl+Z)", u"Undo (Ctrl+Z)"},
    {u"redo", u"重做", u"Redo"},
    {u"tipRedo", u"重做 (Ctrl+Y)", u"Redo (Ctrl+Y)"},
    {u"text", u"文本", u"Text"},
    {u"barcode", u"条码", u"Barcode"},
    {u"qr", u"二维码", u"QR"},
    {u"image", u"图片", u"Image"},
    {u"symbol", u"符号", u"Symbol"},
    {u"line", u"线条", u"Line"},
    {u"rect", u"矩形", u"Rect"},
    {u"ellipse", u"椭圆", u"Ellipse"},
    {u"tipText", u"添加文本", u"Add text"},
    {u"tipBarcode", u"添加条码", u"Add a barcode"},
    {u"tipQr", u"添加二维码", u"Add a QR code"},
    {u"tipImage", u"添加图片", u"Add a picture"},
    {u"tipSymbol", u"添加符号", u"Add a symbol"},
    {u"tipLine", u"添加线条", u"Add a line"},
    {u"tipRect", u"添加矩形", u"Add a rectangle"},
    {u"tipEllipse", u"添加椭圆，宽高相同即为正圆",
     u"Add an ellipse. Equal width and height makes a circle."},
    {u"ai", u"AI 助手", u"AI"},
    {u"tipAi", u"AI 助手：用一句话改稿、给变量起有含义的名字（需配置大模型接口）",
     u"AI assistant: rewrite a label or name variables (needs a model API)"},
    {u"history", u"记录", u"History"},
    {u"tipHistory", u"打印 / 导出记录", u"Print and export history"},
    // The language switch names the language it switches to.
    {u"language", u"EN", u"中文"},
    {u"grid", u"网格", u"Grid"},
    {u"snap", u"吸附", u"Snap"},
    {u"tipSnap", u"吸附对齐", u"Snap"},
    {u"zoomOut", u"缩小", u"Zoom out"},
    {u"zoomReset", u"重置为 100%", u"Reset to 100%"},
    {u"zoomIn", u"放大", u"Zoom in"},
    {u"printExport", u"打印 / 导出", u"Print / Export"},
    {u"notAvailableYet", u"此功能暂未提供", u"Not available yet"},
    // Transient confirmations in the top bar.
    {u"opened", u"已打开模板", u"Template opened"},
    {u"saved", u"已保存", u"Saved"},
    // Left panel tabs and status bar.
    {u"elements", u"组件", u"Objects"},
    {u"data", u"数据", u"Data"},
    {u"labelSize", u"标签 {w} × {h} mm", u"Label {w} × {h} mm"},
    {u"sheetSize", u"多联 {c}×{r}", u"sheet {c}×{r}"},
    {u"selected", u"已选 {n} 个组件", u"{n} selected"},
    {u"noneSelected", u"未选择", u"Nothing selected"},
    {u"statusHint", u"Ctrl+滚轮缩放 · 方向键微调 · Shift+点击多选 · 双击文本编辑",
     u"Ctrl+wheel zoom · arrow keys nudge · Shift+click multi-select · double-click text"},
    // Stand-ins shown until the canvas and the panels are in place.
    {u"documentSummary", u"{name} — {w} × {h} mm", u"{name} — {w} × {h} mm"},
    {u"placeholderLayers", u"组件列表", u"Object list"},
    {u"placeholderData", u"数据面板", u"Data panel"},
    {u"placeholderProperties", u"属性", u"Properties"},
    // Arrange bar.
    {u"arrangeLeftSelection", u"左对齐（选区）", u"Align left (selection)"},
    {u"arrangeLeftLabel", u"左对齐（标签）", u"Align left (label)"},
    {u"arrangeHCenter", u"水平居中", u"Center horizontally"},
    {u"arrangeRight", u"右对齐", u"Align right"},
    {u"arrangeTop", u"顶对齐", u"Align top"},
    {u"arrangeVCenter", u"垂直居中", u"Center vertically"},
    {u"arrangeBottom", u"底对齐", u"Align bottom"},
    {u"arrangeHDist", u"水平等距分布（≥3 个）", u"Distribute horizontally (3 or more)"},
    {u"arrangeVDist", u"垂直等距分布（≥3 个）", u"Distribute vertically (3 or more)"},
    {u"arrangeDuplicate", u"复制一份 (Ctrl+D)", u"Duplicate (Ctrl+D)"},
    {u"arrangeDelete", u"删除 (Delete)", u"Delete (Delete)"},
    // Inserting a picture file.
    {u"pictureFilter", u"图片", u"Pictures"},
    {u"insertImageFailed", u"无法插入图片", u"Could not insert the picture"},
    {u"pictureUnreadable", u"这张图打不开。", u"This picture cannot be opened."},
    {u"pictureTooLarge", u"图片太大，请先把图缩小再导入。",
     u"The picture is too large. Make it smaller and try again."},
    // Symbol picker.
    {u"symbolPickerTitle", u"符号", nullptr},
    {u"symbolPickerReplaceTitle", u"更换符号", nullptr},
    {u"symbolPickerNotice",
     u"这些图形只帮助排版和打印，不表示产品已经获证或得到授权。印制前请确认本企业有权使用，并与获证"
     u"原图或法"
     u"规要求核对。无权使用或用错图形，后果由使用者承担。",
     nullptr},
    {u"symbolPickerSearch", u"搜索，例如 CE、批号、洗涤、电池", nullptr},
    {u"symbolPickerFound", u"找到 {n} 个符号", nullptr},
    {u"symbolPickerCaption", u"同时加上旁边的文字", nullptr},
    {u"symbolPickerReplaceHint", u"点一个符号替换当前图形，旁边已有的文字不会改。", nullptr},
    {u"symbolPickerClose", u"关闭", nullptr},
    // Replacing or closing a modified document.
    {u"unsavedTitle", u"保存当前标签？", u"Save the current label?"},
    {u"unsavedBody", u"当前内容已修改。直接新建或打开后，这次编辑无法撤销找回。",
     u"This label has unsaved changes. Continuing will replace them, and undo cannot bring "
     u"them back."},
    {u"cancel", u"取消", u"Cancel"},
    {u"dontSave", u"不保存", u"Don't save"},
    {u"closeTitle", u"关闭前保存标签？", u"Save the label before closing?"},
    {u"closeBody", u"当前内容已修改。不保存就关闭窗口，这些修改会丢失。",
     u"This label has unsaved changes. Closing without saving loses them."},
    // File failures (alert boxes).
    {u"openFailed", u"无法打开模板", u"Could not open the template"},
    {u"saveFailed", u"无法保存", u"Could not save"},
    {u"invalidTemplate", u"不是有效的标签模板文件", u"This is not a valid label template"},
};

}  // namespace

// Any language other than En maps to "zh", so every code written here is read back by
// languageFromCode.
QString languageCode(Language language) {
  return language == Language::En ? QStringLiteral("en") : QStringLiteral("zh");
}

// The match is exact and case-sensitive. Anything else, including an empty or unknown code, gives
// nullopt, which loadLanguage turns into Chinese.
std::optional<Language> languageFromCode(QStringView code) {
  if (code == u"zh") return Language::Zh;
  if (code == u"en") return Language::En;
  return std::nullopt;
}

// Delegates to the document's own placeholder filler, so on-screen texts and label content follow
// one placeholder rule.
QString fillPlaceholders(const QString& text, const Values& values) {
  return document::fillPlaceholders(text, values);
}

MessageTable::MessageTable(std::span<const MessageEntry> entries) {
  add(entries);
}

// Parts are added in the order given, so on a clashing key the earlier part's entry is the one
// kept.
MessageTable::MessageTable(std::initializer_list<std::span<const MessageEntry>> parts) {
  for (const auto& part : parts) add(part);
}

// Duplicates are caught within a single span as well as across spans. Each repeat after the first
// is appended, so a key defined three times is listed twice in duplicateKeys().
void MessageTable::add(std::span<const MessageEntry> entries) {
  for (const auto& entry : entries) {
    const QString key = QString::fromUtf16(entry.key);
    if (entries_.contains(key)) {
      duplicates_.append(key);
      continue;
    }
    // The Chinese text is always stored, and English only when the row has one. That is why a key
    // found in the table always has a Chinese fallback.
    Texts texts{QString::fromUtf16(entry.zh), std::nullopt};
    if (entry.en) texts.en = QString::fromUtf16(entry.en);
    entries_.insert(key, std::move(texts));
  }
}

// An unknown key comes back unchanged and without placeholder filling. A known key in English
// without its own text uses the Chinese one. For example, lookup(En, "symbolPickerTitle") gives
// "符号", while lookup(En, "selected", {{"n","3"}}) gives "3 selected".
QString MessageTable::lookup(Language language, QStringView key, const Values& values) const {
  const auto it = entries_.constFind(key.toString());
  if (it == entries_.cend()) return key.toString();
  const QString& text = language == Language::En && it->en ? *it->en : it->zh;
  return fillPlaceholders(text, values);
}

// For Chinese this is true for every stored key, because add() always keeps the zh text. For
// English it is true only when the row had a non-null en.
bool MessageTable::hasOwnEntry(Language language, QStringView key) const {
  const auto it = entries_.constFind(key.toString());
  if (it == entries_.cend()) return false;
  return language == Language::Zh || it->en.has_value();
}

namespace {

// The engine's print texts (checks, mode names) as rows of the window's table: the same
// strings, not a copy of them.
std::span<const MessageEntry> enginePrintMessages() {
  // Built once, on the first call, as a function-local static. Each row takes the key and text
  // pointers of the engine's entry, so the strings shown are the engine's own.
  static const std::vector<MessageEntry> rows = [] {
    std::vector<MessageEntry> out;
    for (const print::TextEntry& entry : print::printTexts())
      out.push_back({entry.key, entry.zh, entry.en});
    return out;
  }();
  // The span points into the static vector, so it stays valid for the rest of the program and can
  // be held by the table.
  return rows;
}

}  // namespace

// Order decides clashes: the main window's own rows win over canvas, then properties, data panel,
// the print dialog, and finally the engine's print texts. Every clash is still listed by
// duplicateKeys(). The table is built on the first lookup made through any Messages object and
// shared by every later one.
const MessageTable& mainWindowMessages() {
  static const MessageTable table{
      std::span<const MessageEntry>(std::begin(kMainWindow), std::end(kMainWindow)),
      canvasMessages(),
      propertiesMessages(),
      dataPanelMessages(),
      printMessages(),
      enginePrintMessages(),
  };
  return table;
}

}  // namespace kestrel::ui::text
