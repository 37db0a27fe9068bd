// Template files: open checks, unknown keys, data, file naming.
#include "document/template_file.h"
#include "document/element_factory.h"
#include "document/template_codec.h"

#include <gtest/gtest.h>

using namespace kestrel::document;
using namespace Qt::StringLiterals;

namespace {

Json parseJson(const QString& text) {
  // Throws on invalid text, because parse is called with exceptions on, so a test fails loudly on
  // bad output.
  return Json::parse(text.toStdString());
}

}  // namespace

TEST(TemplateFile, OpenFailuresCarryTheirMessages) {
  struct Case {
    const char* text;
    const char16_t* message;  // null: the JSON parser's own message
  };
  // A top level that is not an object gives 不是标签模板. An object lacking either label or elements
  // gives 不是有效的标签模板文件, and a data key does not make up for them.
  const Case cases[] = {
      {"not json {", nullptr},
      {"[1, 2]", u"不是标签模板"},
      {"\"text\"", u"不是标签模板"},
      {R"({"label": {"widthMm": 50}})", u"不是有效的标签模板文件"},
      {R"({"elements": []})", u"不是有效的标签模板文件"},
      {R"({"elements": [], "data": {"columns": [], "rows": []}})", u"不是有效的标签模板文件"},
      // a number no double holds used to escape as an exception and end the program
      {R"({"label": {"widthMm": 1e400}, "elements": []})", u"number overflow parsing '1e400'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = parseTemplateFile(QString::fromUtf8(c.text));
    ASSERT_FALSE(result.ok());
    if (c.message) {
      EXPECT_EQ(result.error(), QString::fromUtf16(c.message));
    } else {
      EXPECT_FALSE(result.error().isEmpty());
      // nlohmann exception texts begin with "[json.exception", so this checks that the parser's
      // message is passed on without that prefix.
      EXPECT_FALSE(result.error().startsWith(u"[json.exception"));
      EXPECT_NE(result.error(), QStringLiteral("不是标签模板"));
    }
  }
}

// Deep nesting inside an unknown key was copied and written recursively (a crash at 100 000
// levels, 800 MB of indentation at 20 000); it is refused when read.
TEST(TemplateFile, NestingPastTheLimitIsRefusedWhenRead) {
  // 300 nested arrays inside label.extra go past the 256-level limit, so the file is refused while
  // it is read.
  const QString deep = QString(300, u'[') + QString(300, u']');
  const auto result = parseTemplateFile(
      QStringLiteral(R"({"label": {"widthMm": 50, "extra": %1}, "elements": []})").arg(deep));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), QStringLiteral("嵌套超过 256 层"));
}

TEST(TemplateFile, UnknownKeysSurviveARoundTripInTheirOrder) {
  const QString text = QStringLiteral(R"({
    "zeta": 1, "version": 7, "id": "abc", "alpha": {"nested": [1, 2]},
    "label": {"heightMm": 30, "widthMm": 50, "tint": "blue"},
    "elements": [
      {"id": "e1", "type": "text", "custom": true, "name": "a", "x": 1, "y": 2, "w": 3, "h": 4,
       "text": "hi", "fontSize": 12.5, "later": "x"},
      {"id": "e2", "type": "table", "name": "t", "x": 0, "y": 0, "w": 1, "h": 1, "cells": [[1]]}
    ],
    "sheet": {"mode": "single", "cols": 1, "rows": 1, "fit": "fixed", "paperTray": 2},
    "middle": "m"
  })");
  // The root, label and element objects must each keep the keys they were read with in their
  // stored order, including unknown ones placed between known ones.
  auto file = parseTemplateFile(text);
  ASSERT_TRUE(file.ok()) << file.error().toStdString();
  const Json out = parseJson(serialiseTemplate(file.value().tpl, std::nullopt));

  std::vector<std::string> rootKeys;
  for (auto it = out.begin(); it != out.end(); ++it) rootKeys.push_back(it.key());
  const std::vector<std::string> expectedPrefix = {"zeta",  "version",  "id",    "alpha",
                                                   "label", "elements", "sheet", "middle"};
  ASSERT_GE(rootKeys.size(), expectedPrefix.size());
  EXPECT_EQ(std::vector<std::string>(rootKeys.begin(), rootKeys.begin() + 8), expectedPrefix);
  // The stored version 7 is written back as 1.
  EXPECT_EQ(out["version"], 1);
  EXPECT_EQ(out["alpha"]["nested"], Json::array({1, 2}));
  EXPECT_EQ(out["label"]["tint"], "blue");
  EXPECT_EQ(out["label"].begin().key(), "heightMm");
  EXPECT_EQ(out["sheet"]["paperTray"], 2);

  const Json& text0 = out["elements"][0];
  EXPECT_EQ(text0["custom"], true);
  EXPECT_EQ(text0["later"], "x");
  EXPECT_EQ(text0["fontSize"], 12.5);
  EXPECT_EQ(text0["fontFamily"], "微软雅黑");  // completed from the defaults
  auto key = text0.begin();
  EXPECT_EQ(key.key(), "id");
  EXPECT_EQ((++key).key(), "type");
  EXPECT_EQ((++key).key(), "custom");

  // An element of an unknown type such as table is kept whole, including its own keys.
  const Json& unknownType = out["elements"][1];
  EXPECT_EQ(unknownType["type"], "table");
  EXPECT_EQ(unknownType["cells"], Json::parse("[[1]]"));
}

TEST(TemplateFile, WrongTypesBecomeDefaults) {
  // Worked through: name 5 becomes 未命名标签 and widthMm "wide" becomes 60. The non-object element 7
  // is dropped. fontSize "big" becomes 10, and bold "yes" becomes false. A missing id is generated
  // with 10 characters. The mapping array and the empty formulas object both end up empty.
  auto file = parseTemplateFile(QStringLiteral(
      R"({"name": 5, "label": {"widthMm": "wide"}, "elements": [7, {"type": "text",
      "fontSize": "big", "bold": "yes", "x": null}], "mapping": [1], "formulas": {}})"));
  ASSERT_TRUE(file.ok());
  const auto& tpl = file.value().tpl;
  EXPECT_EQ(tpl.name, QStringLiteral("未命名标签"));
  EXPECT_EQ(tpl.label.widthMm, 60);
  ASSERT_EQ(tpl.elements.size(), 1);
  EXPECT_EQ(tpl.elements[0].text()->fontSize, 10);
  EXPECT_FALSE(tpl.elements[0].text()->bold);
  EXPECT_EQ(tpl.elements[0].id.size(), 10);
  EXPECT_TRUE(tpl.mapping.isEmpty());
  EXPECT_TRUE(tpl.formulas.isEmpty());
}

TEST(TemplateFile, DataTravelsOnlyWithRows) {
  LabelTemplate tpl = newTemplate();
  kestrel::data::DataSource empty;
  empty.columns = {QStringLiteral("品名")};
  // A data source that has columns but no rows is not written at all.
  EXPECT_FALSE(parseJson(serialiseTemplate(tpl, empty)).contains("data"));

  kestrel::data::DataSource full = empty;
  full.sourceName = QStringLiteral("货品.xlsx");
  full.rows = {{{QStringLiteral("品名"), QStringLiteral("苹果")}}};
  // With rows present, the data is saved beside the template and reopened as an equal dataset. It
  // is held in dataset, never inside the template's own JSON.
  const QString saved = serialiseTemplate(tpl, full);
  auto reopened = parseTemplateFile(saved);
  ASSERT_TRUE(reopened.ok());
  ASSERT_TRUE(reopened.value().dataset.has_value());
  EXPECT_EQ(*reopened.value().dataset, full);
  EXPECT_FALSE(templateToJson(reopened.value().tpl).contains("data"));
  EXPECT_TRUE(saved.contains(u"\n  \"version\": 1"));  // two-space indentation
}

TEST(TemplateFile, MalformedDataIsDroppedAndTheTemplateStillOpens) {
  // data that is not an object, that has non-list columns, or that has no columns is dropped, and
  // the template opens without it.
  for (const char* data : {R"("x")", R"({"columns": "a", "rows": []})", R"({"rows": []})"}) {
    SCOPED_TRACE(data);
    auto file = parseTemplateFile(QString::fromUtf8(R"({"label": {}, "elements": [], "data": )") +
                                  QString::fromUtf8(data) + u'}');
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(file.value().dataset.has_value());
  }
  auto partialMaster = parseTemplateFile(QStringLiteral(
      R"({"label": {}, "elements": [], "data": {"columns": [1, "b"], "rows": [{"b": 2}],
      "master": {"key": 5, "columns": [], "rows": []}}})"));
  ASSERT_TRUE(partialMaster.ok());
  ASSERT_TRUE(partialMaster.value().dataset.has_value());
  EXPECT_EQ(partialMaster.value().dataset->columns, QStringList({u"1"_s, u"b"_s}));
  EXPECT_EQ(partialMaster.value().dataset->rows[0].value(u"b"_s), u"2"_s);
  EXPECT_FALSE(partialMaster.value().dataset->master.has_value());
}

TEST(TemplateFile, DefaultFileNames) {
  // Each of / : < > | " ? * becomes a space and the result is trimmed. So "产品<1>|\"2\"" becomes
  // "产品 1   2", and a name that is left empty becomes 标签. An existing .label.json suffix is
  // recognised in any case.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"a/b:c", u"a b c.label.json"}, {u"x.LABEL.JSON", u"x.LABEL.JSON"},
      {u"", u"标签.label.json"},       {u"  ", u"标签.label.json"},
      {u"?*", u"标签.label.json"},     {u"产品<1>|\"2\"", u"产品 1   2.label.json"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(defaultFileName(QString::fromUtf16(name)), QString::fromUtf16(expected))
        << QString::fromUtf16(name).toStdString();
}

TEST(TemplateFile, ChosenPathsAreFixed) {
  // A doubled .json after .label.json is removed, and plain .json is kept. Any other ending, or
  // none, gets .label.json appended. The checks ignore case.
  const std::pair<const char*, const char*> cases[] = {
      {"/t/foo.label.json.json", "/t/foo.label.json"},
      {"/t/foo", "/t/foo.label.json"},
      {"/t/foo.json", "/t/foo.json"},
      {"/t/foo.JSON", "/t/foo.JSON"},
      {"/t/foo.LABEL.JSON.JSON", "/t/foo.LABEL.JSON"},
      {"/t/foo.txt", "/t/foo.txt.label.json"},
  };
  for (const auto& [path, expected] : cases)
    EXPECT_EQ(fixChosenPath(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

TEST(TemplateFile, MediaReadsCompleteFromDefaults) {
  auto file = parseTemplateFile(QStringLiteral(R"({"label": {}, "elements": []})"));
  ASSERT_TRUE(file.ok());
  // A file without media keeps media unset, and completeMedia supplies gap, 2 mm, no rotation,
  // darkness -1, speed 0 and empty modes.
  EXPECT_FALSE(file.value().tpl.media.has_value());
  const MediaSettings media = completeMedia(file.value().tpl);
  EXPECT_EQ(media.type, u"gap"_s);
  EXPECT_EQ(media.gapMm, 2);
  EXPECT_EQ(media.rotation, 0);
  EXPECT_EQ(media.darkness, -1);
  EXPECT_EQ(media.speed, 0);
  EXPECT_TRUE(media.mode.isEmpty());
  EXPECT_TRUE(media.thermal.isEmpty());

  auto partial = parseTemplateFile(
      QStringLiteral(R"({"label": {}, "elements": [], "media": {"type": "blackmark"}})"));
  ASSERT_TRUE(partial.ok());
  EXPECT_EQ(completeMedia(partial.value().tpl).type, u"blackmark"_s);
  // A partial media object keeps its own type, and completeMedia fills the missing gapMm with the
  // default 2.
  EXPECT_EQ(completeMedia(partial.value().tpl).gapMm, 2);
}
