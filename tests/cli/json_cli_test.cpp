// korvo-cli --json, run as a script runs it: each document is read by a real JSON parser
// (the whole of standard output must parse as one document) and compared with the text
// output of the same command on the same input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "datfile/dat_load.h"
#include "link/link_test_helpers.h"
#include "model/configuration.h"
#include "platform/clock.h"
#include "sim/simulator.h"
#include "support/fake_devices.h"
#include "support/scripted_ui.h"
#include "support/test_support.h"

namespace korvo {
namespace {

// Parsed keeping the order of the keys, which the documents promise.
using json = nlohmann::ordered_json;
using test::linesOf;
using test::runProgram;

// Replaces one key's value in a DAT file's text, as an editor would.
void setKey(const std::filesystem::path& file, const std::string& key, const std::string& value) {
  // The value runs from just after the '=' up to the next carriage return, so the file's lines are
  // taken to end in CRLF. With no '\r' after the key, replace clamps the too-large count and the
  // new value runs to the end of the text.
  std::string text = test::readFile(file);
  // The leading newline makes the key match only at the start of a line, so a longer key that
  // merely ends in the same text is not hit.
  const std::string head = "\n" + key + "=";
  const size_t at = text.find(head);
  // A failed ASSERT returns from setKey only, so the calling test carries on with the file
  // unwritten; the streamed key says which one was missing.
  ASSERT_NE(at, std::string::npos) << key;
  const size_t from = at + head.size();
  text.replace(from, text.find('\r', from) - from, value);
  test::writeFile(file, text);
}

// Each test gets a fresh temporary folder holding a.dat and b.dat. b is copied after a has been
// through check --save, so the two start byte for byte equal and any difference between them is
// one a test made.
class JsonCli : public ::testing::Test {
 protected:
  void SetUp() override {
    a = (dir / "a.dat").string();
    b = (dir / "b.dat").string();
    // The defaults are made without the clock option, which is why the check test expects
    // clockOption false.
    ASSERT_EQ(cli({"defaults", "--rtc", "no", "--out", a}).exitCode, 0);
    ASSERT_EQ(cli({"check", a, "--save"}).exitCode, 0);
    std::filesystem::copy_file(a, b);
  }
  // Every run gets KORVO_HOME inside the test's folder, so files the program keeps in its own
  // folder, such as the download capture read later, land under dir/home.
  test::ProgramResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), KORVO_CLI_PATH);
    return runProgram(args, {"KORVO_HOME=" + (dir / "home").string()});
  }
  // The run's standard output as one document: anything before or after it fails the parse.
  json document(const test::ProgramResult& r, const char* command) {
    json d;
    try {
      d = json::parse(r.out);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "not one JSON document (" << e.what() << "):\n" << r.out;
      // After a failed parse an empty object comes back, so the caller's lookups find no keys and
      // its checks fail one by one instead of the test stopping here.
      return json::object();
    }
    // value() returns the fallback when the key is absent, so a missing format or command fails
    // these comparisons instead of throwing.
    EXPECT_EQ(d.value("format", 0), 1);
    EXPECT_EQ(d.value("command", ""), command);
    // The keys come in the documented order: format and command first.
    if (d.size() >= 2) {
      EXPECT_EQ(d.begin().key(), "format");
      EXPECT_EQ(std::next(d.begin()).key(), "command");
    }
    return d;
  }
  test::TempDir dir;
  std::string a, b;
};

TEST_F(JsonCli, CheckCarriesTheReportOfTheTextRun) {
  setKey(a, "HangTime(2)", "999");  // replaced by the default: an error entry
  // With this second planted value the check has exactly two entries, HangTime(2) first and
  // CWSpeed(1) second, as the checks below require.
  setKey(a, "CWSpeed(1)", "70");
  const std::string before = test::readFile(a);
  auto text = cli({"check", a});
  auto js = cli({"check", a, "--json"});
  EXPECT_EQ(js.exitCode, text.exitCode);
  // Exit 1 means findings, apart from 2 for a run that failed.
  EXPECT_EQ(js.exitCode, 1);
  EXPECT_EQ(test::readFile(a), before);
  json d = document(js, "check");
  EXPECT_EQ(d["result"], "findings");
  EXPECT_EQ(d["firmware"], "552");
  EXPECT_EQ(d["clockOption"], false);
  // The counts the text run tells on standard error, and every entry's text in its report.
  const std::string told = "check: " + std::to_string(d["errors"].get<int>()) + " error(s), " +
                           std::to_string(d["warnings"].get<int>()) + " warning(s)";
  // told is the summary line built from the JSON counts: with 1 error and 1 warning it reads
  // "check: 1 error(s), 1 warning(s)".
  EXPECT_NE(text.err.find(told), std::string::npos) << told << "\n" << text.err;
  ASSERT_EQ(d["entries"].size(), static_cast<size_t>(d["errors"].get<int>() + d["warnings"].get<int>()));
  std::vector<std::string> keys;
  for (const json& e : d["entries"]) {
    // An entry with a null key is kept as an empty string, so positions in keys still line up with
    // positions in entries.
    keys.push_back(e["key"].is_null() ? "" : e["key"].get<std::string>());
    std::string firstLine = e["text"].get<std::string>();
    // Only the first line of an entry's text is looked for, so an entry whose text spans several
    // lines need not appear in the report as one block.
    firstLine = firstLine.substr(0, firstLine.find('\n'));
    EXPECT_NE(text.out.find(firstLine), std::string::npos) << firstLine;
  }
  ASSERT_EQ(keys.size(), 2u) << js.out;
  EXPECT_EQ(keys[0], "HangTime(2)");
  EXPECT_EQ(d["entries"][0]["setting"], "HangTime");
  EXPECT_EQ(d["entries"][0]["index"], json::array({2}));
  EXPECT_EQ(d["entries"][0]["severity"], "error");
  EXPECT_EQ(keys[1], "CWSpeed(1)");
  // The report itself, as the text run prints it (line ends aside).
  std::string report = d["report"], lf;
  // The JSON report may hold carriage returns that the captured text output lacks, so they are
  // dropped before the comparison.
  for (char c : report)
    if (c != '\r') lf += c;
  EXPECT_EQ(lf, text.out);
  // Messages stay on standard error.
  EXPECT_NE(js.err.find("is left as it is"), std::string::npos);

  // b has not been edited, so its check exits 0 with an empty entries array rather than a missing
  // key.
  auto clean = cli({"check", b, "--json"});
  EXPECT_EQ(clean.exitCode, 0);
  EXPECT_EQ(document(clean, "check")["entries"], json::array());
}

TEST_F(JsonCli, DiffCarriesAwkwardTextWhole) {
  // Latin-1 letters, quotes, a backslash and control characters: diff reads values as stored.
  const std::string awkward = "Caf\xe9 \"q\" back\\slash \x01\t end \xff";
  setKey(b, "MessageMacro(3)", awkward);
  // A key with a port prefix: P2Tone5(10) is reported as setting Tone5 with index [2, 10], the
  // port number first.
  setKey(b, "P2Tone5(10)", "1234");
  auto text = cli({"diff", a, b});
  auto js = cli({"diff", a, b, "--json"});
  EXPECT_EQ(js.exitCode, text.exitCode);
  EXPECT_EQ(js.exitCode, 1);
  json d = document(js, "diff");
  EXPECT_EQ(d["result"], "differ");
  // The text diff prints one line per difference, starting with the key and a colon; the JSON rows
  // must name the same keys in the same order.
  const auto lines = linesOf(text.out);
  ASSERT_EQ(d["differences"].size(), lines.size()) << text.out;
  for (size_t k = 0; k < lines.size(); ++k)
    EXPECT_EQ(lines[k].substr(0, lines[k].find(':')), d["differences"][k]["key"]) << lines[k];
  json message, tone;
  for (const json& row : d["differences"]) {
    if (row["key"] == "MessageMacro(3)") message = row;
    if (row["key"] == "P2Tone5(10)") tone = row;
  }
  ASSERT_FALSE(message.is_null()) << js.out;
  EXPECT_EQ(message["b"], "Caf\u00e9 \"q\" back\\slash \u0001\t end \u00ff");
  EXPECT_EQ(message["a"], "NONE STORED");
  EXPECT_EQ(message["section"], "MessageMacros");
  EXPECT_EQ(message["setting"], "MessageMacro");
  EXPECT_EQ(message["index"], json::array({3}));
  // The Latin-1 bytes back from the UTF-8 string: the value as the file holds it.
  std::string back;
  // A two-byte UTF-8 decoder, enough because every Latin-1 byte maps to a code point below U+0100.
  // A lead byte under 0x80 stands alone; otherwise its low five bits join the next byte's low six.
  // For C3 A9 that is (0x03 << 6) | 0x29 = 0xE9.
  const std::u32string wide = [&] {
    std::u32string w;
    const std::string u = message["b"];
    for (size_t k = 0; k < u.size();) {
      const auto c = static_cast<unsigned char>(u[k]);
      if (c < 0x80) w += c, k += 1;
      else w += static_cast<char32_t>(((c & 0x1F) << 6) | (static_cast<unsigned char>(u[k + 1]) & 0x3F)), k += 2;
    }
    return w;
  }();
  // Narrowing each code point back to one char restores the stored bytes, so equality with awkward
  // shows nothing was lost or added on the way through JSON.
  for (char32_t c : wide) back += static_cast<char>(c);
  EXPECT_EQ(back, awkward);
  ASSERT_FALSE(tone.is_null());
  EXPECT_EQ(tone["setting"], "Tone5");
  EXPECT_EQ(tone["index"], json::array({2, 10}));

  // Diffing a file with itself exits 0 with an empty differences array.
  auto same = cli({"diff", a, a, "--json"});
  EXPECT_EQ(same.exitCode, 0);
  EXPECT_EQ(document(same, "diff")["differences"], json::array());
}

TEST_F(JsonCli, DryRunListsTheLinesTheTextRunPrints) {
  auto text = cli({"upload", a, "--dry-run"});
  auto js = cli({"upload", a, "--dry-run", "--json"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(js.exitCode, 0) << js.err;
  json d = document(js, "upload");
  EXPECT_EQ(d["dryRun"], true);
  EXPECT_EQ(d["link"], "serial");
  std::vector<std::string> lines;
  for (const json& g : d["groups"]) {
    EXPECT_FALSE(g["title"].get<std::string>().empty());
    for (const json& l : g["lines"]) lines.push_back(l["text"]);
  }
  auto textLines = linesOf(text.out);
  ASSERT_FALSE(textLines.empty());
  // The text run ends with its estimate line, whose text after the prefix is the JSON estimate. It
  // is popped so the remaining lines compare one for one with the groups' lines, taken in order.
  EXPECT_EQ(textLines.back(), "Estimated: " + d["estimate"].get<std::string>());
  textLines.pop_back();
  EXPECT_EQ(lines, textLines);
  EXPECT_EQ(d["commands"].get<long>(), static_cast<long>(lines.size()));
  EXPECT_GT(d["estimatedMs"].get<double>(), 0.0);
  // --json speaks only for the dry run.
  EXPECT_EQ(cli({"upload", a, "--json", "--port", "/dev/null"}).exitCode, 2);
}

TEST_F(JsonCli, PortsListsTheDevicesTheTextRunNames) {
  test::FakeDeviceTree tree;
  tree.plug({"ttyUSB0", "usb-FTDI_FT232R_A10K3XYZ-if00-port0", "FTDI", "FT232R USB UART", "A10K3XYZ", "0403", "6001"},
            "/dev/null");
  auto text = cli({"ports"});
  auto js = cli({"ports", "--json"});
  EXPECT_EQ(js.exitCode, text.exitCode);
  json d = document(js, "ports");
  ASSERT_EQ(d["devices"].size(), linesOf(text.out).size()) << text.out;
  ASSERT_EQ(d["devices"].size(), 1u);
  const json& dev = d["devices"][0];
  EXPECT_EQ(dev["path"], tree.byIdPath("usb-FTDI_FT232R_A10K3XYZ-if00-port0"));
  EXPECT_EQ(dev["kernelName"], "ttyUSB0");
  EXPECT_EQ(dev["vendorId"], "0403");
  // rfind from position 0 matches only at the start, so the text output must begin with the by-id
  // path that JSON reports.
  EXPECT_EQ(text.out.rfind(dev["path"].get<std::string>(), 0), 0u);
  EXPECT_NE(text.out.find(dev["description"].get<std::string>()), std::string::npos);
}

TEST_F(JsonCli, VerifyNamesSettingsInThePagesWords) {
  Configuration held;
  held.DatFilePath = a;
  ScriptedUi ui;
  VirtualClock clock;
  // held is loaded from a.dat and then changed in two settings before it becomes the simulator's
  // record, so verify must report exactly those two.
  ASSERT_EQ(FileLoad(held, ui, clock, dir / "t.log"), LoadResult::Loaded);
  held.HangTime[2] = "77";
  // Flipping between "1" and "0" changes the switch whatever the file held.
  held.TxEnable[3] = held.TxEnable[3] == "1" ? "0" : "1";
  ControllerSimulator sim;
  sim.setRecord(held);
  SimulatorServer server(sim);
  auto text = cli({"verify", a, "--port", server.devicePath()});
  auto js = cli({"verify", a, "--port", server.devicePath(), "--json"});
  EXPECT_EQ(js.exitCode, text.exitCode);
  ASSERT_EQ(js.exitCode, 1) << js.err;
  json d = document(js, "verify");
  EXPECT_EQ(d["result"], "differ");
  // The table's keys, in its order.
  std::vector<std::string> tableKeys;
  for (const std::string& line : linesOf(text.out))
    if (line.rfind("Setting", 0) != 0 && line.rfind("Not compared", 0) != 0 && line.rfind("Read back", 0) != 0)
      tableKeys.push_back(line.substr(0, line.find(' ')));
  std::vector<std::string> keys;
  for (const json& row : d["differences"]) keys.push_back(row["key"]);
  EXPECT_EQ(keys, tableKeys);
  ASSERT_EQ(keys.size(), 2u) << text.out;
  const json& hang = d["differences"][0];
  EXPECT_EQ(hang["key"], "HangTime(2)");
  EXPECT_EQ(hang["page"], "Timers");
  EXPECT_EQ(hang["place"], "Port 2 > Timers > Hang Timer");
  EXPECT_EQ(hang["inFile"], "50");
  EXPECT_EQ(hang["inController"], "77");
  const json& tx = d["differences"][1];
  EXPECT_EQ(tx["page"], "Port Switches");
  EXPECT_TRUE(tx["inFileShown"] == "checked" || tx["inFileShown"] == "not checked") << tx;
  // The not-compared line and the read-back's file, as the text run names them.
  std::string named;
  for (const json& n : d["notCompared"]) named += n["settings"].get<std::string>() + " ";
  for (const json& n : d["notCompared"])
    EXPECT_NE(text.out.find(n["settings"].get<std::string>()), std::string::npos) << n;
  EXPECT_TRUE(std::filesystem::exists(d["readBack"].get<std::string>()));

  // With no device at that path, verify cannot read the controller: it exits 2, yet standard
  // output is still one document, whose result is failed.
  auto failed = cli({"verify", a, "--port", (dir / "no-such-device").string(), "--json"});
  EXPECT_EQ(failed.exitCode, 2);
  EXPECT_EQ(document(failed, "verify")["result"], "failed");
}

TEST_F(JsonCli, DownloadAndImportTellTheFileTheyMade) {
  Configuration held;
  held.DatFilePath = a;
  ScriptedUi ui;
  VirtualClock clock;
  ASSERT_EQ(FileLoad(held, ui, clock, dir / "t.log"), LoadResult::Loaded);
  ControllerSimulator sim;
  sim.setRecord(held);
  SimulatorServer server(sim);
  const std::string out = (dir / "down.dat").string();
  auto down = cli({"download", "--port", server.devicePath(), "--out", out, "--json"});
  // Exit 1 is let through as a run with findings; the entries must still match the error and
  // warning counts.
  ASSERT_LE(down.exitCode, 1) << down.err;
  json d = document(down, "download");
  EXPECT_EQ(d["result"], "loaded");
  EXPECT_EQ(d["savedAs"], out);
  EXPECT_TRUE(std::filesystem::exists(d["datFile"].get<std::string>()));
  EXPECT_EQ(d["entries"].size(), static_cast<size_t>(d["errors"].get<int>() + d["warnings"].get<int>()));

  // The captures the download left in the program's folder, imported as a Linux tool keeps them.
  for (const char* name : {"download.mem"}) {
    std::string text = test::readFile(dir / "home" / name), lf;
    for (char c : text)
      if (c != '\r') lf += c;
    test::writeFile(dir / name, lf);
  }
  auto textRun = cli({"import", (dir / "download.mem").string()});
  auto js = cli({"import", (dir / "download.mem").string(), "--json"});
  EXPECT_EQ(js.exitCode, textRun.exitCode) << js.err;
  json i = document(js, "import");
  EXPECT_EQ(i["result"], "loaded");
  // Without --out the import has no save target, so savedAs is null while datFile still names a
  // file that exists.
  EXPECT_EQ(i["savedAs"], nullptr);
  EXPECT_TRUE(std::filesystem::exists(i["datFile"].get<std::string>()));
  EXPECT_EQ(linesOf(textRun.out).size(), 1u) << "the text run names its file";

  auto missing = cli({"import", (dir / "none.mem").string(), "--json"});
  EXPECT_EQ(missing.exitCode, 2);
}

// A missing input still yields one parsable document, with result failed and exit 2, and the
// reason goes to standard error.
TEST_F(JsonCli, AFailedRunStillPrintsOneDocument) {
  auto r = cli({"check", (dir / "missing.dat").string(), "--json"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(document(r, "check")["result"], "failed");
  EXPECT_NE(r.err.find("does not exist"), std::string::npos);
  auto d = cli({"diff", a, (dir / "missing.dat").string(), "--json"});
  EXPECT_EQ(d.exitCode, 2);
  EXPECT_EQ(document(d, "diff")["result"], "failed");
}

}  // namespace
}  // namespace korvo
