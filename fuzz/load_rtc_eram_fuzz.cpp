// Feeds arbitrary bytes to the clock board record decoder behind LoadRTCEram. Besides
// crashes and sanitizer reports (an exception escaping the decoder is a crash here), it
// checks that the records a controller sends for the decoded record decode again.
#include <cstdint>
#include <cstdio>
#include <string>

#include "download/option_memories.h"
#include "model/configuration.h"

using namespace korvo;

namespace {
void fail(const char* what) {
  std::fprintf(stderr, "load_rtc_eram_fuzz: %s\n", what);
  __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Configuration cfg;
  cfg.HasRTC = true;
  if (DecodeRtcRecords(text, cfg)) return 0;

  std::string records;
  for (const std::string& r : EncodeRtcRecords(cfg)) records += r + "\r\n";
  Configuration back;
  back.HasRTC = true;
  if (DecodeRtcRecords(records, back)) fail("the controller's records do not decode");
  return 0;
}
