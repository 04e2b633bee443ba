#include "datfile/dat_writer.h"

#include <cerrno>
#include <stdexcept>

#include "datfile/ini_file.h"
#include "datfile/upload_marks.h"
#include "model/configuration.h"
#include "model/version.h"
#include "platform/error_report.h"
#include "platform/errors.h"
#include "platform/ui.h"

namespace korvo {

namespace {
using S = SettingId;

const std::vector<WriteStep> kSteps = {
    /* 2 */ {{S::HangTime, S::TimeOut, S::TOTReset, S::IIDTime, S::PIDTime, S::InActiveTime, S::InActivityMacro,
              S::DTMFTime, S::CTCSSTime, S::KerchunkTime, S::IDSpeakTime, S::TailMessageNum, S::AnnounceTime,
              S::TailCounter}},
    /* 3 */ {{S::P1MessageNum, S::P2MessageNum, S::P3MessageNum}},
    /* 4 */ {{S::AuxTime}},
    /* 5 */ {{S::GeneralTimer, S::GeneralTimerMacro}},
    /* 6 */ {{S::FanTime, S::FanSelect, S::XmtDelay, S::TimeoutLink}},
    /* 7 */ {{S::AlarmLowMacroNum, S::AlarmHighMacroNum, S::Alarm}},
    /* 8 */ {{S::DOW, S::Monthly, S::Week, S::Hours, S::Minutes, S::MacroToRun}},
    /* 9 */ {{S::TwentyFour, S::SayHour, S::SayYear, S::ClockCorrection}},
    /* 10 */ {{S::Meter, S::RealLow, S::MeterLow, S::RealHigh, S::MeterHigh}},
    /* 11 */ {{S::Vref}},
    /* 12 */ {{S::MeterAlarmType, S::MeterNum, S::MeterSetPoint, S::MeterMacro}},
    /* 13 */ {{S::RadioType, S::YaesuType, S::RemoteBasePrefix}},
    /* 14 */ {{S::FreqString, S::CTCSS, S::CTCSSMode, S::RadioMode}},
    /* 15 */ {{S::VoiceID1, S::VoiceID2, S::VoiceID3, S::CWID1, S::CWID2, S::CWSpeed, S::CWTone1, S::CWTone2,
               S::SpeechEnable, S::ID1Extras, S::ID2Extras, S::ID3Extras}},
    /* 16 */ {{S::DTMFRegenPrefix, S::DTMFPort, S::DTMFSpeech}},
    /* 17 */ {{S::APPrefix, S::AnswerCode}},
    /* 18 */ {{S::AutoDial}},
    /* 19 */ {{S::TollRestrict}},
    /* 20 */ {{S::RingNumber, S::APTimeOut, S::EnablePatch, S::PatchMute, S::DTMFTestPrefix, S::PreAccessPrefix,
               S::PreProgramPrefix, S::MacroSubset, S::MacroSubsetEnable, S::DTMFMuteDigitSelect}},
    /* 21 */ {{S::Macro, S::MacroCode}},
    /* 22 */ {{S::ShortMacro, S::ShortMacroCode}},
    /* 23 */ {{S::PortToAllow}},
    /* 24 */ {{S::MessageMacro}},
    /* 25 */ {{S::RcvMacroActive, S::RcvMacroInactive}},
    /* 26 */ {{S::Delay1, S::Delay2, S::Delay3, S::Delay4, S::Dur1, S::Dur2, S::Dur3, S::Dur4, S::Tone1, S::Tone2,
               S::Tone3, S::Tone4, S::Tone5, S::Tone6, S::Tone7, S::Tone8}},
    /* 27 */ {{S::DTMF}},
    /* 28 */ {{S::DTMFDur, S::DTMFDelay}},
    /* 29 */ {{S::TxEnable, S::RxEnable, S::FDup, S::SpeechOverride, S::SpeechIDOverride, S::PLAccess, S::DTMFEnable,
               S::DTMFNeedPL, S::DTMFMute, S::DTMFCovertone, S::MonMix, S::Kerchunk, S::CTCSSID, S::CTCSSCT,
               S::PLEncodePolarity, S::COSClose}},
    /* 30 */ {{S::AllowTerminatorSpeech, S::IDStartSelect}},
    /* 31 */ {{S::DVRSeconds}},
    /* 32 */ {{S::DVRTracks}},
    /* 33 */ {{S::DVRRowsUsed}},
    /* 34 */ {{S::CurrentPortUnlock, S::NewPortUnlock}},
    /* 35 */ {{S::Lock, S::NewLock, S::Terminator, S::NewTerminator}},
};

// The value as the file gets it; a few keys are changed in the record on the way.
std::string valueToWrite(const SettingDef& def, std::string& value) {
  switch (def.id) {
    case S::P1MessageNum:
    case S::P2MessageNum:
    case S::P3MessageNum:
      if (value == "0") value = "90";
      return value;
    case S::Hours: return value == "99" ? "0A" : value;
    case S::MessageMacro:
      if (value.empty()) value = "NONE STORED";
      return value;
    case S::NewPortUnlock:
    case S::NewLock:
    case S::NewTerminator:
      // A saved file never carries a code change that the controller has not accepted.
      value.clear();
      return value;
    default: return value;
  }
}

// A line break inside a value would end its line in the file and start a new key, or a
// new section, that the next load reads as real: such a record is refused, whole, before
// anything is written.
void refuseLineBreaks(const Configuration& cfg) {
  auto breaks = [](const std::string& v) { return v.find_first_of("\r\n") != std::string::npos; };
  if (breaks(cfg.FirmwareVersion)) throw std::runtime_error("The firmware version holds a line break");
  forEachSettingValue(cfg.HasRTC, false, [&](const SettingDef& def, int i, int j) {
    if (breaks(settingValue(cfg, def.id, i, j)))
      throw std::runtime_error("The setting " + datKey(def, i, j) + " (section " + def.section +
                               ") holds a line break; nothing was written");
  });
}

}  // namespace

const std::vector<WriteStep>& writerSteps() { return kSteps; }

void writeRecord(Configuration& cfg, IniDocument& doc, const std::function<void()>& perIndex) {
  refuseLineBreaks(cfg);
  doc.WriteSetting("Version", "KorvoVersion", KorvoVersion());
  doc.WriteSetting("Version", "FirmwareVersion", trimSpaceTab(cfg.FirmwareVersion));
  doc.WriteSetting("Version", "HasRTC", cfg.HasRTC ? "1" : "0");

  auto put = [&](const SettingDef& def, int i, int j) {
    std::string& v = def.ref(cfg, i, j);
    doc.WriteSetting(def.section, datKey(def, i, j), valueToWrite(def, v));
  };
  for (const WriteStep& step : kSteps) {
    const SettingDef& first = settingDef(step.keys.front());
    if (first.count1 == 0) {
      for (SettingId id : step.keys) put(settingDef(id), 0, 0);
    } else if (first.count2 == 0) {
      const int n = slotCount(first, cfg.HasRTC);
      for (int i = 1; i <= n; ++i) {
        if (perIndex) perIndex();
        for (SettingId id : step.keys) put(settingDef(id), i, 0);
      }
    } else {
      for (int tone = 1; tone <= first.count2; ++tone) {
        if (perIndex) perIndex();
        for (int port = 1; port <= first.count1; ++port)
          for (SettingId id : step.keys) put(settingDef(id), port, tone);
      }
    }
  }
}

std::string fileWriteFailureText(const std::string& path, const std::string& reason, bool offerSaveAs) {
  // The save goes through a temporary file and a rename, so a failed one never touched
  // the file: say so, rather than send the user off to distrust a file that is whole.
  std::vector<std::string> lines = {"An error occurred while writing data to dat file:", "", path, ""};
  if (!reason.empty()) {
    lines.push_back(reason);
    lines.push_back("");
  }
  lines.insert(lines.end(),
               {"THE dat FILE WAS NOT CHANGED: it still holds what it held before this save.",
                offerSaveAs
                    ? "Your changes are not saved yet.  Put right the cause above, or save to another file with Save As."
                    : "Nothing was saved.  Put right the cause above, or give another file to write.",
                "If the error continues, please notify Norvane and make sure you give them the information above."});
  return joinLines(lines);
}

namespace {

bool writeDatFile(Configuration& cfg, Ui& ui, const IniDocument* written) {
  ui.showPleaseWait(kSavingCaption, kSavingText);
  try {
    // A device, a pipe or a folder is no place for a DAT file: the save would read it for
    // the keys it keeps and rename a file over it.
    if (const std::string why = notARegularFile(cfg.DatFilePath); !why.empty())
      throw KorvoError(EINVAL, "Cannot write " + cfg.DatFilePath + ": " + why);
    if (written) {
      written->save(cfg.DatFilePath);
    } else {
      // Keys this writer does not own (DVRWrite, anything unknown) are kept as they are.
      IniDocument doc = IniDocument::load(cfg.DatFilePath);
      writeRecord(cfg, doc, [&] { ui.processEvents(); });
      doc.save(cfg.DatFilePath);
    }
    cfg.Saved = true;
    ui.hidePleaseWait();
    // What the controller has not taken yet goes with the file.
    KeepUploadMarks(cfg, ui);
    return true;
  } catch (const std::exception& e) {
    ReportError(ui, "Declarations", "FileWrite", "", "", e);
    MessageBoxSpec box;
    box.icon = Icon::Critical;
    box.buttons = Buttons::Ok;
    box.title = kSystemErrorTitle;
    box.text = fileWriteFailureText(cfg.DatFilePath, e.what(), ui.offersSaveAs);
    ui.message(box);
    ui.hidePleaseWait();
    return false;
  }
}

}  // namespace

bool FileWrite(Configuration& cfg, Ui& ui) { return writeDatFile(cfg, ui, nullptr); }

bool FileWrite(Configuration& cfg, Ui& ui, const IniDocument& written) { return writeDatFile(cfg, ui, &written); }

}  // namespace korvo
