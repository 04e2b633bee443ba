/*
 * Compresses ascending indexes into runs: {1, 2, 3, 5} gives "1..3, 5", and an empty vector gives
 * "".
 */
#include "model/index_ranges.h"

namespace korvo {

std::string IndexRanges(const std::vector<int>& xs) {
  std::string out;
  for (size_t k = 0; k < xs.size();) {
    size_t e = k;
    while (e + 1 < xs.size() && xs[e + 1] == xs[e] + 1) ++e;
    if (!out.empty()) out += ", ";
    out += std::to_string(xs[k]);
    if (e > k) out += ".." + std::to_string(xs[e]);
    k = e + 1;
  }
  return out;
}

}  // namespace korvo
