// The terminal's own words come from the shipped interface texts in every language, and the
// pieces of its pacing.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "app/TerminalTexts.h"
#include "e2e/Run.h"
#include "engine/presentation/EventNames.h"
#include "flow/queue/TapPacing.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "platform/Hash.h"
#include "platform/core/Application.h"
#include "platform/resources/Resources.h"

namespace {

using namespace Quillmark;
using namespace Quillmark::App;

// Loads the shipped interface texts in this process and checks them, then checks the waits
// computed for queued events. The current language and the loaded texts are reached through static
// calls, so they outlast a single test: the fixture drops them on both sides of each test, and a
// test picks its language before it looks anything up. The French run plays the real executable as
// a separate process, then loads the English texts here to search the captured output for them.
// The pacing test needs no texts, only hand-built queue events.
class ShippedTerminalTexts : public testing::Test {
 protected:
  void SetUp() override {
    Platform::Resources::SetRoot(QM_RESOURCES);
    MultilangText::Unload();
    HardCodedMessages::Unload();
  }
  // Texts left loaded would leak into later tests of the same process, such as those that expect a
  // bare key where no texts are loaded.
  void TearDown() override {
    MultilangText::Unload();
    HardCodedMessages::Unload();
  }
  // Every key of the terminal with its text in the language.
  std::map<std::string_view, std::string> TextsIn(const std::string& language) {
    MultilangText::ChangeLanguage(language);
    // The map holds views of the keys, not copies, so the strings behind TerminalKey::All must
    // outlive it.
    std::map<std::string_view, std::string> texts;
    for (std::string_view key : TerminalKey::All) {
      const auto text = HardCodedMessages::FindMessage(key);
      EXPECT_TRUE(text && !text->empty()) << language << " has no text for \"" << key << "\"";
      // A missing text is stored as empty, so one run reports every gap and the callers' at(key)
      // still finds an entry.
      texts[key] = text.value_or("");
    }
    return texts;
  }

  // As a fixture member it is built before SetUp and destroyed after TearDown, so it is alive for
  // every load and unload.
  Platform::Application app;
};

// Returns a set, so a translation may reorder or repeat its placeholders: "{1} of {0}" and "{0},
// {1}, {0}" compare equal. Only single digits match; "{10}" is not found.
std::set<std::string> Placeholders(const std::string& text) {
  std::set<std::string> found;
  const std::regex place(R"(\{\d\})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
    found.insert(it->str());
  return found;
}

TEST_F(ShippedTerminalTexts, EveryWordOfTheTerminalIsTranslatedWithTheSamePlaceholders) {
  const auto english = TextsIn("English");
  const auto french = TextsIn("French");
  for (std::string_view key : TerminalKey::All) {
    SCOPED_TRACE(std::string(key));
    EXPECT_NE(english.at(key), french.at(key)) << "the French text is the English one";
    EXPECT_EQ(Placeholders(english.at(key)), Placeholders(french.at(key)));
  }
}

TEST_F(ShippedTerminalTexts, AnswersAreReadInTheLanguageAndInEnglishLetters) {
  struct Case {
    const char* language;
    const char* typed;
    // Empty means the answer was not understood, which is distinct from a no.
    std::optional<bool> meaning;
  };
  for (const Case& c : {Case{"English", "y", true}, Case{"English", "YES", true}, Case{"English", "n", false},
                        Case{"English", "maybe", std::nullopt}, Case{"English", "o", std::nullopt},
                        Case{"French", "o", true}, Case{"French", "oui", true}, Case{"French", "y", true},
                        Case{"French", "non", false}, Case{"French", "", std::nullopt}}) {
    // YesOrNo takes no language and follows the current one: "o" means yes in French and nothing
    // in English.
    MultilangText::ChangeLanguage(c.language);
    EXPECT_EQ(TerminalTexts::YesOrNo(c.typed), c.meaning) << c.language << " \"" << c.typed << "\"";
  }
}

TEST_F(ShippedTerminalTexts, SpeakersAreNamedForTheShippedSkinsAndNobodyForOthers) {
  MultilangText::ChangeLanguage("French");
  EXPECT_EQ(TerminalTexts::Speaker("Recruit"), "la recrue");
  EXPECT_EQ(TerminalTexts::AsLabel(*TerminalTexts::Speaker("Recruit")), "La recrue");
  EXPECT_EQ(TerminalTexts::Speaker("Subtitle"), std::nullopt);
  EXPECT_EQ(TerminalTexts::Say(TerminalKey::Choose, {"3"}), "choisissez 1-3 (q pour quitter) > ");
}

// Played in French, the terminal shows none of its English words.
TEST(TerminalInFrench, ShowsNoEnglishWordOfItsOwn) {
  E2e::ScratchFolder folder;
  const auto run = E2e::RunQuillmark({"play", "--lang", "French", "--pace", "tap", "--resources", QM_RESOURCES,
                                      "--data-dir", (folder / "data").string()},
                                     E2e::RunOptions().Typing("\n\n1\n\n\n1\nq\n").ErrorsInOut());
  ASSERT_EQ(run.exitCode, 0);
  const std::string out = run.out;
  // Must stop the test here: an output without the story would pass every absence check below.
  ASSERT_NE(out.find("Vous êtes le vieux flic."), std::string::npos) << out;
  Platform::Application app;
  Platform::Resources::SetRoot(QM_RESOURCES);
  MultilangText::ChangeLanguage("English");
  for (std::string_view key : TerminalKey::All) {
    const std::string english = HardCodedMessages::FindMessage(key).value_or("");
    // Each piece between placeholders, long enough to be a word of English rather than a sign.
    const std::regex place(R"(\{\d\})");
    // Index -1 yields the stretches between matches, so "choose 1-{0}" gives "choose 1-". The
    // iterator refers to both the string and the regex, so they stay named locals.
    for (auto piece = std::sregex_token_iterator(english.begin(), english.end(), place, -1);
         piece != std::sregex_token_iterator(); ++piece) {
      if (piece->length() < 4) continue;
      EXPECT_EQ(out.find(piece->str()), std::string::npos) << key << ": \"" << piece->str() << "\"\n" << out;
    }
  }
  // No fixture cleans up after this test, so it drops the texts it loaded itself.
  MultilangText::Unload();
  HardCodedMessages::Unload();
}

QueueObject Message(const std::string& text, const std::string& skin) {
  return {Platform::StringToHash(EventName::AddSystemMessage),
          {MessageData(PunchlineText(text, "Demo/Night", 1, "Text"), skin)}};
}

TEST(TerminalPacing, AReplyTakesTheTimeToTypeItWithinBounds) {
  const TapWait shortReply = WaitBefore(Message("Ok.", "Recruit"));
  const TapWait longReply = WaitBefore(Message(std::string(60, 'a'), "Recruit"));
  const TapWait essay = WaitBefore(Message(std::string(5000, 'a'), "Recruit"));
  // No parameters are given, so this wait can rest on the event's hash alone.
  const TapWait buttons = WaitBefore({Platform::StringToHash(EventName::ShowButtons), {}});
  const TapWait place =
      WaitBefore({Platform::StringToHash(EventName::ChangeBackground), {std::string("Backgrounds/car")}});
  EXPECT_EQ(shortReply.typist, "Recruit");
  EXPECT_LT(shortReply.seconds, longReply.seconds);
  EXPECT_GT(shortReply.seconds, 0.5) << "even a short reply is seen being typed";
  EXPECT_LE(essay.seconds, 4.0) << "nobody waits long for a long message";
  EXPECT_LT(buttons.seconds, shortReply.seconds) << "the offered lines come almost at once";
  EXPECT_TRUE(buttons.typist.empty() && place.typist.empty());
  EXPECT_GT(place.seconds, 0);
}

}  // namespace
