// Feeds arbitrary bytes to the autopatch record decoder behind LoadAPEram. Besides
// crashes and sanitizer reports (an exception escaping the decoder is a crash here), it
// checks that the records a controller sends for the decoded record decode to the same
// autopatch settings.
#include <cstdint>
#include <cstdio>
#include <string>

#include "download/option_memories.h"
#include "model/configuration.h"

using namespace korvo;

namespace {
void fail(const char* what) {
  std::fprintf(stderr, "load_ap_eram_fuzz: %s\n", what);
  __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Configuration cfg;
  if (DecodeApRecords(text, cfg)) return 0;

  std::string records;
  for (const std::string& r : EncodeApRecords(cfg)) records += r + "\r\n";
  Configuration back;
  if (DecodeApRecords(records, back)) fail("the controller's records do not decode");
  // A value holding a CR cannot travel in a record; everything else comes back.
  auto travels = [](const std::string& v) { return v.find('\r') == std::string::npos; };
  for (int i = 1; i <= 99; ++i) {
    if (travels(cfg.AutoDial[i]) && back.AutoDial[i] != cfg.AutoDial[i]) fail("an autodial slot changed");
    if (travels(cfg.TollRestrict[i]) && back.TollRestrict[i] != cfg.TollRestrict[i]) fail("a toll entry changed");
  }
  if (travels(cfg.AnswerCode) && back.AnswerCode != cfg.AnswerCode) fail("the answer code changed");
  if (travels(cfg.RingNumber) && back.RingNumber != cfg.RingNumber) fail("the rings changed");
  return 0;
}
