// Placeholder syntax and the names a content uses.
#include "data/placeholder.h"

#include <gtest/gtest.h>

using namespace kestrel::data;
using namespace Qt::StringLiterals;

// The head is everything before the first "|" that lies outside straight double, single or curly
// quotes, trimmed. The rules are the remaining pieces, each trimmed, with empty ones dropped,
// joined by ";". For example "trim||upper| " becomes trim;upper.
TEST(Placeholder, HeadsAndRules) {
  struct Case {
    const char16_t* content;
    const char16_t* head;
    const char16_t* rules;
  };
  const Case cases[] = {
      {u"{{品名}}", u"品名", u""},
      {u"{{ 品名 | upper }}", u"品名", u"upper"},
      {u"{{品名|trim||upper| }}", u"品名", u"trim;upper"},
      {u"{{=IF(a=\"x|y\", 1, 2) | upper}}", u"=IF(a=\"x|y\", 1, 2)", u"upper"},
      {u"{{='a|b'}}", u"='a|b'", u""},
      {u"{{=“左|右”}}", u"=“左|右”", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.content).toStdString());
    const auto list = parsePlaceholders(QString::fromUtf16(c.content));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].head, QString::fromUtf16(c.head));
    EXPECT_EQ(list[0].rules, QString::fromUtf16(c.rules));
  }
}

TEST(Placeholder, SpansAndBraceRules) {
  // Of the four brace groups, only {{规格}} and the braces around 批号 give placeholders. {{a{b}} and
  // the empty {{}} give none, which is why the count is 2.
  const QString content = u"规格：{{规格}} / {{{批号}}} {{a{b}} {{}}"_s;
  const auto list = parsePlaceholders(content);
  ASSERT_EQ(list.size(), 2);
  // start and length are offsets into the content, so mid() recovers the exact placeholder text,
  // braces included.
  EXPECT_EQ(content.mid(list[0].start, list[0].length), u"{{规格}}"_s);
  EXPECT_EQ(list[1].head, u"批号"_s);
  EXPECT_TRUE(parsePlaceholders(u"no braces"_s).isEmpty());
}

// namesUsed keeps the order of first use and drops repeats. It also drops 序号 and TODAY. Formula
// heads contribute the names they reference, including bracketed names with spaces. A formula that
// does not parse contributes nothing.
TEST(Placeholder, NamesUsedDropsDuplicatesAndSystemNames) {
  EXPECT_EQ(namesUsed(u"{{品名}}{{批号}}{{品名}}{{序号}}{{TODAY}}"_s),
            (QStringList{u"品名"_s, u"批号"_s}));
  EXPECT_EQ(namesUsed(u"{{=[生产 日期] & 批号 & IF(品名, 1, 2)}}"_s),
            (QStringList{u"生产 日期"_s, u"批号"_s, u"品名"_s}));
  EXPECT_TRUE(namesUsed(u"{{=1 +}}"_s).isEmpty());
}
