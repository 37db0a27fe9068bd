// Display rules: the first line is the rule list, the rest the value it is applied to.
#include "fuzz_support.h"

#include "data/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString input = kestrel::fuzz::textOf(data, size);
  const qsizetype split = input.indexOf(QLatin1Char('\n'));
  const QString rules = split < 0 ? input : input.left(split);
  const QString value = split < 0 ? QString() : input.mid(split + 1);
  (void)kestrel::data::applyRules(value, rules);
  return 0;
}
