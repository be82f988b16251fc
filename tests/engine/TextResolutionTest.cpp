/*
 * Checks how placeholders in story texts turn into counter values, player names and coded words,
 * mostly by calling FictionRegex::Substitute with a text and a story. That call can also record
 * the values it used, or read them back from an earlier recording. CounterStoryTest supplies a
 * story whose gold counter is 7, and CodedWordsTest a small dictionary in a temporary folder. The
 * coded words, the player settings and the state behind FictionRegex are reached through static
 * calls, so tests reset FictionRegex before relying on it. Other tests cover the text getters and
 * the generator of invented words.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "StoryTestSupport.h"
#include "engine/effects/Catalogue.h"
#include "engine/presentation/PresentationPort.h"
#include "engine/settings/PlayerSettings.h"
#include "engine/story/MessageData.h"
#include "engine/texts/CodedWords.h"
#include "engine/texts/FictionRegex.h"
#include "engine/texts/TextGetter.h"
#include "formats/nrbf/Collections.h"
#include "platform/Random.h"
#include "platform/TempFolder.h"
#include "platform/resources/Resources.h"

namespace QuillmarkTest {
namespace {

// Writes the kind as the decimal hash of its name, followed by the rest, all in angle brackets.
// With blanks set, a space also stands inside each bracket, a form that must resolve alike.
std::string Placeholder(const char* kind, const std::string& rest, bool blanks = false) {
  const std::string hash = std::to_string(Platform::StringToHash(kind));
  return blanks ? "< " + hash + " " + rest + " >" : "<" + hash + " " + rest + ">";
}

// Escapes only the angle brackets, so it suits texts without an ampersand.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

// A story whose only object creates the counter gold = 7 when it is selected.
class CounterStoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source.Add("Story/Main", 1, [] {
      IStory::ObjectList objects;
      objects.push_back(MakeLine("Hi").Start().Player());
      return objects;
    });
    story = std::make_unique<Story>("Story/Main", 0, false, source);
    // Gives the story the value 7 that the expected texts of these tests start from.
    story->AddCounter(H("gold"), 7, false, U'n', 0, 0);
    MoveNextResult result;
    app.StartTask(story->MoveNext(result));
  }

  // Members are destroyed in reverse order: the story goes before the source it was read from, and
  // the application last.
  Platform::Application app;
  MemoryStorySource source;
  std::unique_ptr<Story> story;
};

// A shown text records the values of its placeholders; read again with them, it reads as it was
// shown whatever the counters hold now, in whatever order the text places them.
TEST_F(CounterStoryTest, KeptValuesReadAsTheyWereShown) {
  const std::string gold = Placeholder("counter", "gold");
  const std::string name = Placeholder("name", "1");
  PlaceholderValues made;
  // With no kept values given, both placeholders are read now and recorded in made.
  EXPECT_EQ(FictionRegex::Substitute(gold + " for " + name, story.get(), nullptr, &made), "7 for Benedict");
  // The keys are the placeholders without their angle brackets, hence the cut of one character at
  // each end.
  EXPECT_EQ(made, (PlaceholderValues{{Placeholder("counter", "gold").substr(1, gold.size() - 2), "7"},
                                     {name.substr(1, name.size() - 2), "Benedict"}}));
  // 7 + 5 makes 12. From here a text reading "7" can only come from the kept values, and "12" only
  // from the story.
  story->UpdateCounter(H("gold"), 5, false, U'+');
  EXPECT_EQ(FictionRegex::Substitute(name + " a " + gold, story.get(), &made, nullptr), "Benedict a 7");
  EXPECT_EQ(FictionRegex::Substitute(gold, story.get(), nullptr, nullptr), "12");
  EXPECT_EQ(FictionRegex::Substitute(Placeholder("counter", "silver"), story.get(), &made, nullptr), "-1")
      << "not kept: read now";
}

// Where the effects post what they present, for the test to read.
class RecordingPort final : public PresentationPort {
 public:
  // The port registers itself, so it has to exist before an effect plays.
  RecordingPort() { Register(); }
  void Add(int32_t hash, QueueParameters parameters) override { posted.push_back({hash, std::move(parameters)}); }
  int32_t LocalPlayer() const override { return -1; }
  std::vector<QueueObject> posted;
};

// A narrator's line of an effect keeps its values as a chosen line does: the conversation restored
// later reads "7" though the counter has moved on.
TEST_F(CounterStoryTest, ANeutralMessageKeepsTheValuesItWasShownWith) {
  RecordingPort port;
  auto message = std::make_shared<Effects::AddNeutralMessage>();
  message->SetText("Gold: " + Placeholder("counter", "gold"));
  message->hasDynamicText = true;
  // The message is the line's only effect, at index 0; the getter calls below choose it with the
  // text "0".
  auto line = MakeLine("Hello").Effects({message}).Build();
  message->Initialize(story.get(), line.get(), 0);
  message->Play();
  ASSERT_EQ(port.posted.size(), 1u);
  const MessageData* shown = port.posted[0].parameters.at(0).Get<MessageData>();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->data.text, "Gold: 7");
  story->UpdateCounter(H("gold"), 5, false, U'+');
  // The same effect text is read twice: with the kept values it gives the 7 that was shown, with
  // none and the story given it gives the current 12.
  EXPECT_EQ(EffectTextGetter().Get(*line, std::string("0"), shown->data.resolved), "Gold: 7");
  EXPECT_EQ(EffectTextGetter().Get(*line, std::string("0"), {}, story.get()), "Gold: 12");
}

// A line reads the counters of the story it belongs to, whichever story moved on last (a cutscene's
// subtitle story walked in the middle of the game, a story loaded for a restore).
TEST_F(CounterStoryTest, EachLineReadsTheCountersOfItsOwnStory) {
  const std::string text = "Gold: " + Placeholder("counter", "gold");
  // Both stories are built from this one text, so only their counters, 7 and 3, can make the
  // results differ.
  const auto withPlaceholder = [&] {
    IStory::ObjectList objects;
    auto line = MakeLine(text).Start().Player().Build();
    static_cast<Punchline&>(*line).SetHasDynamicText(true);
    objects.push_back(std::move(line));
    return objects;
  };
  source.Add("Story/Game", 1, withPlaceholder);
  source.Add("Story/Subtitles", 1, withPlaceholder);
  Story game("Story/Game", 0, false, source);
  Story subtitles("Story/Subtitles", 0, false, source);
  game.AddCounter(H("gold"), 7, false, U'n', 0, 0);
  subtitles.AddCounter(H("gold"), 3, false, U'n', 0, 0);
  MoveNextResult first, second;
  app.StartTask(game.MoveNext(first));
  // The subtitles move on last. If a line read whichever story moved last, the game's line would
  // show 3 instead of 7.
  app.StartTask(subtitles.MoveNext(second));
  const auto& gameLine = dynamic_cast<const Punchline&>(*game.fictionObjects().at(0));
  const auto& subtitleLine = dynamic_cast<const Punchline&>(*subtitles.fictionObjects().at(0));
  EXPECT_EQ(gameLine.GetText(), "Gold: 7");
  EXPECT_EQ(gameLine.GetTextData().text, "Gold: 7");
  EXPECT_EQ(subtitleLine.GetText(), "Gold: 3");
  EXPECT_EQ(gameLine.GetText({}, &subtitles), "Gold: 3") << "a line read again from its file reads the story given";
}

TEST_F(CounterStoryTest, CounterPlaceholdersReadTheStoryGiven) {
  // A counter the story lacks reads -1, and a kind nobody resolves leaves nothing. 99999999999
  // does not fit in 32 bits, yet the form still counts as a placeholder and is removed. "<here>"
  // has no number and "<12>" has nothing after it, so both stay as plain text.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Score: " + Placeholder("counter", "gold"), "Score: 7"},
      {"Score: " + Placeholder("counter", "gold", true), "Score: 7"},
      {"Score: " + Placeholder("counter", "silver"), "Score: -1"},
      {"[" + Placeholder("nothing", "gold") + "]", "[]"},
      {"a " + Placeholder("counter", "gold") + " b " + Placeholder("counter", "gold") + " c", "a 7 b 7 c"},
      {"<99999999999 gold>", ""},
      {"no placeholder <here>, <12>", "no placeholder <here>, <12>"},
  };
  for (const auto& c : cases) EXPECT_EQ(FictionRegex::Substitute(c.text, story.get()), c.expected) << c.text;
}

// Sets up two words: "gun" with two translations in each language, and "trap" with one in English
// and none in French.
class CodedWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The second word's translation looks like a placeholder: output is never scanned again.
    folder.Write("CodedWords.xml",
                 "<CodedWordsContainer><words>"
                 "<w><key>gun</key><values><en><t>weapon</t><t>gun</t></en><fr><t>arme</t><t>flingue</t></fr>"
                 "</values></w>"
                 "<w><key>trap</key><values><en><t>" +
                     XmlEscaped(Placeholder("counter", "gold")) +
                     "</t></en><fr></fr></values></w>"
                     "</words></CodedWordsContainer>");
    // The file is written and the root set before a test first asks for the dictionary.
    Platform::Resources::SetRoot(folder.path());
    FictionRegex::Reset();
  }
  void TearDown() override { FictionRegex::Reset(); }

  // Declared before the application, so the folder outlives it.
  PlatformTest::TempFolder folder;
  Platform::Application app;
};

TEST_F(CodedWordsTest, WordsReadInventedUntilTranslatedAndClampTheirIndex) {
  CodedWords& words = CodedWords::instance();
  ASSERT_EQ(words.words().size(), 2u);
  // No translation has been chosen yet, so the word reads as its invented form, and the
  // placeholder below must give the same one.
  const std::string invented = words.GetWordValue("gun");
  EXPECT_EQ(invented, words.words()[0].coded());
  EXPECT_FALSE(invented.empty());
  EXPECT_EQ(FictionRegex::Substitute(Placeholder("coded", "gun"), nullptr), invented);

  words.UpdateTraduction("gun", 0);
  EXPECT_EQ(FictionRegex::Substitute("A " + Placeholder("coded", "gun") + "!", nullptr), "A weapon!");
  // Two translations allow the indices 0 and 1, so 9 becomes 1. The expected "gun" is that second
  // translation, which happens to be spelled like the key.
  words.UpdateTraduction("gun", 9);
  EXPECT_EQ(words.GetWordValue("gun"), "gun") << "an index past the last selects the last";
  EXPECT_EQ(words.GetWordValue("unknown"), "");
  EXPECT_EQ(FictionRegex::Substitute(Placeholder("coded", "unknown"), nullptr), "");

  // The translation is itself a counter placeholder. It has to come out unchanged, which shows
  // that inserted text is not resolved a second time.
  words.UpdateTraduction("trap", 0);
  EXPECT_EQ(FictionRegex::Substitute(Placeholder("coded", "trap"), nullptr), Placeholder("counter", "gold"));
}

// A game keeps its decoded words and their invented forms: a dictionary made again (a resumed
// game's scene) reads them back; words the table does not name keep theirs.
TEST_F(CodedWordsTest, DecodedWordsAndInventedFormsComeBackFromTheGameData) {
  Nrbf::Hashtable data;
  std::string trapForm;
  {
    CodedWords& words = CodedWords::instance();
    words.UpdateTraduction("gun", 1);
    // Only "gun" is decoded, so this is the invented form of "trap", which the saved data must
    // bring back.
    trapForm = words.GetWordValue("trap");
    words.SaveData(data);
    Platform::Object::Destroy(&words.gameObject());
    // A frame passes after the destruction, before the dictionary is asked for again.
    app.Step(1);
  }
  ASSERT_TRUE(data.Contains(CodedWords::s_formsKey));
  CodedWords& again = CodedWords::instance();
  again.LoadData(data);
  EXPECT_EQ(again.GetWordValue("gun"), "gun");
  EXPECT_EQ(again.GetWordValue("trap"), trapForm) << "still coded, with the form the players saw";
  // Restoring the form must not mark the word as decoded; it still has no translation index.
  EXPECT_EQ(again.words()[1].tradIndex(), std::nullopt);

  // An entry that is not a dictionary changes nothing and names the key.
  Nrbf::Hashtable broken;
  // Puts a plain number where the decoded words belong.
  broken.Set(CodedWords::s_decodedKey, Nrbf::Value(int32_t{3}));
  try {
    again.LoadData(broken);
    // Unlike FAIL, this does not leave the test, so the check after the catch still runs.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(CodedWords::s_decodedKey), std::string::npos) << error.what();
  }
  // The failed load must leave the earlier state in place: "gun" still reads its translation 1.
  EXPECT_EQ(again.GetWordValue("gun"), "gun");
}

TEST_F(CodedWordsTest, SecondLanguageTakesItsOwnTranslationsAndPadsMissingOnes) {
  // Language 1 takes the French lists; the last argument is the file name used in errors.
  const auto entries = ParseCodedWords(Platform::Resources::Load<Platform::TextAsset>("CodedWords")->text(), 1, "x");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].translations, (std::vector<std::string>{"arme", "flingue"}));
  // "trap" has no French translation at all, yet its list holds one empty text instead of being
  // empty.
  EXPECT_EQ(entries[1].translations, (std::vector<std::string>{""}));
}

TEST_F(CodedWordsTest, BrokenDictionaryIsAnErrorNamingTheFile) {
  // The first text is cut off before its closing tags. The one below is well-formed but has the
  // wrong root element, and its error must contain the file name passed in.
  EXPECT_THROW(ParseCodedWords("<CodedWordsContainer><words>", 0, "CodedWords.xml"), std::runtime_error);
  try {
    ParseCodedWords("<Other/>", 0, "CodedWords.xml");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("CodedWords.xml"), std::string::npos);
  }
}

TEST(AlienWordsGenerator, WordsHaveTwoToFourSyllablesAndAtMostOneInnerHyphen) {
  Quillmark::AlienWordsGenerator generator;
  // The fixed seed makes the counts checked below repeatable.
  Platform::Random::InitState(1234);
  int hyphenated = 0;
  std::set<std::string> distinct;
  for (int i = 0; i < 3000; ++i) {
    // The key is the same each time, so the variety checked at the end comes from the random
    // numbers alone.
    const std::string word = generator.Generate("key");
    const auto hyphens = std::count(word.begin(), word.end(), '-');
    const size_t letters = word.size() - static_cast<size_t>(hyphens);
    ASSERT_LE(hyphens, 1) << word;
    // Syllables have three letters, so two, three or four of them make 6, 9 or 12 once the hyphen
    // is left out.
    ASSERT_TRUE(letters == 6 || letters == 9 || letters == 12) << word;
    if (hyphens) {
      ++hyphenated;
      // With 9 letters and a hyphen the word has 10 characters; the hyphen must be at index 6,
      // leaving three letters after it.
      EXPECT_EQ(word.find('-'), word.size() - 4) << "the hyphen stands before the last syllable: " << word;
    }
    distinct.insert(word);
  }
  // About 500 are expected, and the bounds leave 200 on either side.
  EXPECT_GT(hyphenated, 300);  // one in six of 3000, give or take
  EXPECT_LT(hyphenated, 700);
  EXPECT_GT(distinct.size(), 2500u);
}

TEST(TextGetters, EffectTextOnlyFromANeutralMessage) {
  auto message = std::make_shared<Effects::AddNeutralMessage>();
  message->SetText("The door creaks.");
  // The neutral message stands at index 1, behind an effect of another type at index 0.
  auto line = MakeLine("Hello").Effects({std::make_shared<RecordingEffect>(nullptr, "other"), message}).Build();
  const EffectTextGetter getter;
  EXPECT_EQ(getter.Get(*line, std::string("1")), "The door creaks.");
  // These are an effect of the wrong type, an index past the end, a negative index and a text that
  // is no number. Each gives an empty text, not an error.
  for (const char* data : {"0", "2", "-1", "x"}) EXPECT_EQ(getter.Get(*line, std::string(data)), "") << data;
  EXPECT_EQ(getter.Get(*line, std::nullopt), "");
  EXPECT_EQ(MainTextGetter().Get(*line, std::nullopt), "Hello");
}

}  // namespace
}  // namespace QuillmarkTest

namespace QuillmarkTest {
namespace {

TEST(NameResolver, PlayerNamesWithTheirDefaults) {
  Platform::Application app;
  // Drops what earlier tests may have left behind before the default names are read.
  FictionRegex::Reset();
  EXPECT_EQ(FictionRegex::Substitute(Placeholder("name", "1"), nullptr), "Benedict");
  EXPECT_EQ(FictionRegex::Substitute(Placeholder("name", "2"), nullptr), "Martin");
  // The setting's key is "Name" followed by the placeholder's number, so "Name2" replaces the
  // default "Martin".
  Quillmark::PlayerSettings::instance().Add("Name2", Nrbf::Value::String("Jo"));
  EXPECT_EQ(FictionRegex::Substitute("Hi " + Placeholder("name", "2") + ".", nullptr), "Hi Jo.");
}

}  // namespace
}  // namespace QuillmarkTest
