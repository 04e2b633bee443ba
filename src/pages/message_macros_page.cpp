/*
 * Builds the Message Macros page: seven tabs of ten message boxes from a static declaration, with
 * a side panel holding a word counter, a vocabulary pick list and a DVR wave recorder. The base
 * page's focus and edit hooks keep the counter on the box last entered and remember that box, so a
 * double-clicked vocabulary word goes into it. Load Wav only records a path. Send to Quell reads
 * and checks that file first, then opens a link session, starts recording on the chosen track,
 * plays the file, stops, closes the session and reports.
 */
#include "pages/message_macros_page.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include "link/controller_link.h"
#include "link/link_session.h"
#include "model/configuration.h"
#include "model/vocabulary.h"
#include "pages/pick_list.h"
#include "pages/qt_text.h"
#include "platform/sound_output.h"
#include "platform/ui.h"
#include "program/voice_recorder.h"

namespace korvo {

namespace {

using S = SettingId;

// The track list offers 1 to 19, and each item's data equals its shown number.
constexpr int kTracks = 19;
constexpr const char* kWavTitle = "Wav File";

// Returns nothing for a valid macro; otherwise it returns a message whose "{i}" the page expands
// to the message number.
std::optional<MessageDecl> messageCheck(const Page& page, int n, int) {
  if (MessageMacroValid(page.workingCopy(S::MessageMacro, n))) return std::nullopt;
  return MessageDecl{"Message Macro {i}",
                     "Invalid Message Macro Contents or Message Macro contains 'DVR20' (not allowed in Message "
                     "Macros) or Message Macro contains more than 9 words"};
}


PageDecl messageMacrosDeclaration() {
  static const char* const kTabs[] = {"1-10", "11-20", "21-30", "31-40", "41-50", "51-60", "61-70"};
  PageDecl d;
  // Tab t holds items 10t+1 to 10t+10: t = 3 gives messages 31 to 40 under the caption "31-40".
  for (int t = 0; t < 7; ++t) {
    // An empty message is entered as an empty box and left as "NONE STORED".
    TabDecl tab{kTabs[t], false, {}};
    tab.groups = {group("", {text(S::MessageMacro, "MessageSet", "{i}").called("Message Macro").perItem(10 * t + 1, 10 * t + 10)
                                 .upperCase().length(200).wide(60).field(1).whenEmpty(kNoneStored)
                                 .blankWhenFocused(kNoneStored).tidied(NormaliseWords).check(messageCheck)})};
    d.tabs.push_back(tab);
  }
  d.buttonsNote = "All Macros";
  d.cancelSentence =
      "This will cancel all Message Macro changes made since your last Message Macro 'Apply' or Message Macro "
      "'Cancel'";
  d.cancelTitle = "MESSAGE MACRO CANCEL CHANGES";
  // With AtOnce, each value stored on Apply marks the configuration unsaved straight away.
  d.unsaved = UnsavedRule::AtOnce;
  return d;
}

// Reads the whole file as bytes. A file that cannot be opened or fails mid-read gives nullopt,
// while an empty file gives an empty vector.
std::optional<std::vector<uint8_t>> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

const PageDecl& MessageMacrosPage::declaration() {
  // Built on the first call and shared by every page instance afterwards.
  static const PageDecl d = messageMacrosDeclaration();
  return d;
}

MessageMacrosPage::MessageMacrosPage(PageContext& ctx, const PageInfo& info, QWidget* parent)
    : Page(ctx, info, parent) {
  // Must run first: tabs() and placeBesideTabs use the tab widget and content layout that build
  // creates.
  build(declaration());
  // Without the clock option only messages 1..40 exist: the last three tabs are off.
  for (int t = 4; t < 7; ++t) tabs()->setTabEnabled(t, ctx.cfg.HasRTC);

  auto* panel = new QWidget(this);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* counterRow = new QHBoxLayout;
  counterRow->addWidget(new QLabel(QStringLiteral("Word Counter"), panel));
  CharCounter_ = makeCounter("CharCounter", 4, panel);
  CharCounter_->setText(QStringLiteral("0"));
  counterRow->addWidget(CharCounter_);
  counterRow->addWidget(new QLabel(QStringLiteral("(9 Max)"), panel));
  counterRow->addStretch(1);
  column->addLayout(counterRow);

  auto* vocabLabel = new QLabel(QStringLiteral("Vocabulary List      (NOTE: There is no DVR20)"), panel);
  vocabLabel->setObjectName(QStringLiteral("VocabListLabel"));
  column->addWidget(vocabLabel);
  VocabList_ = makePickList(FillVocabularyList(), "VocabList", panel);
  VocabList_->setMinimumHeight(220);
  column->addWidget(VocabList_, 1);

  auto* dvr = new QGroupBox(QStringLiteral("DVR Wave Record"), panel);
  auto* grid = new QGridLayout(dvr);
  grid->addWidget(new QLabel(QStringLiteral("DVR Track"), dvr), 0, 0);
  DVRTrackSet_ = new QComboBox(dvr);
  DVRTrackSet_->setObjectName(QStringLiteral("DVRTrackSet"));
  for (int n = 1; n <= kTracks; ++n) DVRTrackSet_->addItem(QString::number(n), n);
  DVRTrackSet_->setCurrentIndex(0);
  grid->addWidget(DVRTrackSet_, 0, 1, Qt::AlignLeft);
  auto* getFile = new QPushButton(QStringLiteral("&Load Wav"), dvr);
  getFile->setObjectName(QStringLiteral("GetFile"));
  auto* send = new QPushButton(QStringLiteral("&Send to Quell"), dvr);
  send->setObjectName(QStringLiteral("SendToQuell"));
  grid->addWidget(getFile, 1, 0);
  grid->addWidget(send, 1, 1);
  // Which file will be sent, so the user need not remember.
  wavLabel_ = new QLabel(QStringLiteral("No Wav file chosen"), dvr);
  wavLabel_->setObjectName(QStringLiteral("WavFileLabel"));
  wavLabel_->setWordWrap(true);
  grid->addWidget(wavLabel_, 2, 0, 1, 2);
  column->addWidget(dvr);
  // Puts the panel to the right of the tab widget in the same row.
  placeBesideTabs(panel);

  connect(VocabList_, &QListWidget::itemDoubleClicked, this,
          [this] { runGuarded("VocabList_DblClick", [this] { VocabList_DblClick(); }); });
  // An index of -1 (an emptied list) leaves track_ unchanged.
  connect(DVRTrackSet_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) track_ = DVRTrackSet_->itemData(index).toInt();
  });
  connect(getFile, &QPushButton::clicked, this, [this] { runGuarded("GetFile_Click", [this] { GetFile_Click(); }); });
  connect(send, &QPushButton::clicked, this,
          [this] { runGuarded("SendToQuell_Click", [this] { SendToQuell_Click(); }); });
}

void MessageMacrosPage::boxFocused(SettingId id, int i, int, QLineEdit*) {
  if (id != S::MessageMacro) return;
  // Remembered for the vocabulary list. It starts at 1, so a double-click before any box is
  // entered inserts into message 1.
  currentMessage_ = i;
  CharCounter_->setText(QString::number(CountItems(workingCopy(id, i))));
}

void MessageMacrosPage::valueChanged(SettingId id, int i, int) {
  // Called after the working copy has taken the edit, so the count follows each keystroke.
  if (id == S::MessageMacro) CharCounter_->setText(QString::number(CountItems(workingCopy(id, i))));
}

void MessageMacrosPage::VocabList_DblClick() {
  // The blank separator line inserts nothing.
  if (pickedData(VocabList_) < 0) return;
  // Message boxes are bound per item with a second index of 0, matching control's default.
  auto* box = qobject_cast<QLineEdit*>(control(S::MessageMacro, currentMessage_));
  if (!box) return;
  // A box showing "NONE STORED" takes the word as an empty one would.
  if (trimBlanks(fromQ(box->text())) == kNoneStored) box->clear();
  insertPicked(box, fromQ(VocabList_->currentItem()->text()));
}

void MessageMacrosPage::GetFile_Click() {
  // The dialog opens in the folder of the last file chosen, or in its own default folder the first
  // time.
  const std::string folder = wavPath_.empty() ? std::string() : fromQ(QFileInfo(toQ(wavPath_)).absolutePath());
  std::optional<std::string> chosen = ctx_.ui.openFileDialog("Open Wav File", "Wav Files (*.wav) | *.wav", folder);
  // Cancelling keeps the file chosen before.
  if (!chosen || chosen->empty()) return;
  wavPath_ = *chosen;
  wavLabel_->setText(toQ(wavPath_));
}

void MessageMacrosPage::SendToQuell_Click() {
  // The link lets the window serve its events between digits: a second press while one
  // recording is under way must not start another.
  if (sending_) return;
  // Clears sending_ on every way out, including an exception that runGuarded catches.
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(sending_);
  // The track number is kept as text for the failure message below.
  const std::string t = std::to_string(track_);
  SoundOutput& out = ctx_.link.sound();
  // The file is checked before the controller starts recording: a file that cannot be
  // played would leave a track of silence behind.
  std::optional<std::vector<uint8_t>> wav;
  if (!wavPath_.empty()) {
    wav = readFile(wavPath_);
    std::string why = "it could not be read.";
    // why starts as the read-failure reason, and canPlay replaces it when the bytes are read but
    // cannot be played.
    if (!wav || !out.canPlay(*wav, why)) {
      ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kWavTitle,
                       joinLines({"The file " + wavPath_ + " cannot be played:", why, "",
                                  "Nothing was sent to the Quell."})});
      return;
    }
  }
  LinkSession session(ctx_.link);
  // The steps short-circuit: recording starts only once the session is open.
  if (session.open() && StartVoiceRecording(session, track_) && wav) {
    const bool played = out.play(*wav);
    StopVoiceRecording(session);
    // Locked and released before the user reads the outcome.
    session.close();
    // On failure, the player's last error explains why and warns that the track holds a partial
    // recording.
    if (played)
      ctx_.ui.message({Icon::None, Buttons::Ok, std::nullopt, "", "Wav File Upload Complete."});
    else
      ctx_.ui.message({Icon::Exclamation, Buttons::Ok, std::nullopt, kWavTitle,
                       joinLines({"The file " + wavPath_ + " could not be played:", out.lastError(), "",
                                  "The recording on track " + t + " is not complete."})});
  }
}

}  // namespace korvo
