#pragma once
#include <stdexcept>
#include <string>

namespace korvo {

// A run-time error inside a procedure: caught at that procedure's boundary and shown
// through ReportError with its number and text.
class KorvoError : public std::runtime_error {
 public:
  KorvoError(int number, const std::string& text) : std::runtime_error(text), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// Builds a KorvoError from errno for an operation on a file.
KorvoError fileError(int err, const std::string& what, const std::string& path);

}  // namespace korvo
