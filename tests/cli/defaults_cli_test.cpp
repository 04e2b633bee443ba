/*
 * Runs `korvo-cli defaults` through the shell and reads the written DAT file back with
 * IniDocument. With `--rtc yes` the file holds firmware 552, HasRTC=1, and default Remote, DTMF
 * and Macros entries. Without it HasRTC is 0 and FreqString(11) is absent. A folder as --out, an
 * unknown --rtc value, or no --out each end with status 2.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "datfile/ini_file.h"
#include "support/test_support.h"

namespace korvo {
namespace {

int run(const std::string& args) {
  // Standard error is discarded. The arguments are pasted into a shell line, so the callers put
  // paths in single quotes. A run that ended by a signal gives -1.
  std::string cmd = std::string(KORVO_CLI_PATH) + " " + args + " 2>/dev/null";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliDefaults, WritesACompleteFile) {
  test::TempDir dir;
  auto out = dir / "new.dat";
  ASSERT_EQ(run("defaults --rtc yes --out '" + out.string() + "'"), 0);
  auto doc = IniDocument::load(out);
  EXPECT_EQ(doc.ReadSetting("Version", "FirmwareVersion"), "552");
  EXPECT_EQ(doc.ReadSetting("Version", "HasRTC"), "1");
  EXPECT_EQ(doc.ReadSetting("Remote", "FreqString(1)"), "1465202");
  EXPECT_EQ(doc.ReadSetting("Remote", "FreqString(40)"), "NONE");
  EXPECT_EQ(doc.ReadSetting("DTMF", "DTMF(50)"), "NONE STORED");
  EXPECT_EQ(doc.ReadSetting("Macros", "MacroCode(40)"), "624340");

  ASSERT_EQ(run("defaults --out '" + (dir / "plain.dat").string() + "'"), 0);
  EXPECT_EQ(IniDocument::load(dir / "plain.dat").ReadSetting("Version", "HasRTC"), "0");
  EXPECT_FALSE(IniDocument::load(dir / "plain.dat").find("Remote", "FreqString(11)"));
}

TEST(CliDefaults, RefusesWhatItCannotDo) {
  test::TempDir dir;
  EXPECT_EQ(run("defaults --out '" + dir.path().string() + "'"), 2);  // a folder
  // The relative x.dat is named but must not be written, since the --rtc value is refused.
  EXPECT_EQ(run("defaults --rtc maybe --out x.dat"), 2);
  EXPECT_EQ(run("defaults"), 2);
}

}  // namespace
}  // namespace korvo
