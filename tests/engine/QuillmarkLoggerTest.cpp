/*
 * Checks when the logger writes and what a line looks like. Nothing is written unless an
 * application runs and verbose is on; a line then joins a coloured group name and a text in the
 * colour of its level. The fixture supplies a verbose logger, while the plain tests open their own
 * application to control when the logger appears and ends. The log capture collects the entries
 * that the tests compare.
 */
#include "engine/settings/EngineSettings.h"
#include "engine/settings/QuillmarkLogger.h"
#include "gtest/gtest.h"
#include "platform/Log.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"

using Quillmark::EngineSettings;
using Quillmark::QuillmarkLogger;
namespace Nrbf = Quillmark::Nrbf;

namespace {

// A running application, whose logger is verbose for the test.
class VerboseLogger : public ::testing::Test {
 protected:
  // The members are constructed before SetUp runs, so the application already exists when the
  // logger is asked for.
  void SetUp() override { QuillmarkLogger::instance().SetVerbose(true); }
  Platform::Application app;
  Platform::LogCapture log;
};

}  // namespace

TEST(QuillmarkLogger, QuietUnlessVerbose) {
  Platform::LogCapture log;
  {
    // The inner scope ends the application while the capture lives on. The Log call after it can
    // then show that no logger is made and that neither call wrote anything.
    Platform::Application app;
    QuillmarkLogger::Log("Story", "anything", QuillmarkLogger::OK);
    ASSERT_NE(QuillmarkLogger::TryInstance(), nullptr) << "made on first use";
    EXPECT_EQ(QuillmarkLogger::TryInstance()->gameObject().name, "QuillmarkLogger");
    EXPECT_FALSE(QuillmarkLogger::IsVerbose());
  }
  QuillmarkLogger::Log("Story", "without an application", QuillmarkLogger::OK);
  EXPECT_EQ(QuillmarkLogger::TryInstance(), nullptr);
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(VerboseLogger, LevelsWrapTheTextInTheirColour) {
  struct Case {
    std::string_view level;
    const char* text;
  };
  // None adds no markup at all, and a level with an unknown name falls back to black.
  for (const Case& c :
       {Case{QuillmarkLogger::None, "plain"}, Case{QuillmarkLogger::OK, "<color=#00AA00>plain</color>"},
        Case{QuillmarkLogger::Strong, "<color=#5555EE>plain</color>"}, Case{"Other", "<color=#000000>plain</color>"}})
    EXPECT_EQ(QuillmarkLogger::WrapLevel("plain", c.level), c.text) << c.level;
}

TEST_F(VerboseLogger, LineCarriesTheGroupInItsOwnLastingColour) {
  QuillmarkLogger::Log("GroupA", "first", QuillmarkLogger::OK);
  QuillmarkLogger::Log("GroupA", "second", QuillmarkLogger::None);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  const std::string& line = entries[0].text;
  // "<color=#RRGGBB>GroupA</color> | <color=#00AA00>first</color>\n"
  ASSERT_EQ(line.rfind("<color=#", 0), 0u) << line;
  // Skips the eight characters of "<color=#" and takes the six digits after them. The test does
  // not know the group's colour beforehand, so it reads it from the first line and expects the
  // same one in the second.
  const std::string color = line.substr(8, 6);
  for (char digit : color) EXPECT_NE(std::string("0123456789ABCDEF").find(digit), std::string::npos) << line;
  EXPECT_EQ(line, "<color=#" + color + ">GroupA</color> | <color=#00AA00>first</color>\n");
  EXPECT_EQ(entries[1].text, "<color=#" + color + ">GroupA</color> | second\n");
  EXPECT_EQ(entries[0].level, Platform::LogLevel::Info);
}

TEST_F(VerboseLogger, SenderObjectIsTheContext) {
  struct Talker : Platform::Component {};
  // The sender is a component, but the context in the entry is the name of its game object.
  const Talker& sender = Platform::GameObject::Create("Speaker").AddComponent<Talker>();
  QuillmarkLogger::Log(sender, "Talker", "hello", QuillmarkLogger::None);
  QuillmarkLogger::Log("Talker", "no context", QuillmarkLogger::None);
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].context, "Speaker");
  EXPECT_EQ(entries[1].context, "");
}

TEST(QuillmarkLogger, ReadsVerboseFromLoadedEngineSettings) {
  Platform::LogCapture log;
  Platform::Application app;
  // Nothing is logged first: reaching the settings and changing the field is enough for a logger
  // to exist.
  EngineSettings::instance().SetField("Verbose", Nrbf::Value(true));
  ASSERT_NE(QuillmarkLogger::TryInstance(), nullptr);
  EXPECT_TRUE(QuillmarkLogger::IsVerbose()) << "told by the settings as they change";
  // The application has to step before the null check, so that the destruction has been carried
  // out. IsVerbose then answers with no earlier logger left to remember the setting.
  Platform::Object::Destroy(&QuillmarkLogger::TryInstance()->gameObject());
  app.Step();
  ASSERT_EQ(QuillmarkLogger::TryInstance(), nullptr);
  EXPECT_TRUE(QuillmarkLogger::IsVerbose()) << "a new logger reads the loaded settings";
}
