/*
 * Checks how the interface language is chosen and changed. Language::instance() creates the object
 * on first use and then reads the Languages setting and the device locale, so a test that needs
 * them puts them in place before the call. A change reaches FictionLanguage for the stories,
 * MultilangText for the interface texts and the OnChange listeners. The last tests cover two plain
 * lookups, from language name to abbreviation and from locale to language name.
 */
#include "SettingsFixture.h"
#include "engine/settings/Language.h"
#include "engine/settings/SystemLanguage.h"
#include "flow/texts/MultilangText.h"
#include "platform/Log.h"

namespace QuillmarkTest {
namespace {

struct DeviceCase {
  const char* name;
  std::vector<std::string> languages;
  std::map<std::string, std::string> locale;
  int32_t index;
  const char* lang;
  const char* abbreviation;
};

class LanguageStartTest : public SettingsFixture, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(LanguageStartTest, ChoosesTheDeviceLanguageThenEnglishThenTheFirst) {
  const DeviceCase& c = GetParam();
  ScopedLocale locale(c.locale);
  EngineSettings::instance().SetField("Languages", StringList(c.languages));

  Language& language = Language::instance();

  EXPECT_EQ(language.gameObject().name, "Language");
  EXPECT_EQ(language.index(), c.index);
  EXPECT_EQ(language.lang(), c.lang);
  EXPECT_EQ(language.langAbbreviation(), c.abbreviation);
  // The stories keep an index of their own, which has to agree from the start and not only after a
  // change.
  EXPECT_EQ(FictionLanguage::index(), c.index);
}

// Japanese is not on offer in its case, so English is taken; with only Russian and Korean there is
// no English either and index 0 wins. NoLocale and PosixLocale list English second, which shows
// that it is found by name and not by position. zh_TW leads to the one Chinese entry, whose code
// is zh-Hans.
INSTANTIATE_TEST_SUITE_P(
    Devices, LanguageStartTest,
    ::testing::Values(
        DeviceCase{"French", {"English", "French"}, {{"LANG", "fr_FR.UTF-8"}}, 1, "French", "fr"},
        DeviceCase{"Japanese", {"English", "French"}, {{"LANG", "ja_JP.UTF-8"}}, 0, "English", "en"},
        DeviceCase{"TraditionalChinese", {"English", "Chinese"}, {{"LANG", "zh_TW.UTF-8"}}, 1, "Chinese", "zh-Hans"},
        DeviceCase{"LcAllOverLang", {"English", "German"}, {{"LC_ALL", "de_DE"}, {"LANG", "en_US"}}, 1, "German", "de"},
        DeviceCase{"MessagesOverLang",
                   {"English", "Spanish"},
                   {{"LC_MESSAGES", "es_ES"}, {"LANG", "en_GB"}},
                   1,
                   "Spanish",
                   "es"},
        DeviceCase{"NoEnglishTakesTheFirst", {"Russian", "Korean"}, {{"LANG", "ja_JP"}}, 0, "Russian", "ru"},
        DeviceCase{"NoLocale", {"French", "English"}, {}, 1, "English", "en"},
        DeviceCase{"PosixLocale", {"French", "English"}, {{"LANG", "C"}}, 1, "English", "en"}),
    [](const ::testing::TestParamInfo<DeviceCase>& param) { return std::string(param.param.name); });

class LanguageTest : public SettingsFixture {
 protected:
  // Has to be the test's first use of Language, since the list is in place only from here on.
  Language& Make(std::vector<std::string> languages) {
    EngineSettings::instance().SetField("Languages", StringList(languages));
    return Language::instance();
  }
  // As a member it lasts for the whole test. The lists passed to Make here begin with English, so
  // the language starts at index 0.
  ScopedLocale locale{{{"LANG", "en_US.UTF-8"}}};
};

TEST_F(LanguageTest, ChangingTellsTheStoriesTheInterfaceTextsAndTheListeners) {
  // Only French gets a text file here, so the listener records 2 for German and 1Bonjour for
  // French.
  resources.Write("Data/Text/French.xml", "<Text><t><value>Bonjour</value></t></Text>");
  MultilangText::FollowLanguage();
  Language& language = Make({"English", "French", "German"});
  std::vector<std::string> told;
  language.OnChange().Add(
      [&](int32_t index) { told.push_back(std::to_string(index) + MultilangText::GetTextAtIndex(0)); });

  EXPECT_TRUE(language.SetLanguage("German"));
  // German is already current, so setting index 2 again notifies nobody.
  language.SetLanguage(2);
  language.SetLanguage(1);

  // The texts of the new language are in place when the listeners hear of it.
  EXPECT_EQ(told, (std::vector<std::string>{"2", "1Bonjour"}));
  EXPECT_EQ(FictionLanguage::index(), 1);
  EXPECT_EQ(language.lang(), "French");
  // The texts are static state that would otherwise stay loaded for the tests that follow.
  MultilangText::Unload();
}

TEST_F(LanguageTest, UnknownNamesAndIndicesLeaveTheLanguageAsItIs) {
  Language& language = Make({"English", "French"});
  Platform::LogCapture log;

  EXPECT_FALSE(language.SetLanguage("Klingon"));
  language.SetLanguage(2);
  language.SetLanguage(-1);

  EXPECT_EQ(language.index(), 0);
  EXPECT_TRUE(log.Contains("There is no language 2: the languages are 0 to 1", Platform::LogLevel::Warning));
  EXPECT_EQ(language.GetLanguageNameAt(1), "French");
  EXPECT_EQ(language.GetLanguageNameAt(2), "");
  EXPECT_EQ(language.GetLanguageNameAt(-1), "");
  EXPECT_EQ(language.count(), 2);
}

TEST_F(LanguageTest, WithoutTheLanguagesSettingNothingIsChosenAndTheErrorIsLogged) {
  Platform::LogCapture log;

  Language& language = Language::instance();

  EXPECT_TRUE(log.Contains("The setting \"Languages\" of Settings is missing", Platform::LogLevel::Error));
  // -1 means that no language was chosen; FictionLanguage does not take it over and stays at 0.
  EXPECT_EQ(language.index(), -1);
  EXPECT_EQ(language.lang(), "");
  EXPECT_EQ(FictionLanguage::index(), 0);
}

TEST_F(LanguageTest, ASecondInstanceRemovesItself) {
  Language& first = Make({"English"});
  // Both objects bear the name Language, so Find returning the first shows that the second is gone
  // after the step.
  Platform::GameObject::Create("Language").AddComponent<Language>();
  app.Step();

  EXPECT_EQ(&Language::instance(), &first);
  EXPECT_EQ(Platform::GameObject::Find("Language"), &first.gameObject());
}

TEST(LanguageAbbreviationTest, KnownLanguagesHaveTheirCodeAndEveryOtherIsEnglish) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"French", "fr"}, {"German", "de"},       {"Spanish", "es"},  {"Russian", "ru"},
      {"Korean", "ko"}, {"Chinese", "zh-Hans"}, {"Japanese", "en"}, {"", "en"}};
  // Japanese has no code of its own in Language and falls back to en.
  for (const auto& [language, abbreviation] : cases)
    EXPECT_EQ(Language::Abbreviation(language), abbreviation) << language;
}

// The language code before the underscore or hyphen decides; region, charset and modifier are
// ignored, and so is case, as DE_de gives German. C and POSIX name no language and come out as
// Unknown.
TEST(SystemLanguageTest, NamesTheLanguageOfALocale) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"fr_FR.UTF-8", "French"},
                                                                  {"fr", "French"},
                                                                  {"en_US.ISO-8859-1", "English"},
                                                                  {"zh_CN.UTF-8", "Chinese"},
                                                                  {"zh_TW", "Chinese"},
                                                                  {"zh-Hant", "Chinese"},
                                                                  {"pt_BR@euro", "Portuguese"},
                                                                  {"nb_NO", "Norwegian"},
                                                                  {"DE_de", "German"},
                                                                  {"C", "Unknown"},
                                                                  {"POSIX", "Unknown"},
                                                                  {"", "Unknown"},
                                                                  {"xx_YY", "Unknown"}};
  for (const auto& [locale, name] : cases) EXPECT_EQ(LanguageNameFromLocale(locale), name) << locale;
}

TEST(SystemLanguageTest, TakesTheFirstLocaleVariableThatIsSet) {
  std::map<std::string, const char*> environment = {{"LC_ALL", ""}, {"LC_MESSAGES", "ko_KR"}, {"LANG", "fr_FR"}};
  // Works like getenv, with null for a missing variable. It captures environment by reference, so
  // the erase and clear below change what the next call finds: ko_KR, then fr_FR, then nothing.
  auto lookup = [&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second;
  };
  EXPECT_EQ(SystemLanguageName(lookup), "Korean");
  environment.erase("LC_MESSAGES");
  EXPECT_EQ(SystemLanguageName(lookup), "French");
  environment.clear();
  EXPECT_EQ(SystemLanguageName(lookup), "Unknown");
}

}  // namespace
}  // namespace QuillmarkTest
