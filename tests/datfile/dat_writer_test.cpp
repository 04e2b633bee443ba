#include "datfile/dat_writer.h"

#include <gtest/gtest.h>

#include "datfile/ini_file.h"
#include "model/configuration.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A record in which every setting holds a value of its own, so that a key written under
// the wrong name or from the wrong field shows.
void fillDistinct(Configuration& cfg) {
  int n = 0;
  forEachSettingValue(true, false, [&](const SettingDef& def, int i, int j) {
    def.ref(cfg, i, j) = "v" + std::to_string(++n);
  });
}

// The key lines of a file in order, as "key=value".
std::vector<std::string> keyLines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t e = text.find("\r\n", start);
    std::string line = text.substr(start, e - start);
    start = e + 2;
    if (!line.empty() && line[0] != '[') out.push_back(line);
  }
  return out;
}

TEST(FileWrite, EveryWrittenSettingReadsBackFromItsKey) {
  TempDir dir;
  ScriptedUi ui;
  Configuration cfg;
  cfg.HasRTC = true;
  fillDistinct(cfg);
  cfg.FirmwareVersion = " 552 ";
  cfg.DatFilePath = (dir / "all.dat").string();
  Configuration before = cfg;
  ASSERT_TRUE(FileWrite(cfg, ui));

  auto doc = IniDocument::load(cfg.DatFilePath);
  EXPECT_EQ(doc.ReadSetting("Version", "KorvoVersion"), "5.52");
  EXPECT_EQ(doc.ReadSetting("Version", "FirmwareVersion"), "552");
  EXPECT_EQ(doc.ReadSetting("Version", "HasRTC"), "1");
  int written = 0;
  forEachSettingValue(true, true, [&](const SettingDef& def, int i, int j) {
    std::string expected = def.ref(before, i, j);
    if (def.id == SettingId::NewPortUnlock || def.id == SettingId::NewLock || def.id == SettingId::NewTerminator)
      expected = "";
    EXPECT_EQ(doc.ReadSetting(def.section, datKey(def, i, j)), expected) << datKey(def, i, j);
    ++written;
  });
  // Every key line of the file is one of those settings or a header item.
  EXPECT_EQ(keyLines(readFile(cfg.DatFilePath)).size(), static_cast<size_t>(written + 3));
}

TEST(FileWrite, KeysFollowTheWritersOrder) {
  TempDir dir;
  ScriptedUi ui;
  Configuration cfg;
  FillDefaults(cfg);
  cfg.DatFilePath = (dir / "order.dat").string();
  ASSERT_TRUE(FileWrite(cfg, ui));
  auto lines = keyLines(readFile(cfg.DatFilePath));
  auto pos = [&](const std::string& key) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(key + "=", 0) == 0) return static_cast<long>(i);
    ADD_FAILURE() << key << " not written";
    return -1L;
  };
  // Within one section the file keeps the order of writing: port 1's timer keys, then port 2's.
  EXPECT_LT(pos("KerchunkTime(1)"), pos("IDSpeakTime(1)"));
  EXPECT_LT(pos("AnnounceTime(1)"), pos("HangTime(2)"));
  EXPECT_LT(pos("HangTime(3)"), pos("AuxTime(1)"));
  EXPECT_LT(pos("P3MessageNum(1)"), pos("P1MessageNum(2)"));
  // Courtesy tones: tone by tone, ports inside, sixteen keys each.
  EXPECT_EQ(pos("P1Delay1(1)") + 16, pos("P2Delay1(1)"));
  EXPECT_EQ(pos("P3Delay1(1)") + 16, pos("P1Delay1(2)"));
  EXPECT_EQ(pos("P1Tone7(1)") + 1, pos("P1Tone8(1)"));
  EXPECT_LT(pos("Macro(1)") + 1, pos("ShortMacro(1)"));
  EXPECT_EQ(pos("Macro(1)") + 1, pos("MacroCode(1)"));
  EXPECT_EQ(pos("CurrentPortUnlock(1)") + 1, pos("NewPortUnlock(1)"));
  EXPECT_LT(pos("DTMFSpeech"), pos("CurrentPortUnlock(1)"));
  EXPECT_EQ(pos("Lock") + 1, pos("NewLock"));
  EXPECT_EQ(pos("NewLock") + 2, pos("NewTerminator"));
  // The file starts with the header.
  EXPECT_EQ(lines[0], "KorvoVersion=5.52");
}

TEST(FileWrite, WriteTimeChanges) {
  TempDir dir;
  ScriptedUi ui;
  Configuration cfg;
  FillDefaults(cfg);
  cfg.P2MessageNum[3] = "0";
  cfg.Hours[4] = "99";
  cfg.MessageMacro[7] = "";
  cfg.NewPortUnlock[2] = "1234";
  cfg.NewLock = "9";
  cfg.NewTerminator = "#";
  cfg.DatFilePath = (dir / "t.dat").string();
  ASSERT_TRUE(FileWrite(cfg, ui));
  auto doc = IniDocument::load(cfg.DatFilePath);
  EXPECT_EQ(doc.ReadSetting("PortSwitches", "P2MessageNum(3)"), "90");
  EXPECT_EQ(cfg.P2MessageNum[3], "90");
  EXPECT_EQ(doc.ReadSetting("Scheduler", "Hours(4)"), "0A");
  EXPECT_EQ(cfg.Hours[4], "99");  // the record keeps "every hour"
  EXPECT_EQ(doc.ReadSetting("MessageMacros", "MessageMacro(7)"), "NONE STORED");
  EXPECT_EQ(cfg.MessageMacro[7], "NONE STORED");
  EXPECT_EQ(doc.find("Unlock", "NewPortUnlock(2)"), "");
  EXPECT_EQ(cfg.NewPortUnlock[2], "");
  EXPECT_EQ(cfg.NewLock, "");
  EXPECT_EQ(cfg.NewTerminator, "");
}

TEST(FileWrite, WithoutClockOptionHigherSlotsStayUntouched) {
  TempDir dir;
  ScriptedUi ui;
  auto path = dir / "rtc.dat";
  Configuration cfg;
  cfg.HasRTC = true;
  FillDefaults(cfg);
  cfg.FreqString[11] = "1470001";
  cfg.DatFilePath = path.string();
  ASSERT_TRUE(FileWrite(cfg, ui));
  cfg.HasRTC = false;
  cfg.FreqString[11] = "1111111";
  cfg.DTMF[21] = "1 2";
  cfg.MessageMacro[41] = "HELLO";
  cfg.FreqString[10] = "1460003";
  ASSERT_TRUE(FileWrite(cfg, ui));
  auto doc = IniDocument::load(path);
  EXPECT_EQ(doc.ReadSetting("Version", "HasRTC"), "0");
  EXPECT_EQ(doc.ReadSetting("Remote", "FreqString(10)"), "1460003");
  EXPECT_EQ(doc.ReadSetting("Remote", "FreqString(11)"), "1470001");  // left from the earlier save
  EXPECT_EQ(doc.ReadSetting("DTMF", "DTMF(21)"), "NONE STORED");
  EXPECT_EQ(doc.ReadSetting("MessageMacros", "MessageMacro(41)"), "NONE STORED");
}

TEST(FileWrite, KeepsKeysItDoesNotOwnAndSavingTwiceGivesTheSameFile) {
  TempDir dir;
  ScriptedUi ui;
  auto path = dir / "keep.dat";
  writeFile(path, "[Version]\r\nDVRWrite=1\r\n[Unlock]\r\nCommandPrefix=123\r\n[Mine]\r\nNote=hello\r\n");
  Configuration cfg;
  FillDefaults(cfg);
  cfg.DatFilePath = path.string();
  ASSERT_TRUE(FileWrite(cfg, ui));
  std::string first = readFile(path);
  ASSERT_TRUE(FileWrite(cfg, ui));
  EXPECT_EQ(readFile(path), first);
  auto doc = IniDocument::load(path);
  EXPECT_EQ(doc.ReadSetting("Version", "DVRWrite"), "1");
  EXPECT_EQ(doc.ReadSetting("Unlock", "CommandPrefix"), "123");
  EXPECT_EQ(doc.ReadSetting("Mine", "Note"), "hello");
}

TEST(FileWrite, ShowsPleaseWaitLetsEventsRunAndSetsTheSavedFlag) {
  TempDir dir;
  ScriptedUi ui;
  Configuration cfg;
  FillDefaults(cfg);
  cfg.Saved = false;
  cfg.DatFilePath = (dir / "w.dat").string();
  ASSERT_TRUE(FileWrite(cfg, ui));
  EXPECT_TRUE(cfg.Saved);
  ASSERT_GE(ui.events.size(), 2u);
  EXPECT_EQ(ui.events.front().kind, UiEvent::Kind::PleaseWaitShown);
  EXPECT_EQ(ui.events.front().title, "Saving Database");
  EXPECT_EQ(ui.events.front().text, "Please wait while your database is saved");
  EXPECT_EQ(ui.events.back().kind, UiEvent::Kind::PleaseWaitHidden);
  EXPECT_TRUE(ui.messages().empty());
  // Once per index of every loop (no clock option): a few hundred times.
  EXPECT_GT(ui.processEventsCalls, 500);
}

TEST(FileWrite, FailureReportsKeepsTheOldFileAndLeavesSavedFalse) {
  TempDir dir;
  ScriptedUi ui;
  Configuration cfg;
  FillDefaults(cfg);
  cfg.Saved = false;
  auto folder = dir / "folder.dat";
  std::filesystem::create_directory(folder);
  cfg.DatFilePath = folder.string();
  EXPECT_FALSE(FileWrite(cfg, ui));
  EXPECT_FALSE(cfg.Saved);
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "***** KORVO SYSTEM ERROR *****");
  EXPECT_NE(boxes[0].text.find("Location = Declarations: FileWrite\r\n"), std::string::npos);
  EXPECT_EQ(boxes[1].icon, Icon::Critical);
  EXPECT_EQ(boxes[1].buttons, Buttons::Ok);
  EXPECT_EQ(boxes[1].title, "***** KORVO SYSTEM ERROR *****");
  // The box tells the truth: the save never touched the file, and why it failed.
  EXPECT_EQ(boxes[1].text,
            "An error occurred while writing data to dat file:\r\n\r\n" + folder.string() +
                "\r\n\r\nCannot write " + folder.string() + ": it is a folder\r\n\r\n"
                "THE dat FILE WAS NOT CHANGED: it still holds what it held before this save.\r\n"
                "Your changes are not saved yet.  Put right the cause above, or save to another file with Save As.\r\n"
                "If the error continues, please notify Norvane and make sure you give them the information above.");
  EXPECT_EQ(ui.events.back().kind, UiEvent::Kind::PleaseWaitHidden);

  // A missing folder fails the same way and creates nothing.
  ScriptedUi ui2;
  cfg.DatFilePath = (dir / "no" / "such" / "x.dat").string();
  EXPECT_FALSE(FileWrite(cfg, ui2));
  EXPECT_EQ(ui2.messages().size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// A line break inside a value would start a key or a section of its own in the file: the
// save refuses the record, names the setting, and the file keeps what it held.
TEST(FileWrite, ALineBreakInAValueIsRefusedAndTheFileStaysWhole) {
  for (const char* breakText : {"\n", "\r", "\r\n"}) {
    TempDir dir;
    ScriptedUi ui;
    Configuration cfg;
    FillDefaults(cfg);
    cfg.DatFilePath = (dir / "x.dat").string();
    ASSERT_TRUE(FileWrite(cfg, ui));
    const std::string before = readFile(dir / "x.dat");
    cfg.AutoDial[7] = std::string("12") + breakText + "[X]" + breakText + "Lock=9";
    cfg.Saved = false;
    ScriptedUi ui2;
    EXPECT_FALSE(FileWrite(cfg, ui2));
    EXPECT_FALSE(cfg.Saved);
    EXPECT_EQ(readFile(dir / "x.dat"), before);
    ASSERT_EQ(ui2.messages().size(), 2u);
    EXPECT_NE(ui2.messages()[1].text.find("AutoDial(7)"), std::string::npos) << ui2.messages()[1].text;
    // Nothing of the record changed on the way either.
    EXPECT_EQ(cfg.AutoDial[7], std::string("12") + breakText + "[X]" + breakText + "Lock=9");
  }
}

}  // namespace
}  // namespace korvo
