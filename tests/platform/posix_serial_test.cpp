/*
 * Checks PosixSerialPort against a pseudo-terminal: the raw 9600 8N1 settings it applies on open,
 * reads that never block, bytes that survive a close and reopen, input dropped on open, remembered
 * DTR and RTS, busy and failed opens with their messages, and hang-up. The port opens the
 * terminal's slave path while the test reads and writes the other end through PseudoTerminal.
 * Reads are polled in bounded loops because bytes reach the far side only after the line passes
 * them on. PtyLinePeer answers each line the port sends.
 */
#include "platform/posix_serial.h"

#include <fcntl.h>
#include <termios.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "platform/pty.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// pty is declared before port, so port is destroyed first and closes before the terminal goes
// away.
class PosixSerialTest : public ::testing::Test {
 protected:
  PseudoTerminal pty;
  PosixSerialPort port;

  // A failed ASSERT here ends only this helper; the calling test carries on.
  void openPort() {
    auto r = port.open(pty.slavePath());
    ASSERT_TRUE(r.ok) << r.detail;
  }
  // Data written by one end shows at the other only after the line has passed it on.
  std::string readPortFor(size_t bytes) {
    // At most 100 waits of 20 ms, about two seconds, collecting until the wanted number of bytes
    // has arrived; on timeout it returns what it has, which may be fewer bytes.
    std::string got;
    for (int i = 0; i < 100 && got.size() < bytes; ++i) {
      port.waitReadable(20);
      got += port.readAll();
    }
    return got;
  }
};

TEST_F(PosixSerialTest, OpensRaw9600EightNOneWithoutFlowControl) {
  openPort();
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.device(), pty.slavePath());
  // The settings are read through the pty's own slave descriptor, which sees the same terminal the
  // port configured.
  termios t{};
  ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & PARENB);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_FALSE(t.c_cflag & CRTSCTS);
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & CREAD);
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST) << "a CR goes out as CR, never CR LF";
  // VMIN and VTIME of 0 make a read return at once with whatever is there, possibly nothing.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST_F(PosixSerialTest, WritesAndReadsEverythingWaitingWithoutBlocking) {
  openPort();
  EXPECT_EQ(port.readAll(), "") << "nothing waiting: an empty read at once";
  EXPECT_FALSE(port.waitReadable(10));
  EXPECT_EQ(port.waiting(), 0u);

  ASSERT_TRUE(port.write("2*10005\r"));
  EXPECT_EQ(pty.readUntil('\r', 2000), "2*10005\r");

  ASSERT_TRUE(pty.write("\r\n+"));
  ASSERT_TRUE(port.waitReadable(2000));
  // The first wake-up may see only part of the three bytes; keep waiting, up to about a second,
  // until all are counted.
  for (int i = 0; i < 100 && port.waiting() < 3; ++i) port.waitReadable(10);
  EXPECT_EQ(port.waiting(), 3u);
  EXPECT_EQ(readPortFor(3), "\r\n+") << "CR and LF arrive untranslated";
  EXPECT_EQ(port.readAll(), "");
  EXPECT_FALSE(port.failed());
}

TEST_F(PosixSerialTest, WhatWasWrittenBeforeACloseSurvivesTheNextOpen) {
  // The lock sequence ends a transfer just before its close, and the next transfer opens
  // the port at once, before the controller has read anything.
  for (int round = 0; round < 3; ++round) {
    openPort();
    ASSERT_TRUE(port.write("47D\r"));
    port.close();
    openPort();
    ASSERT_TRUE(port.write("1GetVersion\r"));
    port.close();
  }
  // Each round writes "47D\r" (4 bytes) and "1GetVersion\r" (12 bytes), 16 in all, so three rounds
  // give 48.
  std::string got;
  for (int i = 0; i < 100 && got.size() < 3 * 16; ++i) {
    pty.waitReadable(20);
    got += pty.read();
  }
  EXPECT_EQ(got, "47D\r1GetVersion\r47D\r1GetVersion\r47D\r1GetVersion\r");
}

// Bytes the far side sends while the port is closed are discarded by the next open; only what
// comes after it is read.
TEST_F(PosixSerialTest, AnOpenDropsWhatTheOtherSideSentBefore) {
  openPort();
  port.close();
  ASSERT_TRUE(pty.write("+stale"));
  openPort();
  port.waitReadable(100);
  EXPECT_EQ(port.readAll(), "");
  ASSERT_TRUE(pty.write("+"));
  EXPECT_EQ(readPortFor(1), "+");
}

// Before any open both lines read as set; values set while closed are kept for the next open, and
// after close the last values set (DTR off, RTS on) are still reported.
TEST_F(PosixSerialTest, ModemLinesAreRememberedAcrossClosing) {
  // A pseudo-terminal has no modem lines; asking for them must not count as a failure.
  EXPECT_TRUE(port.dtr());
  EXPECT_TRUE(port.rts());
  port.setDtr(true);
  port.setRts(false);
  openPort();
  EXPECT_FALSE(port.failed());
  port.setRts(true);
  port.setDtr(false);
  EXPECT_FALSE(port.failed());
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.dtr());
  EXPECT_TRUE(port.rts());
  port.close();  // twice is harmless
}

// The port is opened exclusively: a second opener gets EBUSY and a message, and can open once the
// first has closed.
TEST_F(PosixSerialTest, ASecondOpenerIsToldThePortIsBusy) {
  openPort();
  PosixSerialPort other;
  auto r = other.open(pty.slavePath());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorNumber, EBUSY);
  EXPECT_EQ(r.detail, "Device " + pty.slavePath() + ": in use by another program.");
  EXPECT_FALSE(other.isOpen());
  port.close();
  EXPECT_TRUE(other.open(pty.slavePath()).ok) << "free again once closed";
}

// A missing path gives ENOENT, a plain file ENOTTY, and an empty device name ENODEV, each with its
// own message.
TEST_F(PosixSerialTest, FailedOpensNameTheDeviceAndTheCause) {
  test::TempDir dir;
  test::writeFile(dir / "plain-file", "not a tty");
  struct Case {
    std::string device;
    int errorNumber;
    std::string detail;
  };
  const Case cases[] = {
      {"/dev/ttyKORVO-none", ENOENT,
       "Device /dev/ttyKORVO-none: no such device (is the cable or the USB adapter plugged in?)."},
      {(dir / "plain-file").string(), ENOTTY, "Device " + (dir / "plain-file").string() + ": not a serial device."},
      {"", ENODEV, "No device is set for this port number (korvo.ini, section Ports, keys Com1 to Com8)."},
  };
  for (const auto& c : cases) {
    auto r = port.open(c.device);
    EXPECT_FALSE(r.ok) << c.device;
    EXPECT_EQ(r.errorNumber, c.errorNumber) << c.device;
    EXPECT_EQ(r.detail, c.detail);
    EXPECT_FALSE(port.isOpen());
  }
}

// The message depends on the device's group: a named group gives a usermod hint with that name, a
// number without a name gives the number, and root's group gives the owner-only message. Cases
// whose group is missing on the system are skipped.
TEST(SerialOpenErrorDetail, PermissionNamesTheGroupThatOwnsTheDevice) {
  // Root may open anything, so the refusal itself cannot be staged here; its line, read
  // from a real device whose group the test sets, can.
  PseudoTerminal pty;
  const std::string dev = pty.slavePath();
  struct stat st {};
  ASSERT_EQ(::stat(dev.c_str(), &st), 0);
  // A named group (looked up, as systems number them differently), a number without a
  // name, and root.
  struct Case {
    std::string group;
    std::string detail;
  };
  const std::string must = "Device " + dev + ": permission denied; your user must be in the ";
  const Case cases[] = {
      {"uucp", must + "uucp group (sudo usermod -a -G uucp $USER, then log in again)."},
      {"dialout", must + "dialout group (sudo usermod -a -G dialout $USER, then log in again)."},
      {"54321", must + "54321 group (sudo usermod -a -G 54321 $USER, then log in again)."},
      {"root", "Device " + dev + ": permission denied; only its owner may open it (ask the administrator for access)."},
  };
  for (const Case& c : cases) {
    gid_t gid;
    // The number is only used when this system has no name for it.
    if (c.group == "54321") {
      gid = 54321;
      if (::getgrgid(gid)) continue;  // named on this system
    } else {
      group* g = ::getgrnam(c.group.c_str());
      if (!g) continue;  // a system without that group
      gid = g->gr_gid;
    }
    // A uid of -1 leaves the owner unchanged, so only the group changes; if even that is refused,
    // the whole test is skipped.
    if (::chown(dev.c_str(), static_cast<uid_t>(-1), gid) != 0) GTEST_SKIP() << "cannot change the device's group";
    EXPECT_EQ(serialOpenErrorDetail(dev, EACCES), c.detail);
    EXPECT_EQ(serialOpenErrorDetail(dev, EPERM), c.detail);
  }
  // Puts the device's original group back.
  EXPECT_EQ(::chown(dev.c_str(), static_cast<uid_t>(-1), st.st_gid), 0);
  // A device that cannot be examined has no group to name, so it gets the owner-only message.
  EXPECT_EQ(serialOpenErrorDetail("/dev/ttyKORVO-none", EACCES),
            "Device /dev/ttyKORVO-none: permission denied; only its owner may open it (ask the administrator for "
            "access).");
  // Other error numbers give the system's own text for the number.
  EXPECT_EQ(serialOpenErrorDetail("/dev/ttyS1", EIO), "Device /dev/ttyS1: Input/output error.");
}

// The pseudo-terminal is destroyed at the end of the inner block. After that, waitReadable must
// return false well before its 5000 ms, mark the port failed, and refuse writes.
TEST(PosixSerialHangUp, AVanishedPeerFailsQuicklyInsteadOfHanging) {
  PosixSerialPort port;
  {
    PseudoTerminal pty;
    ASSERT_TRUE(port.open(pty.slavePath()).ok);
  }  // the far end is gone, as when a USB adapter is pulled
  EXPECT_FALSE(port.waitReadable(5000)) << "returns at once on hang-up";
  EXPECT_EQ(port.readAll(), "");
  EXPECT_TRUE(port.failed());
  EXPECT_FALSE(port.write("1\r"));
}

TEST(PtyLinePeer, AnswersEveryLineAndKeepsWhatCame) {
  PseudoTerminal pty;
  PosixSerialPort port;
  ASSERT_TRUE(port.open(pty.slavePath()).ok);
  // The peer splits its input at each CR, so "\r1*21999\r" makes the lines "" and "1*21999"; it
  // answers nothing to the empty line and "+" to the other, so the port reads a single "+".
  PtyLinePeer peer(pty, [](const std::string& line) { return line.empty() ? "" : "+"; });
  ASSERT_TRUE(port.write("\r1*21999\r"));
  std::string got;
  // Polls for up to about two seconds, stopping as soon as any reply has arrived.
  for (int i = 0; i < 200 && got.empty(); ++i) {
    port.waitReadable(10);
    got += port.readAll();
  }
  EXPECT_EQ(got, "+");
  EXPECT_EQ(peer.lines(), (std::vector<std::string>{"", "1*21999"}));
  EXPECT_EQ(peer.received(), "\r1*21999\r");
}

}  // namespace
}  // namespace korvo
