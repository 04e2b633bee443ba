/*
 * Checks that ScriptedUi answers message boxes and input prompts from its queued scripts and then
 * falls back to the box's default button, or its first button, and to no input, counting each
 * fallback answer, and that it reports a progress cancel only after a set number of polls.
 */
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(ScriptedUi, AnswersFromTheScriptThenTheDefaultButton) {
  ScriptedUi ui;
  ui.answers = {Answer::No};
  MessageBoxSpec box{Icon::Question, Buttons::YesNo, std::nullopt, "T", "text", QuestionId::LoadRtcInstalled};
  EXPECT_EQ(ui.message(box), Answer::No);
  EXPECT_EQ(ui.unscriptedMessages, 0);
  // The script is used up and no default is set, so YesNo's first button answers.
  EXPECT_EQ(ui.message(box), Answer::Yes);  // first button
  box.defaultButton = Answer::No;
  EXPECT_EQ(ui.message(box), Answer::No);
  EXPECT_EQ(ui.unscriptedMessages, 2);
  ASSERT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(ui.messages()[0].title, "T");
  ui.inputs = {std::string("528"), std::nullopt};
  EXPECT_EQ(ui.input("t", "p", ""), "528");
  EXPECT_EQ(ui.input("t", "p", ""), std::nullopt);
  EXPECT_EQ(ui.input("t", "p", ""), std::nullopt);
}

TEST(ScriptedUi, CancelAfterPolls) {
  ScriptedUi ui;
  ui.cancelAfterPolls = 2;
  ui.progressShow({"c", "l", 0, 10});
  EXPECT_FALSE(ui.progressCancelled());
  EXPECT_FALSE(ui.progressCancelled());
  EXPECT_TRUE(ui.progressCancelled());
}

}  // namespace
}  // namespace korvo
