#pragma once
// What the controller has not taken yet, kept beside the DAT file: the upload-pending flags
// and the resume marks of a complete upload that stopped. The DAT file itself keeps the
// layout every other reader knows; the marks live in FILE.dat.pending, written whole or
// not at all, so that they survive Save, closing the program and a later korvo-cli run.
#include <filesystem>
#include <string>

namespace korvo {

class Ui;
struct Configuration;

// FILE.dat.pending beside FILE.dat.
std::filesystem::path UploadMarksPath(const std::filesystem::path& datFile);

// Whether the record holds any flag or resume mark, and how many.
long CountUploadMarks(const Configuration& cfg);

// Writes the record's marks beside cfg.DatFilePath, or removes the file when there are
// none. "" on success, else why it failed.
std::string WriteUploadMarks(const Configuration& cfg);
// The same, telling the user when the marks could not be kept.
bool KeepUploadMarks(const Configuration& cfg, Ui& ui);

// Sets the flags and resume marks that the file beside cfg.DatFilePath names (others stay
// as they are). "" on success or when there is no such file, else why it failed.
std::string ReadUploadMarks(Configuration& cfg);

inline constexpr const char* kUploadMarksTitle = "Settings Still To Send";

}  // namespace korvo
