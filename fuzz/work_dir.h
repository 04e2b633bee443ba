#pragma once
// A folder of the fuzzing process's own, in memory where the machine has one (saving
// syncs), made once: every input reuses the files named in it. It goes when the fuzzer
// exits normally; after a crash it is left for the one who looks into it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace korvo::fuzz {

class WorkDir {
 public:
  // The folder; `prefix` names it on the first call.
  static const std::filesystem::path& path(const char* prefix) {
    static const std::filesystem::path* p = [prefix] {
      namespace fs = std::filesystem;
      const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
      // Never destroyed: the exit handler still needs it.
      auto* made = new fs::path(base / (std::string(prefix) + std::to_string(::getpid())));
      fs::create_directories(*made);
      std::atexit([] {
        std::error_code ec;
        fs::remove_all(*p, ec);
      });
      return made;
    }();
    return *p;
  }
};

}  // namespace korvo::fuzz
