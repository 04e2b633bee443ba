#pragma once
// Arrays indexed from 1, as the controller and the DAT file number everything.
// Index 0 and indexes past the end are programming errors and throw.
#include <array>
#include <stdexcept>
#include <string>

namespace korvo {

template <class T, int N>
class IndexedArray {
 public:
  static constexpr int size = N;
  using value_type = T;

  T& operator[](int i) { return items_[check(i)]; }
  const T& operator[](int i) const { return items_[check(i)]; }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  bool operator==(const IndexedArray&) const = default;

 private:
  static size_t check(int i) {
    if (i < 1 || i > N)
      throw std::out_of_range("index " + std::to_string(i) + " outside 1.." + std::to_string(N));
    return static_cast<size_t>(i - 1);
  }
  std::array<T, N> items_{};
};

}  // namespace korvo
