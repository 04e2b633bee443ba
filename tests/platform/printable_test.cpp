// Text from outside shown safely: control bytes and broken UTF-8 escaped, the rest as it is.
#include <gtest/gtest.h>

#include "platform/printable.h"

namespace korvo {
namespace {

// Each case gives the input, whether line feeds are kept, and the exact expected text: control
// bytes, including a two-byte C1 control, and each byte of malformed UTF-8 become a four-character
// \xNN escape, while well-formed multibyte text and printable ASCII pass unchanged.
TEST(PrintableText, EscapesControlBytesAndInvalidUtf8Only) {
  struct Case {
    std::string in;
    bool keepLineFeeds;
    std::string out;
  } cases[] = {
      {"HangTime(1)=50", false, "HangTime(1)=50"},
      {"\x1b[2J", false, "\\x1b[2J"},
      {std::string("a\0b", 3), false, "a\\x00b"},
      {"tab\there\r\n", false, "tab\\x09here\\x0d\\x0a"},
      {"two\nlines\n", true, "two\nlines\n"},
      {"del\x7f", false, "del\\x7f"},
      {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x93\xbb", false, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x93\xbb"},
      {"Latin-1 caf\xe9", false, "Latin-1 caf\\xe9"},
      {"cut \xe2\x82", false, "cut \\xe2\\x82"},
      {"overlong \xc0\xaf", false, "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", false, "surrogate \\xed\\xa0\\x80"},
      {"C1 \xc2\x9b" "31m", false, "C1 \\xc2\\x9b31m"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // Tags a failure with the expected text so the failing case can be told apart.
    SCOPED_TRACE(c.out);
    EXPECT_EQ(PrintableText(c.in, c.keepLineFeeds), c.out);
  }
}

}  // namespace
}  // namespace korvo
