#include "datfile/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/errors.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(IniRead, RulesOnAHandWrittenFile) {
  // LF-only ends, comments, blank lines, odd case, a duplicate key, a section without keys,
  // blanks around names and values, and no line end after the last line.
  auto doc = IniDocument::parse(
      "stray=before any section\n"
      "; a comment\n"
      "[Timers]\n"
      "  HangTime(1) =  50  \n"
      "hangtime(1)=99\n"
      "\n"
      "[Empty]\n"
      "[ PORTSWITCHES ]\n"
      "TxEnable(1)=1\n"
      "Word=Default\n"
      "Spaced= Q U E L L \n"
      "Eq=a=b\n"
      "Last=end");
  struct C {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"Timers", "HangTime(1)", "50"},  // first of two equal keys, trimmed
      {"TIMERS", "HANGTIME(1)", "50"},  // names without case
      {"PortSwitches", "TxEnable(1)", "1"},
      {"PortSwitches", "Word", ""},  // a stored "Default" reads as empty
      {"PortSwitches", "Spaced", "Q U E L L"},
      {"PortSwitches", "Eq", "a=b"},
      {"PortSwitches", "Last", "end"},
      {"Empty", "Anything", ""},
      {"Missing", "HangTime(1)", ""},
      {"Timers", "; a comment", ""},
      {"Timers", "stray", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(doc.ReadSetting(c.section, c.key), c.expected) << c.section << "/" << c.key;
  EXPECT_TRUE(doc.hasSection("empty"));
  EXPECT_FALSE(doc.find("Timers", "Nope"));
}

TEST(IniRead, LongValuesComeBackWhole) {
  // A 22-word voice ID is longer than 254 characters; cutting it would lose it on reload.
  std::string words;
  for (int i = 0; i < 22; ++i) words += (i ? " " : "") + std::string("MILES_PER_HOUR");
  ASSERT_GT(words.size(), 254u);
  auto doc = IniDocument::parse("[ID]\r\nVoiceID1(1)=" + words + "\r\n");
  EXPECT_EQ(doc.ReadSetting("ID", "VoiceID1(1)"), words);
}

TEST(IniWrite, ReplacesInPlaceAppendsKeysAndSectionsAndDeletes) {
  auto doc = IniDocument::parse("; keep me\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  doc.WriteSetting("a", "X", "10");         // in place, key keeps its spelling
  doc.WriteSetting("A", "w", "new");        // end of its section, before the blank line
  doc.WriteSetting("C", "k", "v");          // new section at the end
  doc.WriteSetting("B", "z", std::nullopt);  // null deletes
  doc.WriteSetting("B", "absent", std::nullopt);
  doc.WriteSetting("Nowhere", "absent", std::nullopt);
  doc.WriteSetting("A", "empty", "");  // empty text is a value, not a deletion
  EXPECT_EQ(doc.text(), "; keep me\r\n[A]\r\nx=10\r\ny=2\r\nw=new\r\nempty=\r\n\r\n[B]\r\n\r\n[C]\r\nk=v\r\n");
  EXPECT_TRUE(doc.find("A", "empty").has_value());
  EXPECT_FALSE(doc.find("B", "z").has_value());
}

TEST(IniWrite, DeletingAKeyKeepsTheRestFindable) {
  auto doc = IniDocument::parse("[S]\na=1\nb=2\nc=3\n");
  doc.WriteSetting("S", "a", std::nullopt);
  EXPECT_EQ(doc.ReadSetting("S", "b"), "2");
  EXPECT_EQ(doc.ReadSetting("S", "c"), "3");
  doc.WriteSetting("S", "c", "30");
  EXPECT_EQ(doc.text(), "[S]\r\nb=2\r\nc=30\r\n");
}

TEST(IniWrite, NewFileStartsWithItsSection) {
  IniDocument doc;
  doc.WriteSetting("Main", "ComPort", "1");
  EXPECT_EQ(doc.text(), "[Main]\r\nComPort=1\r\n");
}

TEST(IniFile, SingleKeyAccessThroughFiles) {
  TempDir dir;
  ScriptedUi ui;
  auto f = dir / "korvo.ini";
  EXPECT_EQ(ReadSetting(ui, "Main", "ComPort", f), "");  // missing file reads empty
  WriteSetting(ui, "Main", "ComPort", "3", f);
  WriteSetting(ui, "Main", "TxTemp", "200", f);
  EXPECT_EQ(ReadSetting(ui, "main", "comport", f), "3");
  EXPECT_EQ(readFile(f), "[Main]\r\nComPort=3\r\nTxTemp=200\r\n");
  EXPECT_TRUE(ui.events.empty());
}

TEST(IniFile, FailuresAreReportedAndLeaveNothingHalfWritten) {
  TempDir dir;
  ScriptedUi ui;
  auto folder = dir / "a-folder.dat";
  std::filesystem::create_directory(folder);
  EXPECT_EQ(ReadSetting(ui, "Main", "ComPort", folder), "");
  WriteSetting(ui, "Main", "ComPort", "1", folder);
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "***** KORVO SYSTEM ERROR *****");
  EXPECT_NE(boxes[0].text.find("Location = Declarations: ReadSetting\r\n"), std::string::npos);
  EXPECT_NE(boxes[1].text.find("Location = Declarations: WriteSetting\r\n"), std::string::npos);
  EXPECT_NE(boxes[1].text.find(folder.string()), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST(IniFile, ReadOnlyFolderKeepsTheOldFileWhole) {
  TempDir dir;
  auto f = dir / "x.dat";
  writeFile(f, "[A]\r\nx=1\r\n");
  auto doc = IniDocument::load(f);
  doc.WriteSetting("A", "x", "2");
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_THROW(doc.save(f), KorvoError);
  } else {
    // Root writes into any folder: the save is tried by the unprivileged user nobody, in a
    // child process, on a folder that nobody owns and may not write.
    constexpr uid_t kNobody = 65534;
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
      try {
        doc.save(f);
        ::_exit(1);
      } catch (const KorvoError&) {
        ::_exit(0);
      } catch (...) {
        ::_exit(2);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "root here cannot become user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save went through; 2: it failed with another error";
  }
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(readFile(f), "[A]\r\nx=1\r\n");
}

TEST(IniFile, SaveReplacesAtomicallyAndKeepsPermissions) {
  TempDir dir;
  auto f = dir / "x.dat";
  writeFile(f, "[A]\nx=1\n");
  ::chmod(f.c_str(), 0640);
  auto doc = IniDocument::load(f);
  doc.WriteSetting("A", "x", "2");
  doc.save(f);
  EXPECT_EQ(readFile(f), "[A]\r\nx=2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No temporary file is left behind.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(IniFile, BinaryAndOversizedFiles) {
  TempDir dir;
  // Binary rubbish parses without trouble and yields nothing useful.
  std::string junk;
  for (int i = 0; i < 100000; ++i) junk += static_cast<char>((i * 7919) % 256);
  writeFile(dir / "junk.dat", junk);
  auto doc = IniDocument::load(dir / "junk.dat");
  EXPECT_EQ(doc.ReadSetting("Timers", "HangTime(1)"), "");
  // A file past the limit is refused instead of being read into memory.
  {
    std::ofstream big(dir / "big.dat", std::ios::binary);
    big.seekp(static_cast<std::streamoff>(kMaxIniFileBytes) + 10);
    big.put('x');
  }
  EXPECT_THROW(IniDocument::load(dir / "big.dat"), KorvoError);
}

}  // namespace
}  // namespace korvo
