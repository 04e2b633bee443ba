/*
 * Test helpers: a temporary folder deleted with its owner, whole-file reads and writes in binary
 * mode, and text split into lines. Loading this file also installs a hook that fails the running
 * test when a scripted box offers a choice without an id.
 */
#include "support/test_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "support/scripted_ui.h"

namespace korvo::test {

namespace {
// Every question the program asks carries its id: a box that offers a choice without one
// fails whichever test met it.
const bool kUnnamedQuestionsFail = [] {
  ScriptedUi::onUnnamedQuestion = [](const MessageBoxSpec& box) {
    ADD_FAILURE() << "a question without an id: \"" << box.title << "\"";
  };
  // Returning a value lets the lambda run once, during static initialization, before any test
  // starts.
  return true;
}();
}  // namespace

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "korvo-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the writable buffer with a unique suffix and creates
  // the folder.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Restores owner rights on the root so remove_all can clear it; errors go to ec, so the
  // destructor never throws.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // Only '\n' is dropped, so "a\r\n" yields "a\r"; "a\nb\n" yields {"a","b"} with no empty last
  // entry.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace korvo::test
