// A model's reply is untrusted text: finding the JSON object in it must stay linear and bounded
// whatever the service sends.
#include "fuzz_support.h"

#include "assistant/json_extraction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)kestrel::assistant::extractJson(kestrel::fuzz::textOf(data, size));
  return 0;
}
