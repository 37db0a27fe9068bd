// Reading outside JSON: every parser failure is a message, never an exception or a deep recursion.
#include "host/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrel::host {
namespace {

// Builds depth opening brackets, then the inner text, then depth closing brackets; nested(2) gives
// "[[1]]", an array two levels deep.
std::string nested(int depth, const std::string& inner = "1") {
  return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

// Each case must fail in readJsonText with a message that starts as listed, and
// parseJsonKeepingDuplicates must give no value for the same text; the 100000-deep case checks
// that the depth limit also holds inside an object member.
TEST(JsonTextTest, ParserFailuresBecomeMessages) {
  struct Case {
    std::string text;
    QString messageStart;
  };
  const Case cases[] = {
      {"1e400", QStringLiteral("number overflow parsing '1e400'")},
      {R"({"a": -1e999})", QStringLiteral("number overflow parsing '-1e999'")},
      {"{\"a\": 1", QStringLiteral("parse error at line 1, column 8: syntax error")},
      {"", QStringLiteral("parse error at line 1, column 1: syntax error")},
      {nested(kMaxJsonDepth + 1), QStringLiteral("嵌套超过 256 层")},
      // deep nesting inside an unknown key, the way it crashed the template codec
      {R"({"label": {"extra": )" + nested(100000) + "}}", QStringLiteral("嵌套超过 256 层")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Result<Json> read = readJsonText(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_TRUE(read.error().startsWith(c.messageStart)) << read.error().toStdString();
    EXPECT_EQ(parseJsonKeepingDuplicates(c.text), std::nullopt);
  }
}

TEST(JsonTextTest, NestingUpToTheLimitIsRead) {
  const Result<Json> read = readJsonText(nested(kMaxJsonDepth));
  ASSERT_TRUE(read.ok()) << read.error().toStdString();
  // The text is kMaxJsonDepth brackets on each side plus the digit, so with a limit of 256 the
  // compact dump has 2 × 256 + 1 = 513 characters.
  EXPECT_EQ(read.value().dump().size(), size_t(2 * kMaxJsonDepth + 1));
}

TEST(JsonTextTest, RepeatedKeysFollowTheChosenRule) {
  const std::string text = R"({"a": 1, "b": 2, "a": 3})";
  // readJsonText keeps the last value of a repeated key, while parseJsonKeepingDuplicates keeps
  // all three members.
  EXPECT_EQ(readJsonText(text).value().dump(), R"({"a":3,"b":2})");
  const auto kept = parseJsonKeepingDuplicates(text);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->size(), 3u);
}

}  // namespace
}  // namespace kestrel::host
