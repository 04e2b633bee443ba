#pragma once
// The option boards' memories, captured as files of records: the autopatch board
// ("RA" autodial, "RT" toll restriction, "RS" answer code, "RR" rings) and the clock board
// ("T1" remote base memories 11..40, "T2" message macros 41..70, "T3" DTMF memories 21..50).
// The decoders fill the record from such a file; the encoders produce the records a
// controller sends for a record (the simulated controller serves them).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

class Ui;
struct Configuration;

// Transfer and decode results.
inline constexpr int kTransferOk = 0;
inline constexpr int kTransferFailed = 8;

// The controller's last autopatch record: the capture ends on it.
inline constexpr const char* kApEndRecord = "RIComplete";
// The clock board ends its records with this.
inline constexpr const char* kRtcEndRecord = "Complete";

// The record file's text decoded into `cfg`; nullopt on success, else what stopped it
// (records decoded before stay). Lines end at CR (an LF right after it belongs to the line
// end); files of any length are read. `records`, when given, counts the records read: a
// file of none decodes without error and leaves the option's settings as they were.
std::optional<std::string> DecodeApRecords(std::string_view fileText, Configuration& cfg, size_t* records = nullptr);
std::optional<std::string> DecodeRtcRecords(std::string_view fileText, Configuration& cfg, size_t* records = nullptr);

// How the lines of a record file end: as the program's capture writes them (CR), or as a
// capture kept under Linux does (LF alone, read as the end of a line).
enum class RecordLineEnds { Cr, Lf };

// The whole decoders: progress window, file, error report. 0 success, 8 failure;
// `records` as for the decoders above.
int LoadAPEram(Configuration& cfg, Ui& ui, const std::filesystem::path& file,
               RecordLineEnds ends = RecordLineEnds::Cr, size_t* records = nullptr);
int LoadRTCEram(Configuration& cfg, Ui& ui, const std::filesystem::path& file,
                RecordLineEnds ends = RecordLineEnds::Cr, size_t* records = nullptr);

// The records a controller holding `rec` sends, in order, without line ends and without
// the end record. Autodial slots and toll entries above 99 have no two-digit number and
// are not among them.
std::vector<std::string> EncodeApRecords(const Configuration& rec);
std::vector<std::string> EncodeRtcRecords(const Configuration& rec);

}  // namespace korvo
