// The Courtesy Tones page, as declared.
#include "pages/page_decls.h"

namespace korvo {

namespace {

using S = SettingId;

// Builds one "Port" tab: the tone select frame across the top, then the four segment frames in a
// 2x2 grid below it. Segment s (from 0) sits at row 1 + s/2, column s%2, so the third segment is
// at row 2, column 0.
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
  // The select list picks which of the ten courtesy tones (1 to 10) the chosen rows below edit.
  ports.groups.push_back(group(kCourtesySelectFrame, {}).at(0, 0, 1, 2).choose({"CTSet", "Courtesy Tone Select", 1, 10}));
  // A single store step that collects all sixteen values.
  StoreStep everyValue;
  for (int s = 0; s < 4; ++s) {
    // kCourtesySegments gives each segment's four setting ids, delay, duration and two tones, in
    // that order.
    const CourtesySegmentKeys& k = kCourtesySegments[s];
    // The field numbers follow the pattern delay 1+s, duration 5+s and tones 9+2s and 10+2s; for
    // the fourth segment (s=3) they are 4, 8, 15 and 16.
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
    // The ids are appended segment by segment, so the step stores delay, duration, tone A and tone
    // B of segment 1 before segment 2.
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

}  // namespace

// Built once on first call and shared afterwards.
const PageDecl& CourtesyDeclaration() {
  static const PageDecl d = courtesyDeclaration();
  return d;
}

}  // namespace korvo
