/*
 * Wraps an errno value in a KorvoError of that number, reading "what path: strerror".
 */
#include "platform/errors.h"

#include <cstring>

namespace korvo {

KorvoError fileError(int err, const std::string& what, const std::string& path) {
  return KorvoError(err, what + " " + path + ": " + std::strerror(err));
}

}  // namespace korvo
