// Message tables: placeholder filling, fallback to Chinese, the texts the window must show
// exactly, and the remembered language.
#include "ui/text/messages.h"
#include "ui/text/language_setting.h"

#include <gtest/gtest.h>

namespace kestrel::ui::text {
namespace {

// One row of the placeholder table: the text as written, the values available to it, and the exact
// string fillPlaceholders must return for that pair.
struct PlaceholderCase {
  const char16_t* text;
  Values values;
  const char16_t* expected;
};

TEST(MessagesTest, FillsPlaceholdersThatHaveValues) {
  const Values wh{{QStringLiteral("w"), QStringLiteral("60")},
                  {QStringLiteral("h"), QStringLiteral("40")}};
  // Each row pins one rule. A name with a value is replaced everywhere it occurs, so "{w}{w}"
  // gives "6060". A name without a value, a lone brace and an empty "{}" stay as written. In
  // "{{w}}" only the inner "{w}" is replaced, leaving "{60}". A value that looks like a
  // placeholder is inserted without further filling. Names may be Chinese, and an empty value set
  // changes nothing.
  const PlaceholderCase cases[] = {
      {u"标签 {w} × {h} mm", wh, u"标签 60 × 40 mm"},
      {u"{w}{w}", wh, u"6060"},
      {u"{n} selected", wh, u"{n} selected"},  // no value: stays as written
      {u"{w} and {missing} and {h}", wh, u"60 and {missing} and 40"},
      {u"no placeholders", wh, u"no placeholders"},
      {u"{w", wh, u"{w"},
      {u"w}", wh, u"w}"},
      {u"{{w}}", wh, u"{60}"},
      {u"{}", wh, u"{}"},
      {u"{n}", {{QStringLiteral("n"), QStringLiteral("{w}")}}, u"{w}"},  // values not re-expanded
      {u"{名称}", {{QStringLiteral("名称"), QStringLiteral("标签")}}, u"标签"},
      {u"{w}", {}, u"{w}"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text);
    // The rows carry no labels, so the streamed source text is what names the failing row.
    EXPECT_EQ(fillPlaceholders(text, c.values), QString::fromUtf16(c.expected))
        << text.toStdString();
  }
}

TEST(MessagesTest, LooksUpWithFallbackToChinese) {
  // The second entry has no English text (nullptr), and that is what exercises the fallback to the
  // Chinese column.
  const MessageEntry entries[] = {
      {u"both", u"中文 {n}", u"English {n}"},
      {u"chineseOnly", u"只有中文", nullptr},
  };
  const MessageTable table{std::span<const MessageEntry>(entries)};
  const Values n{{QStringLiteral("n"), QStringLiteral("3")}};
  struct Case {
    Language language;
    const char16_t* key;
    const char16_t* expected;
    // True only when the table holds text for that exact language. It is false both for a Chinese
    // fallback and for a key the table lacks.
    bool ownEntry;
  };
  // Traced: English "chineseOnly" returns the Chinese text but reports no own entry. A key in
  // neither column comes back as the key itself in both languages.
  const Case cases[] = {
      {Language::Zh, u"both", u"中文 3", true},
      {Language::En, u"both", u"English 3", true},
      {Language::Zh, u"chineseOnly", u"只有中文", true},
      {Language::En, u"chineseOnly", u"只有中文", false},
      {Language::Zh, u"missing", u"missing", false},
      {Language::En, u"missing", u"missing", false},
  };
  for (const auto& c : cases) {
    const QString key = QString::fromUtf16(c.key);
    EXPECT_EQ(table.lookup(c.language, key, n), QString::fromUtf16(c.expected))
        << key.toStdString();
    // Checking hasOwnEntry beside lookup separates a fallback from a translation that merely
    // happens to match the Chinese text.
    EXPECT_EQ(table.hasOwnEntry(c.language, key), c.ownEntry) << key.toStdString();
  }
}

TEST(MessagesTest, MainWindowTextsAreExact) {
  struct Case {
    const char16_t* key;
    const char16_t* zh;
    const char16_t* en;
  };
  // The comparison is character for character, so punctuation such as the full-width question mark
  // and the Chinese full stop must match exactly. The "language" key shows the other language's
  // name: the Chinese column holds "EN" and the English column holds "中文".
  const Case cases[] = {
      {u"new", u"新建", u"New"},
      {u"open", u"打开", u"Open"},
      {u"save", u"保存", u"Save"},
      {u"saveAs", u"另存为", u"Save as"},
      {u"tipNew", u"新建 (Ctrl+N)", u"New (Ctrl+N)"},
      {u"tipOpen", u"打开模板 (Ctrl+O)", u"Open a template (Ctrl+O)"},
      {u"tipUndo", u"撤销 (Ctrl+Z)", u"Undo (Ctrl+Z)"},
      {u"tipRedo", u"重做 (Ctrl+Y)", u"Redo (Ctrl+Y)"},
      {u"language", u"EN", u"中文"},
      {u"opened", u"已打开模板", u"Template opened"},
      {u"invalidTemplate", u"不是有效的标签模板文件", u"This is not a valid label template"},
      {u"unsavedTitle", u"保存当前标签？", u"Save the current label?"},
      {u"unsavedBody", u"当前内容已修改。直接新建或打开后，这次编辑无法撤销找回。",
       u"This label has unsaved changes. Continuing will replace them, and undo cannot bring "
       u"them back."},
      {u"cancel", u"取消", u"Cancel"},
      {u"dontSave", u"不保存", u"Don't save"},
  };
  const auto& table = mainWindowMessages();
  for (const auto& c : cases) {
    const QString key = QString::fromUtf16(c.key);
    EXPECT_EQ(table.lookup(Language::Zh, key), QString::fromUtf16(c.zh)) << key.toStdString();
    EXPECT_EQ(table.lookup(Language::En, key), QString::fromUtf16(c.en)) << key.toStdString();
  }
  // Messages bound to English fills "labelSize" with w = 60 and h = 40. The expected "Label 60 ×
  // 40 mm" checks the entry and its filling together.
  EXPECT_EQ(Messages(Language::En)(u"labelSize", {{QStringLiteral("w"), QStringLiteral("60")},
                                                  {QStringLiteral("h"), QStringLiteral("40")}}),
            QStringLiteral("Label 60 × 40 mm"));
}

TEST(MessagesTest, JoinedTablesKeepFirstEntryAndReportRepeats) {
  const MessageEntry first[] = {{u"shared", u"甲", u"A"}, {u"own", u"乙", nullptr}};
  const MessageEntry second[] = {{u"shared", u"丙", u"C"}};
  const MessageTable table{std::span<const MessageEntry>(first),
                           std::span<const MessageEntry>(second)};
  // "shared" is in both spans. The English lookup returning "A" rather than "C" shows that the
  // first span's entry wins.
  EXPECT_EQ(table.lookup(Language::En, u"shared"), QStringLiteral("A"));
  // The repeat is reported once, by key, even though the later span's entry is never used.
  EXPECT_EQ(table.duplicateKeys(), QStringList{QStringLiteral("shared")});
  // Every panel's texts share the main window's table: no key may be defined twice.
  EXPECT_TRUE(mainWindowMessages().duplicateKeys().isEmpty())
      << mainWindowMessages().duplicateKeys().join(u',').toStdString();
}

TEST(MessagesTest, LanguageCodesAndRememberedChoice) {
  EXPECT_EQ(languageFromCode(u"zh"), Language::Zh);
  EXPECT_EQ(languageFromCode(u"en"), Language::En);
  // An unknown code and an empty code both give no language, not a default one.
  EXPECT_EQ(languageFromCode(u"fr"), std::nullopt);
  EXPECT_EQ(languageFromCode(u""), std::nullopt);

  // The two saves use different values and each is followed by a load, so a load cannot pass by
  // returning a fixed value.
  saveLanguage(Language::En);
  EXPECT_EQ(loadLanguage(), Language::En);
  saveLanguage(Language::Zh);
  EXPECT_EQ(loadLanguage(), Language::Zh);
}

}  // namespace
}  // namespace kestrel::ui::text
