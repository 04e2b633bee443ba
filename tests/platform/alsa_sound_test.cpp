#include "platform/alsa_sound.h"

#include <gtest/gtest.h>

#include "link/tones.h"

namespace korvo {
namespace {

#ifdef KORVO_HAVE_ALSA
TEST(AlsaSoundOutput, MissingDeviceIsOneClearErrorNotACrash) {
  AlsaSoundOutput out("korvo_no_such_device");
  auto image = TonePairImage(770, 1336, kDtmfToneSeconds).bytes;
  EXPECT_FALSE(out.play(image));
  std::string first = out.lastError();
  EXPECT_NE(first.find("No sound output"), std::string::npos) << first;
  EXPECT_NE(first.find("\"korvo_no_such_device\""), std::string::npos) << first;
  EXPECT_EQ(first.find('\n'), std::string::npos) << "one line";
  out.stop();  // nothing open: nothing to stop
  EXPECT_FALSE(out.play(image)) << "and again, without a crash";
  EXPECT_EQ(out.lastError(), first);
}

TEST(AlsaSoundOutput, RefusesAnImageThatIsNotWav) {
  AlsaSoundOutput out("korvo_no_such_device");
  EXPECT_FALSE(out.play({'R', 'I', 'F', 'F'}));
  EXPECT_NE(out.lastError().find("not a PCM WAV"), std::string::npos) << out.lastError();
}

// Asked before a recording starts: the reason names the file's fault or the device's.
TEST(AlsaSoundOutput, SaysAheadWhyItCannotPlay) {
  AlsaSoundOutput out("korvo_no_such_device");
  std::string why;
  EXPECT_FALSE(out.canPlay({'R', 'I', 'F', 'F'}, why));
  EXPECT_NE(why.find("not a PCM WAV"), std::string::npos) << why;
  why.clear();
  EXPECT_FALSE(out.canPlay(TonePairImage(770, 1336, 0.01).bytes, why));
  EXPECT_NE(why.find("\"korvo_no_such_device\""), std::string::npos) << why;
}
#endif

TEST(SystemSoundOutput, AlwaysExistsAndExplainsAFailure) {
  auto out = makeSystemSoundOutput();
  ASSERT_TRUE(out);
  // On a machine without a sound card this fails with a message; with one, it plays 60 ms.
  if (!out->play(TonePairImage(770, 1336, kDtmfToneSeconds).bytes)) {
    EXPECT_FALSE(out->lastError().empty());
  }
}

}  // namespace
}  // namespace korvo
