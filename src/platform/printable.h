#pragma once
// Text from outside (a DAT file, a memory file, a USB descriptor) on its way to a terminal
// or a window: control bytes and bytes that are no UTF-8 are shown as \xNN, so that an
// escape sequence in a file cannot reach the terminal and a NUL cannot cut the text short.
#include <string>
#include <string_view>

namespace korvo {

// Line feeds are kept when `keepLineFeeds`; every other byte below 32, DEL and each byte
// of an invalid UTF-8 sequence becomes \xNN.
std::string PrintableText(std::string_view bytes, bool keepLineFeeds = false);

}  // namespace korvo
