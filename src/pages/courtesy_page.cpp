#include "pages/courtesy_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

#include "datfile/app_settings.h"
#include "link/controller_link.h"
#include "link/tones.h"
#include "platform/sound_output.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

constexpr const char* kSelectFrame = "Courtesy Tone";

struct SegmentKeys {
  S delay, dur, toneA, toneB;
};
constexpr SegmentKeys kSegments[4] = {
    {S::Delay1, S::Dur1, S::Tone1, S::Tone2},
    {S::Delay2, S::Dur2, S::Tone3, S::Tone4},
    {S::Delay3, S::Dur3, S::Tone5, S::Tone6},
    {S::Delay4, S::Dur4, S::Tone7, S::Tone8},
};

PageDecl courtesyDeclaration() {
  // Names and field numbers: Delay<s>Set 1..4, Dur<s>Set 5..8, Tone<n>Set 9..16.
  static const char* const kFrames[] = {"Segment 1", "Segment 2", "Segment 3", "Segment 4"};
  static const char* const kDelayObj[] = {"Delay1Set", "Delay2Set", "Delay3Set", "Delay4Set"};
  static const char* const kDurObj[] = {"Dur1Set", "Dur2Set", "Dur3Set", "Dur4Set"};
  static const char* const kToneObj[] = {"Tone1Set", "Tone2Set", "Tone3Set", "Tone4Set",
                                         "Tone5Set", "Tone6Set", "Tone7Set", "Tone8Set"};
  static const char* const kDelayTitle[] = {"WhichPort {i}: Delay1", "WhichPort {i}: Delay2", "WhichPort {i}: Delay3",
                                            "WhichPort {i}: Delay4"};
  static const char* const kDurTitle[] = {"WhichPort {i}: Dur1", "WhichPort {i}: Dur2", "WhichPort {i}: Dur3",
                                          "WhichPort {i}: Dur4"};
  static const char* const kToneTitle[] = {"WhichPort {i}: Tone1", "WhichPort {i}: Tone2", "WhichPort {i}: Tone3",
                                           "WhichPort {i}: Tone4", "WhichPort {i}: Tone5", "WhichPort {i}: Tone6",
                                           "WhichPort {i}: Tone7", "WhichPort {i}: Tone8"};
  TabDecl ports{"Port", true, {}};
  ports.groups.push_back(group(kSelectFrame, {}).at(0, 0, 1, 2).choose({"CTSet", "Courtesy Tone Select", 1, 10}));
  StoreStep everyValue;
  for (int s = 0; s < 4; ++s) {
    const SegmentKeys& k = kSegments[s];
    ports.groups.push_back(
        group(kFrames[s],
              {
                  text(k.delay, kDelayObj[s], "Delay To This Segment").chosen().unit("ms").field(1 + s)
                      .msg(kDelayTitle[s], "Delay invalid, must be between {lo} and {hi}"),
                  text(k.dur, kDurObj[s], "Duration").chosen().unit("ms").field(5 + s)
                      .msg(kDurTitle[s], "Duration invalid, must be between {lo} and {hi}"),
                  text(k.toneA, kToneObj[2 * s], "Tone 1").chosen().unit("Hz").field(9 + 2 * s)
                      .msg(kToneTitle[2 * s], "Tone invalid, must be between {lo} and {hi}"),
                  text(k.toneB, kToneObj[2 * s + 1], "Tone 2").chosen().unit("Hz").field(10 + 2 * s)
                      .msg(kToneTitle[2 * s + 1], "Tone invalid, must be between {lo} and {hi}"),
              })
            .at(1 + s / 2, s % 2));
    everyValue.ids.insert(everyValue.ids.end(), {k.delay, k.dur, k.toneA, k.toneB});
  }
  PageDecl d;
  d.tabs = {ports};
  d.buttonsNote = "All Ports/All Courtesy Tones";
  d.cancelSentence =
      "This will cancel all Courtesy Tone changes made since your last Courtesy Tone 'Apply' or Courtesy Tone "
      "'Cancel Changes'";
  d.cancelTitle = "COURTESY TONE CANCEL CHANGES";
  d.unsaved = UnsavedRule::ByAnyFlag;
  // Port by port, tone by tone, the sixteen values of each.
  d.storeOrder = {everyValue};
  return d;
}

// A value of the working copy as a number within its bounds: Preview may be pressed while
// a box still holds a value its check refuses.
int bounded(const std::string& v, int hi) { return static_cast<int>(std::clamp<long>(LenientNumber(v), 0, hi)); }

}  // namespace

const PageDecl& CourtesyPage::declaration() {
  static const PageDecl d = courtesyDeclaration();
  return d;
}

CourtesyPage::CourtesyPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  for (int port = 1; port <= 3; ++port) {
    QGroupBox* frame = groupBox(kSelectFrame, port);
    auto* preview = new QPushButton(QStringLiteral("&Preview"), frame);
    preview->setObjectName(QStringLiteral("Preview_%1").arg(port));
    static_cast<QGridLayout*>(frame->layout())->addWidget(preview, 0, 2);
    connect(preview, &QPushButton::clicked, this, [this] { runGuarded("Preview", [this] { Preview(); }); });
  }
}

bool CourtesyPage::Preview() {
  const int port = currentPort();
  QComboBox* select = chooser("CTSet", port);
  const int tone = select ? static_cast<int>(select->currentData().toLongLong()) : 1;
  SoundOutput& out = ctx_.link.sound();
  // The tone plays to its end before the page answers again (the pauses and the sound
  // block the one thread); disabling the page instead would move the focus out of a box.
  bool played = true;
  for (const SegmentKeys& k : kSegments) {
    ctx_.link.Pause(bounded(workingCopy(k.delay, port, tone), 10000));
    const int ms = bounded(workingCopy(k.dur, port, tone), 10000);
    if (ms == 0) continue;  // a segment of no length makes no sound
    if (!PlayTonePair(out, bounded(workingCopy(k.toneA, port, tone), 3500),
                      bounded(workingCopy(k.toneB, port, tone), 3500), ms / 1000.0)) {
      played = false;
      break;
    }
  }
  if (!played)
    ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, "Sound Output Error",
                     joinLines({out.lastError(), "", "The courtesy tone could not be played."})});
  return played;
}

}  // namespace korvo
