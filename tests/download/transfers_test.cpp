#include "download/transfers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "download/memory_map.h"
#include "link/controller_link.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "support/scripted_ui.h"
#include "platform/sound_output.h"
#include "support/test_support.h"

namespace korvo {
namespace {

class SilentSound : public SoundOutput {
 public:
  bool play(const std::vector<uint8_t>&) override { return true; }
  void stop() override {}
};

// A virtual clock that moves on each time it is read: long transfers reach their overall
// limits in a moment.
class SteppingClock : public VirtualClock {
 public:
  int64_t step = 0;
  int64_t monotonicMs() override {
    nowMs += step;
    return nowMs;
  }
};

// The far end of a transfer: the request answers the first piece, each acknowledgement
// the next one. A piece may hold several lines, part of one, or nothing.
struct Script {
  std::string request, ack;
  std::vector<std::string> pieces;
  // Pieces sent in two writes with a pause between them, as a slow line delivers them.
  bool splitPieces = false;
  PseudoTerminal* pty = nullptr;
  size_t next = 0;
  bool started = false;

  std::string answer(const std::string& line) {
    if (line == request) {
      started = true;
      next = 0;
    } else if (!started || line != ack) {
      return {};
    }
    if (next >= pieces.size()) return {};
    std::string piece = pieces[next++];
    if (splitPieces && piece.size() > 1) {
      pty->write(piece.substr(0, piece.size() / 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return piece.substr(piece.size() / 2);
    }
    return piece;
  }
};

std::vector<std::string> memoryLines(int count) {
  std::vector<std::string> out;
  for (int a = 0; a < count; ++a) out.push_back(std::to_string(a) + "," + std::to_string(a % 256) + "\r\n");
  return out;
}

std::string joined(const std::vector<std::string>& pieces, size_t from = 0, size_t to = std::string::npos) {
  std::string out;
  for (size_t k = from; k < std::min(to, pieces.size()); ++k) out += pieces[k];
  return out;
}

size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cfg.Lock = "C";
    cfg.Terminator = "D";
    link.setComPort(1);
    link.setPortDevice([this](int) { return pty.slavePath(); });
    // A short real wait per empty poll: silence costs little real time, and a peer that is
    // slow to answer still answers long before the virtual time-outs.
    options.pollWaitMs = 3;
    script.pty = &pty;
  }

  DownloadTransfers transfers() { return DownloadTransfers(link, cfg, CapturePaths::in(dir.path()), options); }
  void serve() {
    peer = std::make_unique<PtyLinePeer>(pty, [this](const std::string& line) { return script.answer(line); });
  }
  // What the peer saw, once the line has been quiet for a moment (the lock sequence is
  // written just before the port closes).
  std::vector<std::string> peerLines() {
    std::string seen = peer->received();
    for (int k = 0; k < 100; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::string now = peer->received();
      if (now == seen) break;
      seen = now;
    }
    auto lines = peer->lines();
    peer.reset();
    return lines;
  }

  test::TempDir dir;
  PseudoTerminal pty;
  Script script;
  std::unique_ptr<PtyLinePeer> peer;
  ScriptedUi ui;
  VirtualClock virtualClock;
  PosixSerialPort port;
  SilentSound sound;
  Configuration cfg;
  TransferOptions options;
  ControllerLink link{ui, virtualClock, port, sound, cfg};
};

TEST_F(TransferTest, MainMemoryCaptureWritesEveryLineAndEndsOnTheMarker) {
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = memoryLines(4096);
  script.pieces.push_back("Complete");
  serve();
  auto t = transfers();
  ASSERT_TRUE(t.QuellDownload().ok());
  EXPECT_EQ(test::readFile(dir / "download.mem"), joined(script.pieces, 0, 4096));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_FALSE(port.isOpen());
  auto lines = peerLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "");  // the priming CR
  EXPECT_EQ(lines[1], "OK");  // the flush
  EXPECT_EQ(lines[2], "1SendEram");
  EXPECT_EQ(countOf(lines, "OK"), 1u + 4096u);
  // The window: caption, range and label of the main capture.
  ASSERT_FALSE(ui.events.empty());
  EXPECT_EQ(ui.events[0].kind, UiEvent::Kind::ProgressShown);
  EXPECT_EQ(ui.events[0].title, "Downloading From Quell");
  EXPECT_EQ(ui.events[0].text, "Downloading Data");
  EXPECT_EQ(ui.events[0].value, 4096);
  EXPECT_EQ(ui.count(UiEvent::Kind::ProgressHidden), 1);
}

TEST_F(TransferTest, TwoLinesInOneReadAreBothTaken) {
  script.request = "1SendEram";
  script.ack = "OK";
  std::vector<std::string> lines = memoryLines(6);
  // The first answer brings two lines; the marker follows the last line in the same read.
  script.pieces = {lines[0] + lines[1], lines[2], lines[3], lines[4], lines[5] + "+SendE"};
  serve();
  auto t = transfers();
  ASSERT_TRUE(t.QuellDownload().ok());
  EXPECT_EQ(test::readFile(dir / "download.mem"), joined(lines));
  // One "OK" per read that completed lines, never one for a read that did not.
  const size_t oks = countOf(peerLines(), "OK");
  EXPECT_GE(oks, 1u + 5u);
  EXPECT_LE(oks, 1u + 6u);
}

TEST_F(TransferTest, LinesArrivingInPiecesAreAcknowledgedOnlyWhenWhole) {
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = memoryLines(40);
  script.pieces.push_back("Complete");
  script.splitPieces = true;
  serve();
  auto t = transfers();
  ASSERT_TRUE(t.QuellDownload().ok());
  EXPECT_EQ(test::readFile(dir / "download.mem"), joined(script.pieces, 0, 40));
  EXPECT_EQ(countOf(peerLines(), "OK"), 1u + 40u);
}

TEST_F(TransferTest, AnEarlyPlusEndsTheCaptureShort) {
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = {"0,48\r\n+"};
  serve();
  auto t = transfers();
  ASSERT_TRUE(t.QuellDownload().ok());
  EXPECT_EQ(test::readFile(dir / "download.mem"), "0,48\r\n");
  Configuration decoded;
  EXPECT_TRUE(DecodeEram(test::readFile(dir / "download.mem"), decoded));
}

TEST_F(TransferTest, WithoutAnEndMarkerTheCaptureStopsAfter4097Lines) {
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = memoryLines(4200);
  serve();
  auto t = transfers();
  ASSERT_TRUE(t.QuellDownload().ok());
  EXPECT_EQ(test::readFile(dir / "download.mem"), joined(script.pieces, 0, 4097));
}

TEST_F(TransferTest, SilenceTimesOutAndKeepsTheLinesReceived) {
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = memoryLines(10);
  serve();
  auto t = transfers();
  const int64_t before = virtualClock.nowMs;
  const TransferResult r = t.QuellDownload();
  ASSERT_FALSE(r.ok());
  // The caller learns what the line did, and where: the box's own title, the lines taken.
  EXPECT_EQ(r.failure->link.kind, LinkFailureKind::NoAnswer);
  EXPECT_EQ(r.failure->link.title, "Serial Timeout");
  EXPECT_EQ(r.failure->afterLine, 10);
  EXPECT_EQ(FailureKindText(*r.failure), "no answer after line 10");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Serial Timeout");
  EXPECT_EQ(ui.messages()[0].text,
            "Data from the Quell did not successfully download. Please try again. Press OK to continue.");
  EXPECT_EQ(test::readFile(dir / "download.mem"), joined(script.pieces));
  // Five idle ticks: between four and five seconds after the last line (plus the opening waits).
  EXPECT_GE(virtualClock.nowMs - before, 4000);
  EXPECT_LE(virtualClock.nowMs - before, 5400);
  EXPECT_FALSE(port.isOpen());
}

TEST_F(TransferTest, AnEndlessStreamMeetsTheOverallLimit) {
  SteppingClock stepping;
  stepping.step = 50;
  options.pollWaitMs = 20;
  ControllerLink slowLink{ui, stepping, port, sound, cfg};
  slowLink.setComPort(1);
  slowLink.setPortDevice([this](int) { return pty.slavePath(); });
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = memoryLines(4097);
  serve();
  DownloadTransfers t(slowLink, cfg, CapturePaths::in(dir.path()), options);
  EXPECT_FALSE(t.QuellDownload().ok());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Serial 2 Timeout");
}

TEST_F(TransferTest, EscapeIsHonouredAtTheNextPoll) {
  script.request = "1SendEram";
  script.ack = "OK";
  script.pieces = memoryLines(4096);
  serve();
  test::writeFile(dir / "download.mem", "0,1\r\nthe last download\r\n");
  ui.cancelAfterPolls = 20;
  auto t = transfers();
  const TransferResult r = t.QuellDownload();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->link.kind, LinkFailureKind::Cancelled);
  EXPECT_EQ(FailureKindText(*r.failure), "cancelled");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Korvo");
  EXPECT_EQ(ui.messages()[0].text,
            "Download Canceled. Click OK to return to Korvo\r\n\r\nNo DAT file was written, and the capture files "
            "of the last download were left as they were.");
  EXPECT_TRUE(t.stopped());
  // A stopped capture leaves the last download's file as it was, and no part of its own.
  EXPECT_EQ(test::readFile(dir / "download.mem"), "0,1\r\nthe last download\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "download.mem.part"));
}

TEST_F(TransferTest, APortThatCannotOpenFailsWithOnlyItsOwnMessage) {
  link.setPortDevice([](int) { return std::string("/dev/no-such-serial-port"); });
  auto t = transfers();
  const TransferResult r = t.QuellDownload();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure->link.kind, LinkFailureKind::CouldNotOpen);
  EXPECT_EQ(r.failure->link.title, "Serial Port Error");
  EXPECT_FALSE(t.stopped());
  EXPECT_FALSE(t.APDownload().ok());
  auto boxes = ui.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Serial Port Error");
  EXPECT_FALSE(std::filesystem::exists(dir / "download.mem"));
}

TEST_F(TransferTest, AutopatchRecordsAreTakenWholeAndTheNoiseIsPassedOver) {
  script.request = "1SendAPEram";
  script.ack = "o";
  script.pieces = {"RA01,5551234\r\n", "RT02,1900\r\n", "RS1234\r\n", "RIComplete\r\n"};
  script.splitPieces = true;
  // The request is first answered by its echo and a refusal, which are no records.
  peer = std::make_unique<PtyLinePeer>(pty, [this](const std::string& line) {
    if (line == "1SendAPEram") {
      pty.write("+SendAPEram\r\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
      pty.write("-");
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    return script.answer(line);
  });
  auto t = transfers();
  ASSERT_TRUE(t.APDownload().ok());
  EXPECT_EQ(test::readFile(dir / "apdownload.mem"), "RA01,5551234\r\n\r\nRT02,1900\r\n\r\nRS1234\r\n\r\nComplete\r\n");
  auto lines = peerLines();
  EXPECT_EQ(countOf(lines, "o"), 3u);
  EXPECT_EQ(lines.back(), "CD");  // the lock sequence ends the transfer
  EXPECT_EQ(ui.events[0].title, "Downloading From Autopatch");
  EXPECT_EQ(ui.events[0].value, 10);
}

TEST_F(TransferTest, ClockBoardRecordsWithARetryAfterARefusal) {
  options.pollWaitMs = 50;  // the board's pass waits 250 ms: let the peer keep pace
  script.request = "1SendRTCEram";
  script.ack = "r";
  script.pieces = {"T1011470003052431\r\n", std::string("T201\x01\x02\r\n"), "Complete\r\n"};
  int requests = 0;
  peer = std::make_unique<PtyLinePeer>(pty, [&](const std::string& line) -> std::string {
    if (line == "1SendRTCEram" && ++requests == 1) return "-";
    return script.answer(line);
  });
  auto t = transfers();
  ASSERT_TRUE(t.RTCDownload().ok());
  // The refusal counts as a chunk of the board (written and acknowledged) and asks again.
  EXPECT_EQ(test::readFile(dir / "rtcdownload.mem"),
            std::string("-\r\nT1011470003052431\r\n\r\nT201\x01\x02\r\n\r\nComplete\r\n"));
  auto lines = peerLines();
  EXPECT_EQ(countOf(lines, "1SendRTCEram"), 2u);
  EXPECT_EQ(countOf(lines, "r"), 3u);
  EXPECT_EQ(lines.back(), "CD");
  EXPECT_TRUE(ui.messages().empty());
}

TEST_F(TransferTest, ClockBoardSilenceTimesOutWithItsOwnText) {
  options.pollWaitMs = 50;
  serve();
  auto t = transfers();
  EXPECT_FALSE(t.RTCDownload().ok());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].title, "Serial Timeout");
  EXPECT_EQ(ui.messages()[0].text,
            "Data from the RTC did not successfully download. Please try again. Press OK to continue.");
  EXPECT_EQ(test::readFile(dir / "rtcdownload.mem"), "");
}

TEST_F(TransferTest, VersionQuery) {
  peer = std::make_unique<PtyLinePeer>(pty, [](const std::string& line) -> std::string {
    return line == "1GetVersion" ? "552\r\n+" : "";
  });
  cfg.FirmwareVersion = "old";
  auto t = transfers();
  EXPECT_TRUE(t.VersionDownload().ok());
  EXPECT_EQ(cfg.FirmwareVersion, "552");
  EXPECT_EQ(peerLines().back(), "CD");

  // A controller that never answers with "+": no version, no message.
  peer = std::make_unique<PtyLinePeer>(pty, [](const std::string&) { return std::string("552\r\n"); });
  cfg.FirmwareVersion = "old";
  EXPECT_FALSE(t.VersionDownload().ok());
  EXPECT_EQ(cfg.FirmwareVersion, "");
  EXPECT_TRUE(ui.messages().empty());
}

}  // namespace
}  // namespace korvo
