// Feeds arbitrary bytes to the main memory decoder behind LoadEram. An even first byte
// takes the rest as the text of a memory file; an odd one as the memory's bytes
// themselves, written out as the controller sends them, so that every field sees every
// value. Besides crashes, hangs and sanitizer reports (an exception escaping the decoder
// is a crash here), it checks that whatever a decode gives, the simulated controller's
// encoder turns into a memory that decodes again, and that a second round changes nothing.
#include <cstdint>
#include <cstdio>
#include <string>

#include "download/memory_map.h"
#include "model/configuration.h"

using namespace korvo;

namespace {
void fail(const char* what) {
  std::fprintf(stderr, "load_eram_fuzz: %s\n", what);
  __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text;
  if (data[0] & 1) {
    EramImage image{};
    for (size_t k = 1; k < size && k - 1 < image.size(); ++k) image[k - 1] = data[k];
    text = EramCaptureText(image);
  } else {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  Configuration cfg;
  if (DecodeEram(text, cfg)) return 0;

  // The controller's side: the record as a memory image, and back.
  Configuration once, twice;
  const EramImage first = EncodeEram(cfg);
  if (DecodeEram(EramCaptureText(first), once)) fail("the encoder's memory does not decode");
  const EramImage second = EncodeEram(once);
  if (DecodeEram(EramCaptureText(second), twice)) fail("the second memory does not decode");
  if (EncodeEram(twice) != second) fail("a second round changed the memory");
  return 0;
}
