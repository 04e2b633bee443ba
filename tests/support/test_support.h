#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace korvo::test {

// A fresh folder under the system's temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::filesystem::path& p);
// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);
void writeFile(const std::filesystem::path& p, const std::string& content);

}  // namespace korvo::test
