// The option boards' sizes as the program declares them, held against the simulated
// controller's own reading: the last element of each board list is taken, the one after it
// refused. The simulator keeps its own numbers on purpose, so a size changed on one side
// only shows here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/option_boards.h"
#include "model/settings.h"
#include "program/commands.h"
#include "sim/simulator.h"

namespace korvo {
namespace {

using S = SettingId;

struct BoardListCase {
  const char* what;
  S id;
  int last;  // the declared size
  std::function<void(Configuration&, int)> fill;
  std::function<std::vector<Command>(const Configuration&, int)> commands;
};

std::vector<Command> settingLines(const Configuration& c, S id, int i) { return settingCommands(c, id, i); }

TEST(OptionBoards, TheSimulatedControllerHoldsExactlyTheDeclaredElements) {
  const BoardListCase cases[] = {
      {"autodial slots", S::AutoDial, kAutopatchBoard.autoDialSlots,
       [](Configuration& c, int i) { c.AutoDial[i] = "5551212"; },
       [](const Configuration& c, int i) { return settingLines(c, S::AutoDial, i); }},
      {"toll entries", S::TollRestrict, kAutopatchBoard.tollEntries,
       [](Configuration& c, int i) { c.TollRestrict[i] = "1900"; },
       [](const Configuration& c, int i) { return settingLines(c, S::TollRestrict, i); }},
      {"message macros", S::MessageMacro, kClockBoard.messageMacros.withClockBoard,
       [](Configuration& c, int i) { c.MessageMacro[i] = "GOOD MORNING"; },
       [](const Configuration& c, int i) { return settingLines(c, S::MessageMacro, i); }},
      {"DTMF memories", S::DTMF, kClockBoard.dtmfMemories.withClockBoard,
       [](Configuration& c, int i) { c.DTMF[i] = "1 # D"; },
       [](const Configuration& c, int i) { return settingLines(c, S::DTMF, i); }},
      {"remote base memories", S::FreqString, kClockBoard.remoteMemories.withClockBoard,
       [](Configuration& c, int i) {
         c.FreqString[i] = "1440001", c.CTCSS[i] = "49", c.CTCSSMode[i] = "1", c.RadioMode[i] = "5";
       },
       [](const Configuration& c, int i) { return remoteMemoryCommands(c, i); }},
  };
  for (const BoardListCase& c : cases) {
    SCOPED_TRACE(c.what);
    Configuration source;
    source.HasRTC = true;
    FillDefaults(source);
    c.fill(source, c.last);
    const std::vector<Command> commands = c.commands(source, c.last);
    ASSERT_FALSE(commands.empty());

    Configuration held;
    held.HasRTC = true;
    FillDefaults(held);
    for (const Command& cmd : commands) EXPECT_TRUE(ApplyControllerLine(held, cmd.serial)) << cmd.serial;
    EXPECT_EQ(settingValue(held, c.id, c.last), settingValue(source, c.id, c.last));

    // The same lines for the element after the last: the line that names the element
    // carries its number right after the port digit and the command number.
    std::vector<std::string> beyond;
    bool renumbered = false;
    for (const Command& cmd : commands) {
      std::string line = cmd.serial;
      const std::string number = std::to_string(c.last);
      if (line[1] == '*' && line[2] != '*' && line.compare(6, number.size(), number) == 0) {
        line.replace(6, number.size(), std::to_string(c.last + 1));
        renumbered = true;
      }
      beyond.push_back(line);
    }
    ASSERT_TRUE(renumbered);
    Configuration refused;
    refused.HasRTC = true;
    FillDefaults(refused);
    for (size_t k = 0; k + 1 < beyond.size(); ++k) EXPECT_TRUE(ApplyControllerLine(refused, beyond[k])) << beyond[k];
    EXPECT_FALSE(ApplyControllerLine(refused, beyond.back())) << beyond.back();
    // Only the number was wrong: the last element's line is taken after it (and a remote
    // base memory's stored fields are used up, as every later test expects).
    EXPECT_TRUE(ApplyControllerLine(refused, commands.back().serial)) << commands.back().serial;
  }
}

}  // namespace
}  // namespace korvo
