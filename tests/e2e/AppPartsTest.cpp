/*
 * Checks the small parts of the app that turn events, paths and marked-up text into plain lines:
 * the transcript, the location of the quick test's save and the text layout of the terminal.
 */
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/QuickTest.h"
#include "app/TerminalText.h"
#include "app/Transcript.h"
#include "engine/presentation/EventNames.h"
#include "platform/Hash.h"

namespace {

using namespace Quillmark;
using namespace Quillmark::App;

TEST(TranscriptLine, NamesTheEventAndWritesItsParametersTabSeparated) {
  QueueObject message{Platform::StringToHash(EventName::AddSystemMessage),
                      {MessageData(PunchlineText("Two\nlines", "Demo/Night", 3, "Text"), "Narrator")}};
  EXPECT_EQ(Transcript::EventLine(message), "AddSystemMessage\tNarrator\tTwo\\nlines");
  // An enum parameter is written by its name, not its number.
  QueueObject music{Platform::StringToHash(EventName::ChangeMusic), {std::string("Musics/rain"), QueueEnum{0, "Loop"}}};
  EXPECT_EQ(Transcript::EventLine(music), "ChangeMusic\tMusics/rain\tLoop");
  EXPECT_EQ(Transcript::EventLine({Platform::StringToHash(EventName::ShowButtons), {}}), "ShowButtons");
  // A hash without a known name is written as the number itself.
  EXPECT_EQ(EventNameOf(12345), "12345");
}

TEST(TranscriptFile, WritesButtonsAndTheEndLineByLine) {
  // The process id keeps test runs at the same time apart.
  const auto file = std::filesystem::temp_directory_path() / ("quillmark-transcript-" + std::to_string(::getpid()));
  {
    Transcript transcript(file);
    transcript.WriteButtons({{nullptr, "Go"}, {nullptr, "Stay\there"}});
    transcript.WriteDeadEnd(true);
    // Flushed as written: readable before the transcript is closed.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "Button\t0\tGo\nButton\t1\tStay\\there\nDeadEnd\ttrue\n");
  }
  std::filesystem::remove(file);
  // The constructor itself throws, before anything is written.
  EXPECT_THROW(Transcript(std::filesystem::path("/nonexistent-folder/t.txt")), std::runtime_error);
}

TEST(QuickTestSave, LandsBesideTheDataFolder) {
  EXPECT_EQ(QuickTestSavePath("/home/ann/.local/share/quillmark"), "/home/ann/.local/share/Temp/quicktest.bytes");
  // A trailing slash does not count as a folder level, and the root stands in for its own parent.
  EXPECT_EQ(QuickTestSavePath("/home/ann/data/"), "/home/ann/Temp/quicktest.bytes");
  EXPECT_EQ(QuickTestSavePath("/"), "/Temp/quicktest.bytes");
}

TEST(TerminalText, WrapsAndPlacesLines) {
  // A "<" that opens no tag stays in the text.
  EXPECT_EQ(StripMarkup("<color=#FF0000>red</color> and <b>bold</b> 1 < 2"), "red and bold 1 < 2");
  // "three four" would take 10 columns, one too many.
  EXPECT_EQ(Wrap("one two three four", 9), (std::vector<std::string>{"one two", "three", "four"}));
  // Counts characters: "é" is two bytes in UTF-8.
  EXPECT_EQ(DisplayLength("café"), 4u);
  const auto right = Bubble("hello", 20, true);
  ASSERT_EQ(right.size(), 1u);
  // 14 spaces and 5 letters make 19, leaving the last of 20 columns free.
  EXPECT_EQ(right[0], std::string(14, ' ') + "hello");
  EXPECT_EQ(Bubble("hello", 20, false)[0], "hello");
}

}  // namespace
