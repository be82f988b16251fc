#include <vector>

#include "engine/settings/FictionLanguage.h"
#include "engine/settings/QuillmarkLogger.h"
#include "gtest/gtest.h"
#include "platform/Log.h"
#include "platform/core/Application.h"

using Quillmark::FictionLanguage;
using Quillmark::QuillmarkLogger;

namespace {

// A running application, whose logger is verbose for the test.
class VerboseLogger : public ::testing::Test {
 protected:
  void SetUp() override { QuillmarkLogger::instance().SetVerbose(true); }
  Platform::Application app;
  Platform::LogCapture log;
};

}  // namespace

TEST(QuillmarkLogger, QuietUnlessVerbose) {
  Platform::LogCapture log;
  {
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
  for (const Case& c : {Case{QuillmarkLogger::None, "plain"}, Case{QuillmarkLogger::OK, "<color=#00AA00>plain</color>"},
                        Case{QuillmarkLogger::Strong, "<color=#5555EE>plain</color>"},
                        Case{"Other", "<color=#000000>plain</color>"}})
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
  const std::string color = line.substr(8, 6);
  for (char digit : color) EXPECT_NE(std::string("0123456789ABCDEF").find(digit), std::string::npos) << line;
  EXPECT_EQ(line, "<color=#" + color + ">GroupA</color> | <color=#00AA00>first</color>\n");
  EXPECT_EQ(entries[1].text, "<color=#" + color + ">GroupA</color> | second\n");
  EXPECT_EQ(entries[0].level, Platform::LogLevel::Info);
}

TEST(FictionLanguage, ListenersHearOnlyChanges) {
  std::vector<int32_t> heard;
  const int handle = FictionLanguage::AddOnChangeLang([&](int32_t index) { heard.push_back(index); });
  FictionLanguage::SetIndex(0);
  FictionLanguage::SetIndex(3);
  FictionLanguage::SetIndex(3);
  FictionLanguage::SetIndex(0);
  FictionLanguage::RemoveOnChangeLang(handle);
  FictionLanguage::SetIndex(1);
  FictionLanguage::SetIndex(0);
  EXPECT_EQ(heard, (std::vector<int32_t>{3, 0}));
  EXPECT_EQ(FictionLanguage::index(), 0);
}
