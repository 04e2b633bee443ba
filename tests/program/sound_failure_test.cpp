// A tone upload whose sound could not be written has not reached the controller: it fails
// as a refusal does, says why, and leaves what was not played marked for the next update.
#include <gtest/gtest.h>

#include "link/controller_link.h"
#include "model/configuration.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "support/scripted_ui.h"
#include "platform/wav_recorder.h"
#include "program/upload.h"
#include "support/test_support.h"

namespace korvo {
namespace {

TEST(ToneUploadSoundFailure, ARecordingThatCannotGrowFailsTheUpload) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::filesystem::path file;
    uint64_t limit;
    const char* told;
  } cases[] = {
      {"a full disk", "/dev/full", kWavMaxDataBytes, "No space left on device"},
      // A small limit stands in for the 4 GiB a WAV file can describe.
      {"the size a WAV file can describe", dir / "upload.wav", 200000, "the most a WAV file can describe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUi ui;
    VirtualClock clock;
    PosixSerialPort port;
    WavRecorder recorder(c.file, c.limit);
    Configuration cfg;
    FillDefaults(cfg);
    cfg.ConfigurationLoaded = true;
    cfg.FirmwareVersion = "552";
    ControllerLink link(ui, clock, port, recorder, cfg);
    link.setComPort(0);
    link.setDTMFDelay(40);
    link.setTxTemp(100);
    link.setKeyingEnabled(false);
    UploadOptions opts;
    opts.persistCodes = false;
    Uploader up(cfg, link, ui, opts);
    EXPECT_FALSE(up.CompleteUpload(false, true));

    std::vector<std::string> titles;
    std::string soundText;
    for (const auto& m : ui.messages()) {
      titles.push_back(m.title);
      if (m.title == "Sound Output Error") soundText = m.text;
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Sound Output Error", "Update Error"}));
    EXPECT_NE(soundText.find(c.told), std::string::npos) << soundText;
    EXPECT_NE(soundText.find(c.file.string()), std::string::npos) << soundText;
    // The walk stopped where the sound did: what followed is still to be sent.
    EXPECT_TRUE(cfg.CWID1Pending[3]);
    EXPECT_TRUE(cfg.MacroPending[40]);
    if (c.file != "/dev/full") {
      const std::string f = test::readFile(c.file);
      ASSERT_GT(f.size(), 44u);
      EXPECT_LE(f.size() - 44, c.limit);
      const auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(f[40 + i])); };
      EXPECT_EQ(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24, f.size() - 44) << "the header tells what is there";
    }
  }
}

}  // namespace
}  // namespace korvo
