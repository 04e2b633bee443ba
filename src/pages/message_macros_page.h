#pragma once
// The Message macros page: the spoken messages (40, or 70 with the clock option) on tabs
// of ten, the word counter and the vocabulary pick list beside them, and the voice
// recorder tool that records a WAV file into one track of the controller.
#include <string>

#include "pages/page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace korvo {

class MessageMacrosPage : public Page {
  Q_OBJECT

 public:
  MessageMacrosPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();

  // The voice recorder tool.
  void GetFile_Click();
  void SendToQuell_Click();
  const std::string& wavPath() const { return wavPath_; }
  int currentTrack() const { return track_; }

 protected:
  void boxFocused(SettingId id, int i, int j, QLineEdit* box) override;
  void valueChanged(SettingId id, int i, int j) override;

 private:
  void VocabList_DblClick();
  // Clears, readies and starts the recording of the current track; false when the
  // controller did not take it (the link has told the user).

  QLineEdit* CharCounter_ = nullptr;
  QListWidget* VocabList_ = nullptr;
  QComboBox* DVRTrackSet_ = nullptr;
  QLabel* wavLabel_ = nullptr;
  int currentMessage_ = 1;
  int track_ = 1;
  std::string wavPath_;
  bool sending_ = false;  // a recording is being sent (the link turns the event loop)
};

}  // namespace korvo
