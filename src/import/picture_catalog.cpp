// The picker's tables and the small rules and texts around them.
#include "import/picture_catalog.h"

#include "import/picture_file.h"

#include <QFileInfo>

#include <cmath>

namespace kestrel::import {
namespace {

// Reads the literals as UTF-8 so the Chinese texts decode correctly.
QString qs(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

// The static table is built once on first call. The pointers handed out by the lookups below point
// into it and stay valid. Fields are id, name, builtIn, suggestions, note; the two built-in
// categories list no suggestions.
const QList<PictureCategory>& pictureCategories() {
  static const QList<PictureCategory> categories{
      {qs("ghs"),
       qs("化学品 GHS"),
       true,
       {},
       qs("九个菱形用于化学品标签，红边不能改成单色。产品标签上一般不要小于 10 mm，并另印信号词。"
          "这是按法规图形画的矢量，不是从标准文件里摘的位图。")},
      {qs("transport"),
       qs("运输标记"),
       true,
       {},
       qs("锂电池标记和限量标记用于运输包装，尺寸有最低要求。UN 编号要和电池类型一致。"
          "危险品 1–9 类彩色菱形请用官方图形，导入到「我的图片」。")},
      {qs("cert"),
       qs("认证机构原图"),
       false,
       {qs("UL"), qs("TÜV"), qs("GS"), qs("CSA"), qs("ETL"), qs("SGS"), qs("Intertek"), qs("VDE")},
       qs("这些是认证机构的注册商标，只有获证后才能印，软件不能代为提供。"
          "把机构发给你的原图导入一次，之后做标签直接点。")},
      {qs("official"),
       qs("官方标志原图"),
       false,
       {qs("FDA"), qs("中国能效标识"), qs("欧盟能效"), qs("小金盾"), qs("有机"), qs("绿色食品"),
        qs("清真")},
       qs("FDA 徽章、能效标识、小金盾、有机和清真都要用发证或备案系统下载的原图。"
          "能效标识是一整张，里面有等级和二维码，不要自己重画。")},
      {qs("license"),
       qs("授权环保标志"),
       false,
       {qs("绿点"), qs("FSC"), qs("Triman"), qs("能源之星")},
       qs("绿点、FSC、Triman、能源之星需要授权，或按销售国规定使用指定文件。"
          "导入获证原图后可反复使用。")},
      {qs("mine"),
       qs("我的图片"),
       false,
       {},
       qs("客户指定的标志、危险品类菱形原图，或其他需要反复贴的图片。")},
  };
  return categories;
}

// A linear search by exact id; an unknown or empty id gives nullptr.
const PictureCategory* findPictureCategory(const QString& id) {
  for (const auto& category : pictureCategories())
    if (category.id == id) return &category;
  return nullptr;
}

// In table order this yields the four categories with builtIn false: cert, official, license and
// mine.
QList<const PictureCategory*> saveableCategories() {
  QList<const PictureCategory*> out;
  for (const auto& category : pictureCategories())
    if (!category.builtIn) out.append(&category);
  return out;
}

QString importCategoryFor(const QString& browsingCategory) {
  const PictureCategory* category = findPictureCategory(browsingCategory);
  // Example: browsing "ghs" sends imports to kOwnPicturesCategory, browsing "cert" keeps "cert",
  // and an unknown id also falls back to kOwnPicturesCategory.
  if (!category || category->builtIn) return document::kOwnPicturesCategory;
  return category->id;
}

// Fields are name, officialPage, wholeLabel, note. Two rows have no official page, and only the
// two energy-label rows set wholeLabel.
const QList<PictureSuggestion>& pictureSuggestions() {
  // Official pages are only shown as the button's tool tip and opened in the system browser on
  // request; the program never fetches them.
  static const QList<PictureSuggestion> suggestions{
      {qs("FDA"), qs("https://www.fda.gov/about-fda/website-policies/fda-logo-policy"), false,
       qs("FDA 没有可印在产品上的徽标，官方政策禁止用 FDA 徽标暗示产品获批。"
          "客户坚持要印的，请由对方提供文件并自行承担。")},
      {qs("中国能效标识"), qs("https://www.energylabel.com.cn/"), true,
       qs("登录中国能效标识网备案系统，按型号下载系统生成的整张标识（含等级和二维码），"
          "原样导入，不要自己重画或裁掉二维码。")},
      {qs("欧盟能效"), qs("https://eprel.ec.europa.eu/"), true,
       qs("在 EPREL 数据库完成注册后下载该型号的能效标签 PDF/图片，整张导入。")},
      {qs("小金盾"), qs("https://www.cnca.gov.cn/"), false,
       qs("儿童和学生用品的 CCC 标志「小金盾」随证书由认证机构提供电子图形，"
          "向发证机构索取，不要从网上另找。")},
      {qs("有机"), qs("https://food.cnca.cn/"), false,
       qs("中国有机产品认证标志必须和唯一的有机码一起印，图形由认证机构随证书发放；"
          "在认证信息系统核对有机码后再导入。")},
      {qs("绿色食品"), qs("http://www.greenfood.agri.cn/"), false,
       qs("绿色食品标志是注册商标，须经中国绿色食品发展中心许可，并印上企业信息码，"
          "图形以许可文件附带的原图为准。")},
      {qs("清真"), QString(), false,
       qs("各地清真食品认证由当地伊斯兰教协会或主管部门颁发，出口产品还要看进口国认可的机构"
          "（如 JAKIM、MUI）。请用发证机构提供的原图。")},
      {qs("UL"), qs("https://productiq.ulprospector.com/"), false,
       qs("获证后在 UL 的客户门户（UL Product iQ / MyUL）下载带文件号的 UL 标志。")},
      {qs("TÜV"), qs("https://www.certipedia.com/"), false,
       qs("TÜV 各家（莱茵、南德、北德）证书附带标志图形和 ID 号，向发证方索取。")},
      {qs("GS"), QString(), false,
       qs("GS 标志由发证机构（TÜV、Intertek 等）提供，图形里带机构名称，不能通用。")},
      {qs("CSA"), qs("https://www.csagroup.org/testing-certification/marks-labels/"), false,
       qs("证书下发后由 CSA 提供带 C/US 标识的图形。")},
      {qs("ETL"), qs("https://www.intertek.com/marks/etl/"), false,
       qs("ETL 标志由 Intertek 提供，带 Control Number。")},
      {qs("SGS"), qs("https://www.sgs.com/"), false, qs("SGS 认证标志随证书提供，含证书编号。")},
      {qs("Intertek"), qs("https://www.intertek.com/marks/"), false,
       qs("按证书类型由 Intertek 提供对应标志。")},
      {qs("VDE"), qs("https://www.vde.com/"), false, qs("VDE 标志图形随证书提供。")},
      {qs("绿点"), qs("https://www.gruener-punkt.de/"), false,
       qs("绿点（Der Grüne Punkt）需与销售国的回收组织签约后取得授权图形。")},
      {qs("FSC"), qs("https://fsc.org/"), false,
       qs("FSC 标签要在商标门户按证书号生成，带许可码，不能自己拼。")},
      {qs("Triman"), qs("https://www.citeo.com/"), false,
       qs("法国 Triman 标志及分类说明图形在 Citeo 等回收组织获取，按最新版式。")},
      {qs("能源之星"), qs("https://www.energystar.gov/partner_resources"), false,
       qs("能源之星合作伙伴在官网合作伙伴资源区下载标志，须符合其使用指南。")},
  };
  return suggestions;
}

// Matches by exact name, so every name in a category's suggestion list must be spelled as in this
// table to be found.
const PictureSuggestion* findPictureSuggestion(const QString& name) {
  for (const auto& suggestion : pictureSuggestions())
    if (suggestion.name == name) return &suggestion;
  return nullptr;
}

// Names without a matching row are skipped, and an unknown category gives an empty list.
QList<const PictureSuggestion*> suggestionsOf(const QString& categoryId) {
  QList<const PictureSuggestion*> out;
  if (const PictureCategory* category = findPictureCategory(categoryId))
    for (const QString& name : category->suggestions)
      if (const PictureSuggestion* suggestion = findPictureSuggestion(name)) out.append(suggestion);
  return out;
}

bool isWholeLabelPicture(const QString& name) {
  const QString trimmed = name.trimmed();
  // The containment test makes the result true for any trimmed name containing 能效, including one
  // with spaces around it.
  return trimmed == qs("中国能效标识") || trimmed == qs("欧盟能效") || trimmed.contains(qs("能效"));
}

PreparationOptions effectivePreparationOptions(const QString& name,
                                               const PreparationOptions& chosen) {
  PreparationOptions options = chosen;
  // Only knockout is overridden; every other chosen option passes through unchanged.
  if (isWholeLabelPicture(name)) options.knockout = false;
  return options;
}

double preferredSavedPictureHeight(double naturalW, double naturalH) {
  return preferredPictureHeight(naturalW, naturalH);
}

document::PlacedPicture placedFromSaved(const document::SavedPicture& picture) {
  document::PlacedPicture placed;
  placed.src = picture.src;
  placed.name = picture.name;
  placed.naturalW = picture.naturalW;
  placed.naturalH = picture.naturalH;
  // Saved pictures get their height from their pixel size; src and name are copied as they are.
  placed.heightMm = preferredSavedPictureHeight(picture.naturalW, picture.naturalH);
  return placed;
}

document::PlacedPicture placedFromBuiltin(const render::BuiltinPicture& picture) {
  document::PlacedPicture placed;
  placed.src = render::builtinPictureDataUrl(picture.id);
  placed.name = picture.name;
  // The natural size is the view box times kBuiltinPictureScale. The height is the built-in
  // record's own, not one from the aspect rule.
  placed.naturalW = picture.vbW * render::kBuiltinPictureScale;
  placed.naturalH = picture.vbH * render::kBuiltinPictureScale;
  placed.heightMm = picture.heightMm;
  return placed;
}

DroppedFileKind droppedFileKind(const QString& fileName) {
  // The suffix is lowercased, so "LABEL.PDF" counts as a PDF. QFileInfo::suffix takes only the
  // text after the last dot.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == u"pdf") return DroppedFileKind::Pdf;
  if (pictureFileExtensions().contains(suffix)) return DroppedFileKind::Picture;
  return DroppedFileKind::Other;
}

// Files are tried in drop order; anything after the first usable one is ignored.
std::optional<QString> firstUsableDroppedFile(const QStringList& fileNames) {
  for (const QString& name : fileNames)
    if (droppedFileKind(name) != DroppedFileKind::Other) return name;
  return std::nullopt;
}

QString droppedFileRefusal() {
  return qs("只能拖入图片或 PDF 文件。");
}

QString pictureNameFromFile(const QString& fileName) {
  // completeBaseName drops only the last extension: "logo.v2.png" gives "logo.v2".
  return QFileInfo(fileName).completeBaseName();
}

QString pickerTitle(bool replacing) {
  return replacing ? qs("更换图片") : qs("图片");
}

QString pickerFooterText(int libraryCount) {
  // A count of zero or below shows the empty-library text instead of a number.
  if (libraryCount <= 0) return qs("导入的原图留在这台电脑的图库里，贴上标签后也会写进模板。");
  return qs("本机图库 %1 张。贴上标签后，图片会跟着模板一起保存。").arg(libraryCount);
}

QString pickerImportHint(const QString& browsingCategory) {
  QString hint = qs("也可以把图片 / PDF 拖进来，或复制后按 Ctrl+V 粘贴。");
  const PictureCategory* category = findPictureCategory(browsingCategory);
  // The destination note is added only for built-in categories, which are the ones
  // importCategoryFor redirects.
  if (category && category->builtIn) hint += qs("导入的图会存到「我的图片」。");
  return hint;
}

QString pictureSavedStatus(const QString& name) {
  return qs("已存入「") + name + qs("」。");
}

QString defaultPicturePackFileName(const QDate& date) {
  // The date is formatted yyyy-MM-dd, so packs saved on different days sort by date.
  return qs("图库-") + date.toString(QStringLiteral("yyyy-MM-dd")) + qs(".pictures.json");
}

QStringList pictureDialogExtensions() {
  return pictureFileExtensions();
}

QString picturePackFilterName() {
  return qs("图库包");
}

QStringList picturePackExtensions() {
  return {qs("pictures.json"), qs("json")};
}

}  // namespace kestrel::import
