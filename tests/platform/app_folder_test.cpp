/*
 * Checks where appFolder puts the program's data: KORVO_HOME when set, else XDG_DATA_HOME/korvo,
 * else HOME/.local/share/korvo, creating the folder, and KorvoError when a plain file occupies the
 * path. EnvGuard saves each variable it names and puts it back when the test ends.
 */
#include "platform/app_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/errors.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  // The optional tells an unset variable from one set to an empty value, so the destructor can
  // unset the first and restore the second.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = ::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(AppFolder, KorvoHomeThenXdgThenHome) {
  // The guards come before any change and are destroyed at the end of the test, restoring all
  // three variables.
  EnvGuard a("KORVO_HOME"), b("XDG_DATA_HOME"), c("HOME");
  test::TempDir dir;
  ::setenv("KORVO_HOME", (dir / "kh").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
  ::setenv("HOME", (dir / "home").c_str(), 1);
  EXPECT_EQ(appFolder(), dir / "kh");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "kh"));
  ::unsetenv("KORVO_HOME");
  EXPECT_EQ(appFolder(), dir / "xdg" / "korvo");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(appFolder(), dir / "home" / ".local" / "share" / "korvo");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "home" / ".local" / "share" / "korvo"));
}

TEST(AppFolder, AFileInTheWayIsAClearError) {
  EnvGuard a("KORVO_HOME");
  test::TempDir dir;
  test::writeFile(dir / "blocker", "x");
  ::setenv("KORVO_HOME", (dir / "blocker").c_str(), 1);
  EXPECT_THROW(appFolder(), KorvoError);
}

}  // namespace
}  // namespace korvo
