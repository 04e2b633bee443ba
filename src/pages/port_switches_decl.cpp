// The Port Switches page, as declared.
#include "pages/page_decls.h"

#include <iterator>
#include <vector>

namespace korvo {

namespace {

using S = SettingId;

// Built once: PortSwitchesDeclaration keeps the result in a static.
PageDecl portSwitchesDeclaration() {
  // Indexed by p - 1, so port 2's frame is captioned "Port 2".
  static const char* const kPorts[] = {"Port 1", "Port 2", "Port 3"};
  TabDecl body{"", false, {}};
  // For each port p from 1 to 3, two frames go into column p - 1: the switch check boxes at row 0
  // and the tone encode frame at row 1, each tied to port p by forPort so its perPort rows show
  // that port's element.
  for (int p = 1; p <= 3; ++p) {
    body.groups.push_back(group(kPorts[p - 1],
                                {
                                    checkBox(S::TxEnable, "TxEnable", "Transmitter Enable").perPort(),
                                    checkBox(S::RxEnable, "RxEnable", "Receiver Enable").perPort(),
                                    checkBox(S::FDup, "FDup", "Repeater Mode").perPort(),
                                    tableList(S::PLAccess, "AccessMode", "Access Mode").perPort(),
                                    checkBox(S::DTMFEnable, "DTMFEnable", "DTMF Enable").perPort(),
                                    checkBox(S::DTMFNeedPL, "DTMFNeedPL", "DTMF Require Tone").perPort(),
                                    checkBox(S::DTMFMute, "DTMFMute", "DTMF Mute").perPort(),
                                    checkBox(S::DTMFCovertone, "DTMFCovertone", "DTMF Covertone").perPort(),
                                    checkBox(S::MonMix, "MonMix", "Monitor Mix").perPort(),
                                    checkBox(S::Kerchunk, "Kerchunk", "Kerchunk Filter").perPort(),
                                    checkBox(S::SpeechOverride, "SpeechOverride", "Speech Override").perPort(),
                                    checkBox(S::SpeechIDOverride, "SpeechIDOverride", "Speech ID Override").perPort(),
                                })
                              .at(0, p - 1)
                              .forPort(p));
    // Under each port's frame, so the column reads as one port.
    body.groups.push_back(group("Tone Encode Control",
                                {
                                    checkBox(S::CTCSSID, "PLID", "ON During ID/Speech").perPort(),
                                    optionButtons(S::CTCSSCT, "",
                                                  {{"PLCOS", "Timer Starts After COS", "0"},
                                                   {"PLCT", "Timer Starts After CT", "1"}})
                                        .perPort()
                                        .stacked(),
                                })
                              .at(1, p - 1)
                              .forPort(p));
  }
  // One pair of buttons per port: the port is the item. The two frames reach down beside
  // the last check box, so the page fits a small screen.
  body.groups.push_back(
      group("Tone Encode Polarity",
            {optionButtons(S::PLEncodePolarity, "Port {i}", {{"PLLow", "Lo", "0"}, {"PLHigh", "Hi", "1"}}).perItem(1, 3)})
          .at(2, 0, 2));
  // perItem(1, 3) makes one button pair per port, and "Port {i}" becomes "Port 1".."Port 3"
  // through ItemWords; choosing "Tone" stores "1".
  body.groups.push_back(group("DTMF Evaluate On Closure",
                              {optionButtons(S::COSClose, "Port {i}",
                                             {{"COSCloseSet", "COS", "0"}, {"PLCloseSet", "Tone", "1"}})
                                   .perItem(1, 3)})
                            .at(2, 1, 2));
  // Neither perPort nor perItem: one group of buttons for the single element of the setting.
  body.groups.push_back(group("ID Timer Start",
                              {optionButtons(S::IDStartSelect, "",
                                             {{"IDCOSSelect", "On COS", "0"}, {"IDPTTSelect", "On PTT", "1"}})})
                            .at(2, 2));
  // An empty caption, so the row's words carry no frame part.
  body.groups.push_back(
      group("", {checkBox(S::AllowTerminatorSpeech, "AllowTerminatorSpeechSet", "Allow Speech w/Terminator")})
          .at(3, 2));

  PageDecl d;
  d.tabs = {body};
  // The message and title shown when the user cancels this page's unapplied changes.
  d.cancelSentence =
      "This will cancel all Port Switch changes made since your last Port Switch 'Apply' or Port Switch 'Cancel "
      "Changes'";
  d.cancelTitle = "PORT SWITCH CANCEL CHANGES";
  d.unsaved = UnsavedRule::ByAnyFlag;
  // Three steps: the per-port settings, then AllowTerminatorSpeech, then IDStartSelect. The page's
  // editedSettings walks these steps before its bindings, so this order also sets the order in
  // which the working copy is loaded and compared.
  d.storeOrder = {
      {std::vector<SettingId>(std::begin(kPortSwitchesPerPort), std::end(kPortSwitchesPerPort))},
      {{S::AllowTerminatorSpeech}},
      {{S::IDStartSelect}},
  };
  return d;
}

}  // namespace

const PageDecl& PortSwitchesDeclaration() {
  // A function-local static is initialised once, even with several threads, so every caller shares
  // this PageDecl and the returned reference lasts for the program's life.
  static const PageDecl d = portSwitchesDeclaration();
  return d;
}

}  // namespace korvo
