#pragma once
// Element indexes as a reader takes them in: "1..3, 5, 9..10".
#include <string>
#include <vector>

namespace korvo {

// From ascending indexes.
std::string IndexRanges(const std::vector<int>& ascending);

}  // namespace korvo
