#pragma once
// The Courtesy tones page: the ten courtesy tones of each port, one port per tab; the
// port's "Courtesy Tone Select" list picks which tone its four segments show. Preview
// plays the chosen tone, as edited, through the sound output.
#include "pages/page.h"

namespace korvo {

class CourtesyPage : public Page {
  Q_OBJECT

 public:
  CourtesyPage(PageContext& ctx, const PageInfo& info, QWidget* parent = nullptr);

  static const PageDecl& declaration();
  // Plays the current port's chosen courtesy tone from the working copy; false (after
  // telling the user) when the sound output refused it.
  bool Preview();
};

}  // namespace korvo
