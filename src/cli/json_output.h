#pragma once
// korvo-cli --json: one JSON document per run on standard output, nothing else there.
// Keys keep the order they are added in (the order the manual page gives); every document
// opens with "format" (this layout's version) and "command". Values from the record are
// Latin-1 bytes and become UTF-8 strings; a setting is named by its DAT key and index.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "datfile/dat_load.h"
#include "download/download_command.h"
#include "model/configuration.h"
#include "model/settings.h"

namespace korvo::cli::json {

using Doc = nlohmann::ordered_json;

inline constexpr int kFormat = 1;

// {"format": 1, "command": command}
Doc document(const char* command);
// Record text (Latin-1) as a JSON string.
Doc text(const std::string& latin1);
// A path: kept when it is UTF-8, else read as Latin-1.
Doc path(const std::string& p);
// "key": the DAT key as the file spells it, "setting": the key without index, "index":
// [], [i] or [port, tone].
void nameSetting(Doc& into, SettingId id, int i, int j);
// The same for a DAT key read from a file or a report ("HangTime(2)", "P2Tone5(10)"); an
// unknown key keeps "setting" = the key and "index" = [].
void nameKey(Doc& into, const std::string& datKey);
// The report's entries: [{"severity": "error"|"warning", "key", "setting", "index", "text"}].
Doc reportEntries(const std::vector<LoadEntry>& entries);
// The document of a download or an import that loaded its DAT file (`savedAs`: the --out
// file, "" when none).
void printLoaded(const char* command, const CommandOutcome& outcome, const Configuration& cfg,
                 const std::string& savedAs);
// Writes the document and a line end to standard output.
void print(const Doc& doc);
// A run that ended before its document: {"format", "command", "result": "failed"}, unless
// a document was printed already. The reason went to standard error.
void printFailure(const char* command);

}  // namespace korvo::cli::json
