#include "pages/courtesy_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

#include <algorithm>

#include "datfile/app_settings.h"
#include "link/controller_link.h"
#include "link/tones.h"
#include "pages/page_decls.h"
#include "platform/sound_output.h"
#include "platform/ui.h"

namespace korvo {

namespace {

using S = SettingId;

// A value of the working copy as a number within its bounds: Preview may be pressed while
// a box still holds a value its check refuses.
int bounded(const std::string& v, int hi) { return static_cast<int>(std::clamp<long>(LenientNumber(v), 0, hi)); }

}  // namespace

const PageDecl& CourtesyPage::declaration() { return CourtesyDeclaration(); }

CourtesyPage::CourtesyPage(PageContext& ctx, const PageInfo& info, QWidget* parent) : Page(ctx, info, parent) {
  build(declaration());
  for (int port = 1; port <= 3; ++port) {
    QGroupBox* frame = groupBox(kCourtesySelectFrame, port);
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
  for (const CourtesySegmentKeys& k : kCourtesySegments) {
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
