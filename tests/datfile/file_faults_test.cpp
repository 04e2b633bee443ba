// Files the way people really have them: links, read-only files, pipes and devices where a
// file was expected, leftovers of a killed save, byte-order marks and hand-edited repeats.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <functional>

#include "datfile/dat_load.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "model/version.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The earlier content of every save scene; a successful save changes x to 2.
const std::string kOld = "[A]\r\nx=1\r\n";

// Sorted, so listings compare regardless of the order the folder returns them in.
std::vector<std::string> entriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What a save is asked to replace, and what must hold afterwards.
struct SaveCase {
  // Also serves as the gtest parameter name when the suite is instantiated.
  const char* name;
  // Builds the scene in the folder; returns the path the save is given.
  std::function<fs::path(const fs::path& dir)> scene;
  // "" when the save must succeed; else a piece of its message.
  const char* refusal;
  // Checks the scene afterwards.
  std::function<void(const fs::path& dir)> after;
};

// A save that put a new file in the link's place would replace the link with a regular file, so
// the link must still exist and keep its exact target text.
void expectLinkTo(const fs::path& link, const fs::path& to) {
  EXPECT_TRUE(fs::is_symlink(link)) << link << " is no longer a link";
  EXPECT_EQ(fs::read_symlink(link), to);
}

const SaveCase kSaveCases[] = {
    {"LinkUpdatesTheFileItPointsTo",
     [](const fs::path& d) {
       writeFile(d / "real.dat", kOld);
       fs::create_symlink("real.dat", d / "link.dat");
       return d / "link.dat";
     },
     "",
     [](const fs::path& d) {
       // The save went through the link into real.dat, and the link itself is unchanged.
       expectLinkTo(d / "link.dat", "real.dat");
       EXPECT_EQ(readFile(d / "real.dat"), "[A]\r\nx=2\r\n");
     }},
    {"ChainOfLinksAcrossFolders",
     [](const fs::path& d) {
       fs::create_directory(d / "store");
       writeFile(d / "store" / "real.dat", kOld);
       fs::create_symlink("real.dat", d / "store" / "inner.dat");
       fs::create_symlink(d / "store" / "inner.dat", d / "outer.dat");
       return d / "outer.dat";
     },
     "",
     [](const fs::path& d) {
       // The outer link keeps its absolute target and the inner link its relative one: the save
       // followed the whole chain and replaced only real.dat.
       expectLinkTo(d / "outer.dat", d / "store" / "inner.dat");
       expectLinkTo(d / "store" / "inner.dat", "real.dat");
       EXPECT_EQ(readFile(d / "store" / "real.dat"), "[A]\r\nx=2\r\n");
       // No temporary file is left in the target's own folder either, which the loop over the top
       // folder would not see.
       EXPECT_EQ(entriesOf(d / "store"), (std::vector<std::string>{"inner.dat", "real.dat"}));
     }},
    {"DanglingLinkCreatesItsTarget",
     [](const fs::path& d) {
       // The relative link points at nothing, so the save must create new.dat beside it and keep
       // the link.
       fs::create_symlink("new.dat", d / "link.dat");
       return d / "link.dat";
     },
     "",
     [](const fs::path& d) {
       expectLinkTo(d / "link.dat", "new.dat");
       EXPECT_EQ(readFile(d / "new.dat"), "[A]\r\nx=2\r\n");
     }},
    {"ReadOnlyFileIsRefused",
     [](const fs::path& d) {
       writeFile(d / "ro.dat", kOld);
       ::chmod((d / "ro.dat").c_str(), 0444);
       return d / "ro.dat";
     },
     "ro.dat: the file is read-only",
     [](const fs::path& d) {
       EXPECT_EQ(readFile(d / "ro.dat"), kOld);
       // A refused save must not even loosen the mode to get its write done: 0444 must remain.
       struct stat st {};
       ASSERT_EQ(::stat((d / "ro.dat").c_str(), &st), 0);
       EXPECT_EQ(st.st_mode & 0777, 0444u);
     }},
    {"ReadOnlyFileBehindALinkIsRefused",
     [](const fs::path& d) {
       writeFile(d / "ro.dat", kOld);
       ::chmod((d / "ro.dat").c_str(), 0444);
       // The refusal message names the link and then what it points to.
       fs::create_symlink("ro.dat", d / "link.dat");
       return d / "link.dat";
     },
     "link.dat (a link to ",
     [](const fs::path& d) {
       EXPECT_EQ(readFile(d / "ro.dat"), kOld);
       expectLinkTo(d / "link.dat", "ro.dat");
     }},
    {"PipeIsRefused",
     [](const fs::path& d) {
       ::mkfifo((d / "pipe.dat").c_str(), 0644);
       return d / "pipe.dat";
     },
     "pipe.dat: it is a named pipe",
     [](const fs::path& d) { EXPECT_EQ(fs::status(d / "pipe.dat").type(), fs::file_type::fifo); }},
    {"DeviceBehindALinkIsRefused",
     [](const fs::path& d) {
       // The link leads to a device; the save is refused and the link is kept.
       fs::create_symlink("/dev/null", d / "null.dat");
       return d / "null.dat";
     },
     "it is a device",
     [](const fs::path& d) { expectLinkTo(d / "null.dat", "/dev/null"); }},
    {"FolderIsRefused",
     [](const fs::path& d) {
       fs::create_directory(d / "folder.dat");
       return d / "folder.dat";
     },
     "folder.dat: it is a folder",
     [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "folder.dat")); }},
};

class SaveUnderFault : public ::testing::TestWithParam<SaveCase> {};

// Each case must either replace exactly what the scene allows or throw with its reason, and in
// both cases no dot-prefixed leftover may remain.
TEST_P(SaveUnderFault, ReplacesOnlyWhatItMayAndLeavesNoTemporaryFile) {
  const SaveCase& c = GetParam();
  TempDir dir;
  const fs::path target = c.scene(dir.path());
  const auto before = entriesOf(dir.path());
  IniDocument doc = IniDocument::parse(kOld);
  doc.WriteSetting("A", "x", "2");
  // A non-empty refusal means the save must throw a KorvoError whose message contains it.
  if (*c.refusal) {
    try {
      doc.save(target);
      ADD_FAILURE() << "the save was not refused";
    } catch (const KorvoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  } else {
    EXPECT_NO_THROW(doc.save(target));
  }
  // The check runs after both outcomes, so a refused save is also shown to have left its scene as
  // it was.
  c.after(dir.path());
  // Nothing but the scene itself (and a file a dangling link asked for).
  for (const auto& name : entriesOf(dir.path()))
    EXPECT_NE(name.rfind(".", 0), 0u) << "left behind: " << name;
  // After a refusal the listing must match the one taken before the save: nothing was created, not
  // even a link's target.
  if (*c.refusal) EXPECT_EQ(entriesOf(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, SaveUnderFault, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveUnderFault, TheFailureBoxSaysTheFileIsUntouchedAndWhy) {
  TempDir dir;
  const fs::path dat = dir / "ro.dat";
  writeFile(dat, kOld);
  ::chmod(dat.c_str(), 0444);
  ScriptedUi ui;
  Configuration cfg;
  FillDefaults(cfg);
  cfg.DatFilePath = dat.string();
  cfg.Saved = false;
  EXPECT_FALSE(FileWrite(cfg, ui));
  EXPECT_FALSE(cfg.Saved);
  EXPECT_EQ(readFile(dat), kOld);
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].title, "***** KORVO SYSTEM ERROR *****");
  // The whole box text is compared with what fileWriteFailureText builds from the path and the
  // read-only cause.
  EXPECT_EQ(boxes[1].text, fileWriteFailureText(dat.string(), "Cannot write " + dat.string() + ": the file is read-only"));
  EXPECT_NE(boxes[1].text.find("THE dat FILE WAS NOT CHANGED"), std::string::npos);
  // The wording for a damaged file must be absent, because the file still holds kOld.
  EXPECT_EQ(boxes[1].text.find("INCOMPLETE OR ERRONEOUS"), std::string::npos);
}

TEST(SaveUnderFault, AsRootAnotherUsersFileKeepsItsOwnerGroupAndPermissions) {
  // Only root can give the file another owner, so the test is skipped for other users.
  if (::geteuid() != 0) GTEST_SKIP() << "only root may save over another user's file";
  TempDir dir;
  const fs::path f = dir / "theirs.dat";
  writeFile(f, kOld);
  ASSERT_EQ(::chown(f.c_str(), 12345, 23456), 0);
  ::chmod(f.c_str(), 0640);
  IniDocument doc = IniDocument::load(f);
  doc.WriteSetting("A", "x", "2");
  doc.save(f);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  // The owner, the group and mode 0640 all carry over to the rewritten file.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(readFile(f), "[A]\r\nx=2\r\n");
}

TEST(SaveUnderFault, LeftoversOfAKilledSaveGoWithTheNextSave) {
  TempDir dir;
  const fs::path f = dir / "x.dat";
  writeFile(f, kOld);
  // Two saves of x.dat that were killed, one that is still writing (it holds its lock), a
  // killed save of another file, and files that merely look alike.
  writeFile(dir / ".x.dat.Ab3xYz", "half");
  writeFile(dir / ".x.dat.000000", "");
  writeFile(dir / ".x.dat.Live01", "busy");
  // This descriptor holds an exclusive flock, as a save still in progress would, so the save must
  // leave .x.dat.Live01 alone.
  int live = ::open((dir / ".x.dat.Live01").c_str(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  writeFile(dir / ".y.dat.Ab3xYz", "other");
  writeFile(dir / ".x.dat.toolong1", "mine");
  writeFile(dir / "x.dat.Ab3xYz", "visible");
  // And one killed for real, with its temporary file open and locked as a save holds it.
  pid_t saver = ::fork();
  // The child writes part of a record into a dot-prefixed mkstemp file and kills itself while
  // holding the lock; _exit(1) runs only if a step failed, and the WIFSIGNALED check then fails.
  if (saver == 0) {
    std::string tmpl = (dir / ".x.dat.XXXXXX").string();
    int fd = ::mkstemp(tmpl.data());
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::write(fd, "[A]\r\nx=", 6) == 6) ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  // The child died, so the kernel closed its descriptor and released its flock, and its temporary
  // file is now unlocked.
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  ASSERT_TRUE(WIFSIGNALED(status));
  // x.dat, six hand-made files and the child's temporary file make eight.
  EXPECT_EQ(entriesOf(dir.path()).size(), 8u);

  IniDocument doc = IniDocument::load(f);
  doc.WriteSetting("A", "x", "2");
  // The save removes only unlocked entries named "." plus "x.dat." plus six characters, which
  // means the two killed saves and the child's file.
  doc.save(f);
  ::close(live);
  // These stay: the locked file, a suffix of seven characters, another file's leftover, and a name
  // without the leading dot.
  EXPECT_EQ(entriesOf(dir.path()),
            (std::vector<std::string>{".x.dat.Live01", ".x.dat.toolong1", ".y.dat.Ab3xYz", "x.dat", "x.dat.Ab3xYz"}));
  EXPECT_EQ(readFile(f), "[A]\r\nx=2\r\n");
}

// ---------------------------------------------------------------------------------------
// Reading: only regular files, refused at once otherwise.

struct OpenCase {
  const char* name;
  std::function<fs::path(const fs::path& dir)> scene;
  const char* why;
};

const OpenCase kOpenCases[] = {
    {"Pipe",
     [](const fs::path& d) {
       ::mkfifo((d / "p.dat").c_str(), 0644);
       return d / "p.dat";
     },
     "it is a named pipe"},
    {"Folder",
     [](const fs::path& d) {
       fs::create_directory(d / "f.dat");
       return d / "f.dat";
     },
     "it is a folder"},
    {"DeviceBehindALink",
     [](const fs::path& d) {
       fs::create_symlink("/dev/zero", d / "z.dat");
       return d / "z.dat";
     },
     "it is a device"},
};

class OpenNonFile : public ::testing::TestWithParam<OpenCase> {};

// The type check comes before any read: a fifo would wait for a writer and /dev/zero never ends.
TEST_P(OpenNonFile, IsRefusedAtOnceWithTheReason) {
  TempDir dir;
  const fs::path p = GetParam().scene(dir.path());
  // The reason that notARegularFile returns must start with the expected words, and the load's
  // error must contain them too.
  EXPECT_EQ(notARegularFile(p).rfind(GetParam().why, 0), 0u) << notARegularFile(p);
  try {
    IniDocument::load(p);
    ADD_FAILURE() << "read as a file";
  } catch (const KorvoError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().why), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenNonFile, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The load: a byte-order mark, and repeated sections and keys.

struct LoadRun {
  // dat and log are built from dir, so dir must stay declared first, since members are initialized
  // in declaration order.
  TempDir dir;
  fs::path dat = dir / "x.dat";
  fs::path log = dir / "error.log";
  ScriptedUi ui;
  VirtualClock clock;
  Configuration cfg;
  LoadCounts counts;
  LoadResult run(const std::string& text) {
    writeFile(dat, text);
    cfg.DatFilePath = dat.string();
    // counts receives the error and warning totals and the report text that the tests check.
    return FileLoad(cfg, ui, clock, log, {}, &counts);
  }
};

// A clean file as the writer makes it, with LF or CR LF line ends.
std::string cleanDat() {
  Configuration cfg;
  FillDefaults(cfg);
  // With the current firmware version the load has nothing to ask, so the tests see no boxes.
  cfg.FirmwareVersion = CurrentFirmwareVersion();
  IniDocument doc;
  writeRecord(cfg, doc);
  return doc.text();
}

TEST(OpenNonFile, AnErrorLogThatIsAPipeFailsTheLoadAtItsStepInsteadOfWaiting) {
  LoadRun l;
  // Opening a fifo for writing with no reader would block, so the load must fail at its Open Error
  // File step with one box.
  ASSERT_EQ(::mkfifo(l.log.c_str(), 0644), 0);
  EXPECT_EQ(l.run(cleanDat()), LoadResult::Failed);
  auto boxes = l.ui.messages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Location = Declarations: FileLoad: Open Error File\r\n"), std::string::npos);
  EXPECT_NE(boxes[0].text.find("it is a named pipe"), std::string::npos) << boxes[0].text;
}

TEST(LoadByteOrderMark, IsSkippedAndASaveWritesOneVersionSection) {
  LoadRun l;
  // The UTF-8 byte-order mark before [Version] must not count as part of the section name.
  ASSERT_EQ(l.run("\xEF\xBB\xBF" + cleanDat()), LoadResult::Loaded);
  EXPECT_EQ(l.counts.errors + l.counts.warnings, 0) << l.counts.report;
  EXPECT_TRUE(l.ui.messages().empty());  // no question about a missing firmware version
  EXPECT_EQ(l.cfg.FirmwareVersion, CurrentFirmwareVersion());
  ASSERT_TRUE(FileWrite(l.cfg, l.ui));
  const std::string saved = readFile(l.dat);
  EXPECT_EQ(saved.rfind("[Version]\r\n", 0), 0u);
  // A single [Version] section shows that the mark did not turn the first section into a second,
  // unknown one.
  EXPECT_EQ(saved.find("[Version]", 1), std::string::npos);
  // The save writes no mark, and the result equals the clean file byte for byte.
  EXPECT_EQ(saved, cleanDat());
}

// A missing piece adds a test failure and returns the text unchanged.
std::string replaceOnce(std::string s, const std::string& from, const std::string& to) {
  size_t p = s.find(from);
  EXPECT_NE(p, std::string::npos) << from;
  if (p != std::string::npos) s.replace(p, from.size(), to);
  return s;
}

size_t lineOf(const std::string& text, const std::string& piece) {
  size_t p = text.find(piece);
  // The count is 1-based: a piece on the first line, with no newline before it, gives 1.
  return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(p), '\n')) + 1;
}

struct RepeatCase {
  const char* name;
  // The clean file changed by hand: a repeat inserted.
  std::function<std::string(const std::string& clean)> edit;
  // What the single warning says; {L} is the ignored line, {F} the one read.
  std::vector<std::string> lines;
  const char* firstPiece;   // the text of the line that is read
  const char* ignoredPiece; // the text of the ignored line
};

// The repeats differ from the originals only in letter case, so keys and sections match without
// regard to case.
const RepeatCase kRepeatCases[] = {
    {"RepeatedKey",
     [](const std::string& c) { return replaceOnce(c, "HangTime(2)=50\r\n", "HangTime(2)=50\r\nhangtime(2)=99\r\n"); },
     {"Repeated key -- DAT item: hangtime(2) in section [Timers], line {L}", "Value ignored is '99'",
      "Only the first hangtime(2) (line {F}) is read"},
     "HangTime(2)=50", "hangtime(2)=99"},
    {"RepeatedSection",
     [](const std::string& c) { return c + "[timers]\r\nHangTime(2)=99\r\n"; },
     {"Repeated section [timers] -- DAT file line {L}",
      "Only the first [timers] section (line {F}) is read; every key of this one is ignored"},
     "[Timers]", "[timers]"},
};

class LoadRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(LoadRepeats, TheFirstWinsAndOneWarningNamesTheIgnoredLine) {
  const RepeatCase& c = GetParam();
  LoadRun l;
  const std::string text = c.edit(cleanDat());
  ASSERT_EQ(l.run(text), LoadResult::Loaded);
  // The first value, 50, wins in both cases; the later 99 is never read.
  EXPECT_EQ(l.cfg.HangTime[2], "50");
  EXPECT_EQ(l.counts.errors, 0);
  EXPECT_EQ(l.counts.warnings, 1);
  std::string expected = "\r\n******************************************\r\nWARNING ONLY\r\n";
  for (size_t i = 0; i < c.lines.size(); ++i) expected += c.lines[i] + "\r\n";
  // The line numbers come from the edited text, so the expected warning follows wherever the
  // writer put the lines.
  expected = replaceOnce(expected, "{L}", std::to_string(lineOf(text, c.ignoredPiece)));
  expected = replaceOnce(expected, "{F}", std::to_string(lineOf(text, c.firstPiece)));
  const std::string log = readFile(l.log);
  // The header ends with CR LF and each entry begins with one, so the first blank line marks where
  // the entry starts, and the +2 keeps the entry's leading CR LF.
  EXPECT_EQ(log.substr(log.find("\r\n\r\n") + 2), expected);
  // The report that the load hands back is exactly the log file's text.
  EXPECT_EQ(l.counts.report, log);
}

INSTANTIATE_TEST_SUITE_P(HandEdited, LoadRepeats, ::testing::ValuesIn(kRepeatCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvo
