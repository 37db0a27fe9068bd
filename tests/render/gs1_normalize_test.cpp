// GS1-128 contents as users type them, and the bracketed element strings they become.
#include "render/gs1_normalize.h"

#include <gtest/gtest.h>

namespace kestrel::render {
namespace {

TEST(Gs1Normalize, TypedContentsBecomeBracketedElementStrings) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      // Run-together, read strictly.
      {"01069012345678921726102110BATCH", "(01)06901234567892(17)261021(10)BATCH"},
      {"0106901234567892", "(01)06901234567892"},
      {" 01 0690-1234-5678-92 ", "(01)06901234567892"},
      {"00106141411234567897", "(00)106141411234567897"},
      // The key without its check digit, or with a wrong one.
      {"010690123456789", "(01)06901234567892"},
      {"0106901234567893", "(01)06901234567892"},
      {"01069012345678911726102110B", "(01)06901234567892(17)261021(10)B"},
      {"0106901234567891726102110B", "(01)06901234567892(17)261021(10)B"},
      {"0010614141123456789", "(00)106141411234567897"},
      // A bare key.
      {"6901234567892", "(01)06901234567892"},
      {"690123456789", "(01)06901234567892"},
      {"96385074", "(01)00000096385074"},
      {"10614141123456789", "(10)614141123456789"},  // AI 10 runs to the end
      // Bracketed input: keys completed, other groups left alone.
      {"(01)6901234567892", "(01)06901234567892"},
      {"(01)0690123456789(10)AB-1", "(01)06901234567892(10)AB-1"},
      {"(01)06901234567893(17)261021", "(01)06901234567892(17)261021"},
      {"(02)036000291452(37)10", "(02)00036000291452(37)10"},
      {"(414)6901234567891", "(414)6901234567891"},
      {"(01)12AB", "(01)12AB"},
      // Left as typed (trimmed).
      {"  ABC  ", "ABC"},
      {"12-34 x/", "12-34 x/"},
      {"99123", "99123"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(normalizeGs1(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected))
        << c.input;
}

TEST(Gs1Normalize, PlaceholdersPassUntouched) {
  const QString content = QStringLiteral(" 01{{货号}} ");
  EXPECT_EQ(normalizeGs1(content), content);
}

}  // namespace
}  // namespace kestrel::render
