// The command channel's own cost per command: a serial line written and its "+" awaited
// through a conversation on the link, against the same exchange done bare on the port, with a controller
// on a pseudo-terminal that answers at once. The difference between the two is what the
// program adds to every command (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "link/tones.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "platform/pty.h"
#include "support/scripted_ui.h"
#include "platform/wav_recorder.h"

namespace korvo {
namespace {

const std::string kLine = "2*10005";

struct Bench {
  PseudoTerminal pty;
  PtyLinePeer controller{pty, [](const std::string& line) { return line.empty() ? "" : "+"; }};
  PosixSerialPort port;
  Bench() {
    auto r = port.open(pty.slavePath());
    if (!r.ok) throw std::runtime_error(r.detail);
  }
};

void BM_CommandThroughLink(benchmark::State& state) {
  Bench b;
  ScriptedUi ui;
  SystemClock clock;
  WavRecorder sound("/dev/null");
  Configuration record;
  ControllerLink link(ui, clock, b.port, sound, record);
  link.setComPort(1);
  link.setSerialDelay(0);
  // The port is open already: the conversation opens nothing of its own.
  LinkSession session(link);
  if (!session.open()) state.SkipWithError("the link did not open");
  for (auto _ : state) {
    if (!session.send(kLine, {})) state.SkipWithError("the command failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandThroughLink)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same exchange with nothing but the port: write, wait for the answer, read it.
void BM_CommandBareOnPort(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.port.write(kLine + "\r");
    std::string got;
    while (got.empty()) {
      b.port.waitReadable(1000);
      got = b.port.readAll();
    }
    benchmark::DoNotOptimize(got);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandBareOnPort)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Building one digit's 60 ms image, which the tone link does before every digit.
void BM_DigitImage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(TonePairImage(770, 1336, kDtmfToneSeconds));
}
BENCHMARK(BM_DigitImage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvo

BENCHMARK_MAIN();
