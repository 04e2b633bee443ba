/*
 * Tests the download command and the import of memory files. DownloadFromController runs against a
 * simulated controller served on a device path, and ImportMemoryFiles runs against capture files
 * written into a temporary folder. A ScriptedUi gives answers, either by question id or in turn,
 * and records every message, progress window, file dialog and beep as events that the tests read
 * back by kind. The download fixture opens a DAT file without rewriting it and uploads a copy
 * through a second ControllerLink. It then downloads through `link`, which writes into the same
 * `cfg` the assertions inspect. Results are checked through record differences, the files written,
 * the error log, korvo.ini and the order of the dialogs.
 */
#include "download/download_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "datfile/app_settings.h"
#include "datfile/dat_writer.h"
#include "datfile/ini_file.h"
#include "download/memory_coverage.h"
#include "download/memory_map.h"
#include "download/option_memories.h"
#include "link/controller_link.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "support/scripted_ui.h"
#include "platform/sound_output.h"
#include "program/upload.h"
#include "sim/simulator.h"
#include "support/test_support.h"

namespace korvo {
namespace {

namespace fs = std::filesystem;

// Sound output that plays nothing and always reports success, so the links built here need no
// audio device.
class SilentSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

// The sample DAT file, found in the examples folder named by the KORVO_EXAMPLES_DIR macro; both
// fixtures load it read-only.
const std::string kSample = std::string(KORVO_EXAMPLES_DIR) + "/sample.dat";

// Returns, in the order recorded, the titles of every UI event of one kind. Message boxes keep
// their title inside `box`, while other events keep it in `title`, so the field read depends on
// the kind.
std::vector<std::string> titles(const ScriptedUi& ui, UiEvent::Kind kind) {
  std::vector<std::string> out;
  for (const auto& e : ui.events)
    if (e.kind == kind) out.push_back(kind == UiEvent::Kind::Message ? e.box.title : e.title);
  return out;
}

// Reduces a difference list to its keys, so a test can state which settings differ without
// depending on their order.
std::set<std::string> keysOf(const std::vector<SettingDifference>& diffs) {
  std::set<std::string> keys;
  for (const auto& d : diffs) keys.insert(d.key);
  return keys;
}

// Each test gets a fresh simulator, server, temporary folder and UI, so records, captures and logs
// never carry over between tests.
class DownloadCommandTest : public ::testing::Test {
 protected:
  // The simulator gets its record before the server is made, and the port-device lambda reads
  // `device` when a port is opened, so every transfer on COM 1 reaches this server.
  void SetUp() override {
    Configuration blank;
    blank.HasRTC = true;
    ClearConfiguration(blank);  // the controller holds nothing until it is programmed
    sim.setRecord(blank);
    server = std::make_unique<SimulatorServer>(sim);
    device = server->devicePath();
    // COM 1 is used because port 0 is the radio link, which the command refuses (see the "radio
    // link" case below).
    link.setComPort(1);
    link.setPortDevice([this](int) { return device; });
    // The clock board's passes wait 250 ms on the clock: let the controller keep pace.
    options.pollWaitMs = 50;
  }

  // Opens a DAT file as the user would; the file itself is left as it is.
  void open(const std::string& file) {
    // The path is set first because FileLoad reads which file to open from the record itself.
    cfg.DatFilePath = file;
    LoadOptions readOnly;
    // With writeBack off, FileLoad leaves the DAT file untouched, so the shared sample stays the
    // same for every test.
    readOnly.writeBack = false;
    ASSERT_EQ(FileLoad(cfg, ui, clock, dir / "open.log", readOnly), LoadResult::Loaded);
    // Clearing the events leaves only the download's own dialogs for the assertions that follow.
    ui.events.clear();
  }

  // A complete upload of what is open, track tables included when the file says so.
  void programTheController() {
    // A copy is uploaded, so `cfg` keeps exactly what was loaded and can later be compared with
    // the downloaded result.
    Configuration up = cfg;
    // DVRWrite follows the file's menu setting, which decides whether the track tables go up with
    // the rest.
    up.DVRWrite = cfg.Menus.dvrWrite;
    // A link of its own, bound to the copy, but reaching the same simulator through the same
    // device path.
    ControllerLink upLink(ui, clock, port, sound, up);
    upLink.setComPort(1);
    upLink.setPortDevice([this](int) { return device; });
    UploadOptions o;
    o.persistCodes = false;
    // ASSERT ends the helper's test at once if the upload fails, since nothing after it would mean
    // anything.
    ASSERT_TRUE(Uploader(up, upLink, ui, o).CompleteUpload(false, false));
    ui.events.clear();
  }

  // Runs the command on `cfg` through `link`, writing into the temp folder. The choices are asked
  // through the scripted UI, and the hooks default to none.
  CommandOutcome download(const ShellHooks& hooks = {}) {
    return DownloadFromController(cfg, link, dir.path(), AskedDownloadChoices(ui), hooks, options);
  }

  test::TempDir dir;
  ControllerSimulator sim;
  std::unique_ptr<SimulatorServer> server;
  std::string device;
  ScriptedUi ui;
  VirtualClock clock;
  PosixSerialPort port;
  SilentSound sound;
  Configuration cfg;
  // Bound to `cfg`, so a download fills the record the tests read. It is declared after `cfg`, so
  // `cfg` is already constructed when the link takes it.
  ControllerLink link{ui, clock, port, sound, cfg};
  TransferOptions options;
};

TEST_F(DownloadCommandTest, TheSampleComesBackWhereverTheMemoriesHoldIt) {
  // The loaded sample is kept as `source`, so the record after the download can be compared with
  // it.
  open(kSample);
  const Configuration source = cfg;
  programTheController();

  std::vector<std::string> calls;
  ShellHooks hooks;
  hooks.unloadForms = [&] { calls.push_back("unload"); };
  hooks.showForms = [&] { calls.push_back("show"); };
  hooks.focusTimersPage = [&] { calls.push_back("timers"); };
  // Yes to the confirmation and to both option questions, so all three transfers run.
  ui.answersById = {{QuestionId::DownloadConfirm, Answer::Yes}, {QuestionId::DownloadRtc, Answer::Yes},
                    {QuestionId::DownloadOvix, Answer::Yes}};
  const CommandOutcome out = download(hooks);
  ASSERT_EQ(out.end, CommandEnd::Loaded);
  EXPECT_EQ(out.optionsLeftOut, 0);
  EXPECT_EQ(out.counts.errors + out.counts.warnings, 0);
  // Each shell hook runs exactly once, in this order.
  EXPECT_EQ(calls, (std::vector<std::string>{"unload", "show", "timers"}));

  const auto diffs = CompareSettings(source, cfg);
  // A difference is allowed only where it is flagged notHeld, meaning the controller's memory
  // keeps no copy of that setting. The streamed text names the key and both values.
  for (const auto& d : diffs) EXPECT_TRUE(d.notHeld) << d.key << ": " << d.expected << " -> " << d.got;
  // Exactly these four keys differ, and no others.
  EXPECT_EQ(keysOf(diffs), (std::set<std::string>{"RxEnable(1)", "Monthly(1)", "APTimeOut", "DTMFMuteDigitSelect"}));

  // The result file, named by the time the command started, and the record's state.
  const fs::path dat = dir / "Dwnld_20261213_0905.dat";
  EXPECT_EQ(out.datPath, dat.string());
  EXPECT_EQ(cfg.DatFilePath, dat.string());
  EXPECT_TRUE(cfg.LoadFromDownload);
  EXPECT_TRUE(cfg.HasRTC);
  EXPECT_EQ(cfg.FirmwareVersion, "552");
  // The written DAT records the clock board as present ("1" in the Version section), and korvo.ini
  // remembers where the main capture was saved.
  EXPECT_EQ(IniDocument::load(dat).ReadSetting("Version", "HasRTC"), "1");
  EXPECT_EQ(IniDocument::load(settingsFilePath(dir.path())).ReadSetting("Main", "MemFile"),
            (dir / "download.mem").string());
  const std::string log = test::readFile(errorLogPath(dir.path()));
  // The error log gets a CRLF-framed line naming the result file.
  EXPECT_NE(log.find("\r\nDownload from controller into file: " + dat.string() + "\r\n"), std::string::npos);

  // The questions in their order, the option questions defaulting to No.
  EXPECT_EQ(titles(ui, UiEvent::Kind::Message),
            (std::vector<std::string>{"Confirm Download", "Download from RTC", "Download from Ovix",
                                      "Download from Quell"}));
  // Messages 1 and 2 are the RTC and Ovix questions, whose default button is No.
  EXPECT_EQ(ui.messages()[1].defaultButton, Answer::No);
  EXPECT_EQ(ui.messages()[2].defaultButton, Answer::No);
  EXPECT_EQ(ui.messages()[3].text,
            "Your data has been downloaded and saved to file: \r\n" + dat.string() +
                "\r\n\r\nwhere 20261213_0905 is the date/time of the download in year month day hour minute "
                "(yyyymmdd_hhmm) format\r\n\r\nThe data will now be loaded into Korvo");
  // One progress window to fetch each memory and one to decode it, for the main memory, the clock
  // board and the autopatch board in that order.
  EXPECT_EQ(titles(ui, UiEvent::Kind::ProgressShown),
            (std::vector<std::string>{"Downloading From Quell", "Decoding ERAM", "Downloading From RTC", "Decode RTC",
                                      "Downloading From Autopatch", "Decode AP"}));
  // Every progress window shown is hidden again, even though several follow one another.
  EXPECT_EQ(ui.count(UiEvent::Kind::ProgressShown), ui.count(UiEvent::Kind::ProgressHidden));

  // The captures stay in the program's folder.
  std::string mem = test::readFile(dir / "download.mem");
  // One line per address of the 4096-byte memory.
  EXPECT_EQ(std::count(mem.begin(), mem.end(), '\n'), 4096);
  EXPECT_EQ(mem.substr(0, 6), "0,57\r\n");  // the pre-access code 9
  const std::string rtc = test::readFile(dir / "rtcdownload.mem");
  // The clock board's capture ends with a "Complete" line, which is exactly the ten characters
  // checked.
  EXPECT_EQ(rtc.substr(rtc.size() - 10), "Complete\r\n");
  EXPECT_NE(rtc.find("T105" "1449001" "23" "1" "5"), std::string::npos);
  EXPECT_NE(test::readFile(dir / "apdownload.mem").find("RA04,5551212\r\n"), std::string::npos);
  // The command closes the serial port before it returns.
  EXPECT_FALSE(port.isOpen());
}

// Programs the simulator directly with a record that carries a lock code, then repeats the whole
// download and checks in the simulator's log that the lock follows every transfer.
TEST_F(DownloadCommandTest, EveryLockSequenceOfATwoOptionDownloadReachesTheController) {
  // The sequence ends the clock board's, the autopatch board's and the version transfers,
  // each just before its port is closed; the next transfer opens the port again at once.
  Configuration programmed;
  programmed.HasRTC = true;
  FillDefaults(programmed);
  programmed.Lock = "47";
  sim.setRecord(programmed);
  const fs::path log = dir / "sim.log";
  sim.setLog(log);
  // The lock code followed by the record's terminator, the same text the simulator logs as one
  // line.
  const std::string lockLine = "47" + programmed.Terminator;
  constexpr int kRuns = 20;
  // Twenty runs in a row on the same simulator. Each must end Loaded and leave the lock code as it
  // was.
  for (int run = 1; run <= kRuns; ++run) {
    ui.events.clear();
    ui.answersById = {{QuestionId::DownloadConfirm, Answer::Yes}, {QuestionId::DownloadRtc, Answer::Yes},
                      {QuestionId::DownloadOvix, Answer::Yes}};
    ASSERT_EQ(download().end, CommandEnd::Loaded) << "run " << run;
    ASSERT_EQ(cfg.Lock, "47");
  }
  // The log holds what the controller read, line by line; give it a moment for the last line.
  std::vector<std::string> lines;
  // The log is re-read every 10 ms, up to 200 times (about 2 s), until its last line is the lock
  // line.
  for (int k = 0; k < 200; ++k) {
    lines.clear();
    std::istringstream in(test::readFile(log));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (!lines.empty() && lines.back() == lockLine) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // In every run: each of the three transfers is followed by its lock sequence.
  std::vector<std::string> order;
  // Only the three request lines and the lock lines are kept, so any other traffic in the log does
  // not affect the order checked.
  for (const std::string& l : lines)
    if (l == "1SendRTCEram" || l == "1SendAPEram" || l == "1GetVersion" || l == lockLine) order.push_back(l);
  // Per run: the RTC memory request, the AP memory request, then the version request, each
  // followed by one lock line, giving 20 × 6 = 120 entries.
  std::vector<std::string> expected;
  for (int run = 0; run < kRuns; ++run)
    for (const char* request : {"1SendRTCEram", "1SendAPEram", "1GetVersion"}) {
      expected.push_back(request);
      expected.push_back(lockLine);
    }
  EXPECT_EQ(order, expected);
}

TEST_F(DownloadCommandTest, TheDefaultsComeBackWithoutAnyDifference) {
  Configuration defaults;
  defaults.HasRTC = true;
  FillDefaults(defaults);
  // The version is set to "552", the value the first test shows this simulator reporting, so
  // reading it back introduces no difference.
  defaults.FirmwareVersion = "552";
  defaults.DatFilePath = (dir / "defaults.dat").string();
  // The record is written to defaults.dat and then opened like any user file, so it takes the same
  // path as the sample.
  ASSERT_TRUE(FileWrite(defaults, ui));
  open(defaults.DatFilePath);
  const Configuration source = cfg;
  programTheController();
  ui.answersById = {{QuestionId::DownloadConfirm, Answer::Yes}, {QuestionId::DownloadRtc, Answer::Yes},
                    {QuestionId::DownloadOvix, Answer::Yes}};
  ASSERT_EQ(download().end, CommandEnd::Loaded);
  const auto diffs = CompareSettings(source, cfg);
  // Unlike the sample test, even notHeld differences fail here: the defaults must come back
  // exactly.
  for (const auto& d : diffs) ADD_FAILURE() << d.key << ": " << d.expected << " -> " << d.got;
}

TEST_F(DownloadCommandTest, TheCommandStopsWhereTheUserOrTheLinkSaysSo) {
  // `saved` sets cfg.Saved, `stayOnPage` is what the unapplied-changes hook returns, `answers` are
  // consumed in turn, and `savesFirst` says whether the saveAs hook must run.
  struct Case {
    const char* what;
    bool saved;
    int comPort;
    bool stayOnPage;
    std::vector<Answer> answers;
    std::vector<std::string> expectedTitles;
    bool savesFirst;
  };
  // Each case stops the command at a different point. Unapplied edits stop it before any message,
  // and COM 0 stops it with the DTMF-mode message without asking anything.
  const Case cases[] = {
      {"page with unapplied edits", true, 1, true, {}, {}, false},
      {"unsaved, cancelled", false, 1, false, {Answer::Cancel}, {"UNSAVED CHANGES IN YOUR DAT FILE"}, false},
      {"unsaved, saved, then not confirmed", false, 1, false, {Answer::Yes, Answer::No},
       {"UNSAVED CHANGES IN YOUR DAT FILE", "Confirm Download"}, true},
      {"radio link", true, 0, false, {}, {"Unable to download in DTMF Mode"}, false},
      {"not confirmed", true, 1, false, {Answer::No}, {"Confirm Download"}, false},
  };
  for (const Case& c : cases) {
    ui.events.clear();
    ui.answers.assign(c.answers.begin(), c.answers.end());
    // A marker value in the record; a download that went ahead would clear it (see the
    // failed-capture test), so seeing it unchanged shows the command stopped first.
    cfg.HangTime[1] = "77";
    cfg.Saved = c.saved;
    link.setComPort(c.comPort);
    bool saved = false;
    ShellHooks hooks;
    hooks.checkUnappliedChanges = [&] { return c.stayOnPage; };
    hooks.saveAs = [&] { saved = true; };
    EXPECT_EQ(download(hooks).end, CommandEnd::Stopped) << c.what;
    EXPECT_EQ(titles(ui, UiEvent::Kind::Message), c.expectedTitles) << c.what;
    EXPECT_EQ(saved, c.savesFirst) << c.what;
    EXPECT_EQ(cfg.HangTime[1], "77") << c.what;  // the record is left alone
  }
  // Checked once after all the cases: none of the five stops sent a line to the simulator.
  EXPECT_TRUE(sim.lines().empty());  // nothing reached the controller
}

TEST_F(DownloadCommandTest, UnsavedChangesQuestionText) {
  cfg.Saved = false;
  // Cancel ends the command at this first question, so it is the only message recorded.
  ui.answers = {Answer::Cancel};
  download();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].icon, Icon::Exclamation);
  EXPECT_EQ(ui.messages()[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(ui.messages()[0].text,
            "You have not saved your current .DAT file changes.\r\nAll changes will be lost unless you save the "
            "file.\r\n\r\nDo you want to save the current .DAT file before downloading from the controller?");
}

TEST_F(DownloadCommandTest, AFailedCaptureLeavesNoDatFile) {
  // A device path that cannot be opened makes the first transfer fail when it opens the port.
  link.setPortDevice([](int) { return std::string("/dev/no-such-serial-port"); });
  cfg.HangTime[1] = "77";
  // One Yes is enough, to the confirmation; the failure comes before any option question.
  ui.answers = {Answer::Yes};
  const CommandOutcome out = download();
  EXPECT_EQ(out.end, CommandEnd::Failed);
  EXPECT_EQ(titles(ui, UiEvent::Kind::Message),
            (std::vector<std::string>{"Confirm Download", "Serial Port Error", "Download Error"}));
  // The box's own words, then why, in a line of its own.
  EXPECT_EQ(ui.messages()[2].text,
            "An error occurred during the download\r\n\r\nThe download is not complete and is not useable\r\n\r\n"
            "Please check your cables and connection to the controller and try again\r\n\r\n"
            "Reason: port not opened.");
  // The outcome carries the link failure that caused it, here classed as CouldNotOpen.
  ASSERT_TRUE(out.failure);
  EXPECT_EQ(out.failure->link.kind, LinkFailureKind::CouldNotOpen);
  // No DAT file is written, although the record already names the path that was planned for it.
  EXPECT_FALSE(fs::exists(out.datPath));
  EXPECT_EQ(cfg.DatFilePath, out.datPath);
  EXPECT_EQ(cfg.HangTime[1], "");  // cleared for the download
}

TEST_F(DownloadCommandTest, AShortCaptureFailsToDecodeAndLeavesNoDatFile) {
  // A pseudo-terminal whose peer answers the main memory request with a single line and nothing
  // more, and answers every other line with nothing.
  PseudoTerminal pty;
  PtyLinePeer peer(pty, [](const std::string& line) { return line == "1SendEram" ? std::string("0,48\r\n+") : ""; });
  link.setPortDevice([&](int) { return pty.slavePath(); });
  ui.answers = {Answer::Yes};
  const CommandOutcome out = download();
  EXPECT_EQ(out.end, CommandEnd::Failed);
  auto boxes = ui.messages();
  // Exactly three boxes: the confirmation, the system error naming the decoder's step, and the
  // decode error.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].title, "***** KORVO SYSTEM ERROR *****");
  // The step named is the decoder's first one, PreAccess Prefix, which the one-line capture cannot
  // satisfy.
  EXPECT_NE(boxes[1].text.find("LoadEram: LoadEram: PreAccess Prefix (0-3)"), std::string::npos);
  EXPECT_EQ(boxes[2].title, "ERAM Decode Error");
  EXPECT_EQ(boxes[2].text,
            "An error occurred while decoding the download\r\n\r\nThe data is not complete and is not useable\r\n\r\n"
            "Please try the download again");
  EXPECT_FALSE(fs::exists(out.datPath));
}

TEST_F(DownloadCommandTest, AMissingClockBoardLeavesItsDataOutButKeepsTheAnswer) {
  Configuration noBoard;
  // The simulated controller has no clock board, so the RTC transfer can only time out.
  noBoard.HasRTC = false;
  FillDefaults(noBoard);
  sim.setRecord(noBoard);
  ui.answersById = {{QuestionId::DownloadConfirm, Answer::Yes}, {QuestionId::DownloadRtc, Answer::Yes},
                    {QuestionId::DownloadOvix, Answer::No}};
  const CommandOutcome out = download();
  ASSERT_EQ(out.end, CommandEnd::Loaded);
  // The clock board's data is the one option left out; the autopatch was declined, so it is not
  // counted.
  EXPECT_EQ(out.optionsLeftOut, 1);
  EXPECT_EQ(titles(ui, UiEvent::Kind::Message),
            (std::vector<std::string>{"Confirm Download", "Download from RTC", "Serial Timeout", "Download error",
                                      "Download from Ovix", "Download from Quell"}));
  // Message 3 is the box that follows the serial timeout and says the download goes on without the
  // RTC data.
  EXPECT_EQ(ui.messages()[3].text,
            "The RTC Option data could NOT be downloaded\r\n\r\nThe program will proceed without the RTC Option data");
  // The user's Yes to the clock board still stands, both in the written file and in the record.
  EXPECT_EQ(IniDocument::load(out.datPath).ReadSetting("Version", "HasRTC"), "1");
  EXPECT_TRUE(cfg.HasRTC);
  EXPECT_EQ(cfg.FreqString[20], "NONE");  // an empty memory of the board's range
  // A memory outside the clock board's range still carries the value decoded from the main memory.
  EXPECT_EQ(cfg.FreqString[2], "1465202");
}

// ------------------------------------------------------------------ the Linux import

class ImportTest : public ::testing::Test {
 protected:
  // Loads the sample read-only into `source`, then writes its encoded memories as three capture
  // files in the temp folder.
  void SetUp() override {
    source.DatFilePath = kSample;
    LoadOptions readOnly;
    readOnly.writeBack = false;
    ASSERT_EQ(FileLoad(source, ui, clock, dir / "open.log", readOnly), LoadResult::Loaded);
    ui.events.clear();
    // The files as a capture under Linux keeps them: lines ended by LF alone.
    std::string main = EramCaptureText(EncodeEram(source));
    std::string lf;
    // Every CR is removed, so only LF ends each line.
    for (char c : main)
      if (c != '\r') lf += c;
    test::writeFile(dir / "main.mem", lf);
    std::string rtc, ap;
    // Each clock or autopatch record is written on its own line, and each file ends with the
    // "Complete" line that the download's captures also end with.
    for (const std::string& r : EncodeRtcRecords(source)) rtc += r + "\n";
    for (const std::string& r : EncodeApRecords(source)) ap += r + "\n";
    test::writeFile(dir / "rtc.mem", rtc + "Complete\n");
    test::writeFile(dir / "ap.mem", ap + "Complete\n");
  }

  // The import asks its file and option questions through the scripted UI, with file dialogs
  // starting in the temp folder.
  CommandOutcome import() { return ImportMemoryFiles(cfg, ui, clock, dir.path(), AskedImportChoices(ui, dir.path())); }

  test::TempDir dir;
  ScriptedUi ui;
  VirtualClock clock;
  Configuration source, cfg;
};

TEST_F(ImportTest, LinuxFilesGiveTheSameConfigurationAsADownload) {
  // The file dialogs' answers, in turn. The RTC path has a trailing blank, and the import must
  // still find that file.
  ui.inputs = {(dir / "main.mem").string(), (dir / "rtc.mem").string() + " ", (dir / "ap.mem").string()};
  // RTC yes, Ovix yes; the check asks for the missing firmware version (no) and says so;
  // then the closing message, once the file is written.
  ui.answers = {Answer::Yes, Answer::Yes, Answer::No, Answer::Ok, Answer::Ok};
  const CommandOutcome out = import();
  ASSERT_EQ(out.end, CommandEnd::Loaded);
  EXPECT_EQ(ui.messages().back().title, "Download from Quell");
  EXPECT_EQ(titles(ui, UiEvent::Kind::OpenFile),
            (std::vector<std::string>{"Open Linux Quell memory download file", "Open Linux Quell RTC memory download file",
                                      "Open Linux Quell AP memory download file"}));
  EXPECT_EQ(ui.messages()[0].text, "Do you have the RTC (Real Time Clock) Option installed?");
  EXPECT_EQ(ui.messages()[1].text, "Do you have the Ovix (Autopatch) Option installed?");
  // The files are read as they are: no copies beside them.
  EXPECT_FALSE(fs::exists(dir / "rtc.mem.win"));
  EXPECT_FALSE(fs::exists(dir / "ap.mem.win"));
  // Differences flagged notHeld are ignored here; of the others, only the firmware version may
  // differ.
  const auto diffs = CompareSettings(source, cfg);
  std::set<std::string> real;
  for (const auto& d : diffs)
    if (!d.notHeld) real.insert(d.key);
  // The import asks the controller nothing: no firmware version.
  EXPECT_EQ(real, std::set<std::string>{"FirmwareVersion"});
  EXPECT_EQ(out.datPath, (dir / "Dwnld_20261213_0905.dat").string());
  // The main file's path is not kept in korvo.ini by an import.
  EXPECT_EQ(IniDocument::load(settingsFilePath(dir.path())).ReadSetting("Main", "MemFile"), "");
}

TEST_F(ImportTest, TheCheckedRecordIsWrittenOnceWithWhatTheCheckAsked) {
  // No options; the check asks for the firmware version, which is typed in; the closing message.
  ui.inputs = {(dir / "main.mem").string(), std::string("552")};
  ui.answers = {Answer::No, Answer::No, Answer::Yes, Answer::Ok};
  const CommandOutcome out = import();
  ASSERT_EQ(out.end, CommandEnd::Loaded);
  EXPECT_EQ(cfg.FirmwareVersion, "552");
  const std::string written = test::readFile(out.datPath);
  // The typed version reaches both the record and the written DAT file.
  EXPECT_NE(written.find("FirmwareVersion=552"), std::string::npos);
  // The report names the file the record went to.
  EXPECT_NE(out.counts.report.find("Download from controller into file: " + out.datPath), std::string::npos);
  // The closing message comes once the file is there, after the check's questions.
  EXPECT_EQ(ui.messages().back().title, "Download from Quell");
}

TEST_F(ImportTest, ACancelledFirstDialogOnlyBeeps) {
  cfg.HangTime[1] = "77";
  // nullopt stands for a cancelled file dialog.
  ui.inputs = {std::nullopt};
  EXPECT_EQ(import().end, CommandEnd::Stopped);
  // The only reaction is one beep: no message, and the record keeps its marker value.
  EXPECT_EQ(ui.count(UiEvent::Kind::Beep), 1);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(cfg.HangTime[1], "77");
}

TEST_F(ImportTest, OptionFilesThatAreNotThereAreLeftOut) {
  // The RTC dialog is cancelled, and the AP dialog points at a file that does not exist; each
  // leads to its own "Download error" box.
  ui.inputs = {(dir / "main.mem").string(), std::nullopt, (dir / "gone.mem").string()};
  // RTC yes, "not selected"; Ovix yes, "not found"; no firmware version to type in, and
  // the check's word about it; the closing message.
  ui.answers = {Answer::Yes, Answer::Ok, Answer::Yes, Answer::Ok, Answer::No, Answer::Ok, Answer::Ok};
  const CommandOutcome out = import();
  ASSERT_EQ(out.end, CommandEnd::Loaded);
  // Both options count as left out, although the user answered Yes to each.
  EXPECT_EQ(out.optionsLeftOut, 2);
  std::vector<std::string> texts;
  for (const auto& b : ui.messages())
    if (b.title == "Download error") texts.push_back(b.text);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "The Linux RTC mem file was not selected\r\n\r\nThe program will proceed without the RTC Option data",
                       "The Linux AP mem file was not found\r\n\r\nThe program will proceed without the AP Option data"}));
  // Yes to the clock board stands, with its memories empty.
  EXPECT_EQ(IniDocument::load(out.datPath).ReadSetting("Version", "HasRTC"), "1");
  // The clock board's memories are decoded as empty: "NONE" for a frequency and "NONE STORED" for
  // a message macro.
  EXPECT_EQ(cfg.FreqString[15], "NONE");
  EXPECT_EQ(cfg.MessageMacro[50], "NONE STORED");
}

TEST_F(ImportTest, TwoImportsInOneMinuteKeepBothFiles) {
  std::vector<std::string> written;
  // Three imports from one capture path, each with a different hang time, all within the same
  // minute of the virtual clock.
  for (const char* hangTime : {"11", "22", "33"}) {
    Configuration changed = source;
    changed.HangTime[1] = hangTime;
    // Written with EramCaptureText's CRLF lines, unlike the LF files made in SetUp.
    test::writeFile(dir / "main.mem", EramCaptureText(EncodeEram(changed)));
    ui.events.clear();
    ui.inputs = {(dir / "main.mem").string()};
    // No options; no firmware version to type in, and its word; the closing message.
    ui.answers = {Answer::No, Answer::No, Answer::No, Answer::Ok, Answer::Ok};
    const CommandOutcome out = import();
    ASSERT_EQ(out.end, CommandEnd::Loaded);
    // Each outcome's path is kept, to check the suffixes and each file's contents below.
    written.push_back(out.datPath);
    // The message and the error log name the file actually written.
    bool told = false;
    for (const auto& b : ui.messages())
      told |= b.title == "Download from Quell" && b.text.find("\r\n" + out.datPath + "\r\n") != std::string::npos;
    EXPECT_TRUE(told) << out.datPath;
    EXPECT_NE(test::readFile(errorLogPath(dir.path())).find("Download from controller into file: " + out.datPath),
              std::string::npos);
  }
  // The first import takes the plain name; the later ones in the same minute get _2 and then _3
  // instead of overwriting it.
  EXPECT_EQ(written, (std::vector<std::string>{(dir / "Dwnld_20261213_0905.dat").string(),
                                               (dir / "Dwnld_20261213_0905_2.dat").string(),
                                               (dir / "Dwnld_20261213_0905_3.dat").string()}));
  // Each file still holds its own download.
  EXPECT_EQ(IniDocument::load(written[0]).ReadSetting("Timers", "HangTime(1)"), "11");
  EXPECT_EQ(IniDocument::load(written[1]).ReadSetting("Timers", "HangTime(1)"), "22");
  EXPECT_EQ(IniDocument::load(written[2]).ReadSetting("Timers", "HangTime(1)"), "33");
}

TEST_F(ImportTest, ACaptureWithALineLostOrDoubledAsksBeforeGoingOn) {
  std::vector<std::string> lines;
  {
    // Builds a capture line by line, "address,value", one line per byte of the encoded sample.
    const EramImage image = EncodeEram(source);
    for (size_t a = 0; a < image.size(); ++a) lines.push_back(std::to_string(a) + "," + std::to_string(image[a]));
  }
  auto file = [](const std::vector<std::string>& l) {
    std::string out;
    for (const auto& x : l) out += x + "\n";
    return out;
  };
  std::vector<std::string> dropped = lines, doubled = lines, short4058(lines.begin(), lines.begin() + 4058), bare;
  dropped.erase(dropped.begin() + 1500);
  doubled.insert(doubled.begin() + 700, doubled[700]);
  for (const auto& l : lines) bare.push_back(l.substr(l.find(',') + 1));
  struct Case {
    const char* what;
    std::vector<std::string> capture;
    std::string questionStart;  // empty: no question
  };
  // An empty questionStart means the capture must import without any address question.
  const Case cases[] = {
      {"line 1500 dropped", dropped, "Line 1501 of the memory file "},
      {"line 700 doubled", doubled, "Line 702 of the memory file "},
      {"4058 lines", short4058, ""},
      {"no addresses", bare, ""},
  };
  for (const Case& c : cases) {
    for (Answer goOn : {Answer::No, Answer::Yes}) {
      // Cases without a question run once only, with Yes, since their No would never be asked.
      if (c.questionStart.empty() && goOn == Answer::No) continue;
      const fs::path mem = dir / "capture.mem";
      test::writeFile(mem, file(c.capture));
      // DAT files from earlier runs are removed, so a refused run can be checked for not having
      // written one.
      for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("Dwnld_", 0) == 0) fs::remove(e.path());
      ui.events.clear();
      ui.inputs = {mem.string()};
      ui.answers.clear();
      // The go-on answer is queued only when a question is expected. Then come No to RTC, Ovix and
      // the version request, and the two Ok answers.
      if (!c.questionStart.empty()) ui.answers.push_back(goOn);
      ui.answers.insert(ui.answers.end(), {Answer::No, Answer::No, Answer::No, Answer::Ok, Answer::Ok});
      cfg.Saved = true;
      const CommandOutcome out = import();
      const auto boxes = ui.messages();
      ASSERT_FALSE(boxes.empty()) << c.what;
      if (c.questionStart.empty()) {
        EXPECT_EQ(boxes[0].title, "Download from RTC") << c.what;
        EXPECT_EQ(out.end, CommandEnd::Loaded) << c.what;
        EXPECT_EQ(out.counts.errors, 0) << c.what;
        EXPECT_EQ(cfg.HangTime[1], source.HangTime[1]) << c.what;
        continue;
      }
      const MessageBoxSpec& q = boxes[0];
      EXPECT_EQ(q.title, "Memory File Address Check") << c.what;
      EXPECT_EQ(q.buttons, Buttons::YesNo);
      EXPECT_EQ(q.defaultButton, Answer::No);
      // rfind with position 0 is true only when the question text starts with the line number
      // followed by the file's path.
      EXPECT_EQ(q.text.rfind(c.questionStart + mem.string(), 0), 0u) << c.what << "\n" << q.text;
      if (goOn == Answer::No) {
        // Refusing stops the import as Failed, shows no other box and writes no DAT file.
        EXPECT_EQ(out.end, CommandEnd::Failed) << c.what;
        EXPECT_TRUE(out.addressesRefused) << c.what;
        EXPECT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_FALSE(fs::exists(out.datPath)) << c.what;
      } else {
        // Going on reads the values by their place, as the decoder always does.
        EXPECT_EQ(out.end, CommandEnd::Loaded) << c.what;
        EXPECT_FALSE(out.addressesRefused) << c.what;
      }
    }
  }
}

TEST_F(ImportTest, ADamagedMainFileStopsTheImportWithoutADatFile) {
  // The second line's value is not a number, so decoding fails within the first two lines.
  test::writeFile(dir / "bad.mem", "0,57\n1,x\n");
  ui.inputs = {(dir / "bad.mem").string()};
  const CommandOutcome out = import();
  EXPECT_EQ(out.end, CommandEnd::Failed);
  EXPECT_EQ(ui.messages().back().title, "ERAM Decode Error");
  EXPECT_FALSE(fs::exists(out.datPath));
}

}  // namespace
}  // namespace korvo
