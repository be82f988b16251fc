/*
 * Checks how volume, language, window mode and text speed pass between on-screen controls, the
 * running game and one settings file. A test may first write a table with Store(), then builds the
 * screen with Screen() or adds a start-up component, runs frames with app.Step() or Wait(), and
 * compares the controls, the mixer's decibels, the current language or the table that Stored()
 * reads back. Stored values have to be in the file before the screen is built. Language, mixer,
 * text speed and process arguments outlive a single test, so the fixture or the test itself resets
 * them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/settings/Language.h"
#include "flow/save/DataManager.h"
#include "formats/nrbf/Collections.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Slider.h"
#include "toolkit/ToolkitComponents.h"
#include "toolkit/ToolkitFixture.h"
#include "toolkit/settings/DropDownSettings.h"
#include "toolkit/settings/GameSettingsManager.h"
#include "toolkit/settings/ProcessArguments.h"
#include "toolkit/settings/SettingActions.h"
#include "toolkit/settings/SettingsFile.h"
#include "toolkit/settings/SliderSettings.h"
#include "toolkit/settings/StartupSettings.h"
#include "toolkit/settings/TextSpeed.h"

namespace {

using Quillmark::GameSettingsManager;
using Quillmark::Language;
using Quillmark::Nrbf::Hashtable;
using Quillmark::Nrbf::Value;

class SettingsTest : public ::testing::Test, public ToolkitTest::Fixture {
 protected:
  static constexpr const char* s_file = "settings.bytes";

  // A settings screen: a music slider, an effects slider and the language drop-down, as the shipped
  // one has them; the manager is added last so that its references are filled first.
  GameSettingsManager& Screen(const char* musicName = "Music Volume", const char* fxName = "FX Volume") {
    // Made inactive and shown once filled, as a scene file's objects wake with their fields set.
    Platform::GameObject& screen = Platform::GameObject::Create("Settings");
    screen.SetActive(false);
    music = &Volume(screen, musicName, "MusicVolume");
    fx = &Volume(screen, fxName, "FXVolume");
    Platform::GameObject& language = Platform::GameObject::Create("Language", &screen);
    languageDropdown = &language.AddComponent<Platform::Dropdown>();
    languageDropdown->AddOptions({"English", "French"});
    languageSetting = &language.AddComponent<Quillmark::LanguageSetting>();
    auto& manager = screen.AddComponent<GameSettingsManager>();
    manager.m_filePath = s_file;
    // The list's order is the order of writing: two settings under one key leave the value of the
    // later one. The key is the name of the setting's object, such as "Music Volume".
    manager.m_settings = {music, fx, languageSetting};
    screen.SetActive(true);
    return manager;
  }
  // Slider and setting sit on one object, which is how SliderOf() gets from one to the other. The
  // slider starts at 0.5, the value tests expect when nothing usable is stored. With these limits
  // a value v above 0 is heard at -30 + 30 * v decibels, so 0.25 gives -22.5.
  Quillmark::VolumeSetting& Volume(Platform::GameObject& parent, const char* name, const char* parameter) {
    Platform::GameObject& object = Platform::GameObject::Create(name, &parent);
    object.AddComponent<Platform::Slider>().SetValueWithoutNotify(0.5f);
    auto& volume = object.AddComponent<Quillmark::VolumeSetting>();
    volume.mixer = "Default";
    volume.parameter = parameter;
    volume.min = -30;
    volume.max = 0;
    return volume;
  }
  // Reads the file anew at each call, so a test sees what is on disk and not what the manager
  // holds. A file that cannot be loaded gives an empty table.
  Hashtable Stored() const {
    const auto root = Quillmark::DataManager::LoadBinaryData(data.path() / s_file);
    return root ? Hashtable::FromValue(*root) : Hashtable();
  }
  void Store(const Hashtable& table) const {
    Quillmark::DataManager::SaveBinaryData(data.path() / s_file, table.ToValue());
  }
  static Platform::Slider& SliderOf(Quillmark::VolumeSetting& setting) {
    return *setting.GetComponent<Platform::Slider>();
  }

  Quillmark::VolumeSetting* music = nullptr;
  Quillmark::VolumeSetting* fx = nullptr;
  Platform::Dropdown* languageDropdown = nullptr;
  Quillmark::LanguageSetting* languageSetting = nullptr;
};

TEST_F(SettingsTest, ADragSavesOnceSomeTimeAfterItStops) {
  Screen();
  app.Step();
  int saves = 0;
  music->onChanged.Add([&] { ++saves; });
  // The four movements span 4 * 0.3 = 1.2 seconds, longer than the delay, so a delay that did not
  // start again would have saved by now. After the last movement 0.3 seconds bring no save and 0.3
  // + 0.5 = 0.8 seconds bring one, so the delay lies between the two.
  for (float value : {0.6f, 0.7f, 0.8f, 0.9f}) {
    SliderOf(*music).SetValue(value);
    Wait(0.3);
  }
  EXPECT_EQ(saves, 0) << "still moving: every movement starts the delay again";
  EXPECT_FALSE(std::filesystem::exists(data.path() / s_file));
  Wait(0.5);
  EXPECT_EQ(saves, 1);
  ASSERT_TRUE(Stored().Find("Music Volume"));
  EXPECT_FLOAT_EQ(Stored().Find("Music Volume")->As<float>(), 0.9f);
  Wait(2);
  EXPECT_EQ(saves, 1) << "one save per drag";
}

TEST_F(SettingsTest, AMovementStillWaitingIsSavedWhenTheScreenCloses) {
  GameSettingsManager& manager = Screen();
  app.Step();
  SliderOf(*music).SetValue(0.3f);
  // Shorter than the delay, which the drag test shows to be over 0.3 seconds, so the closing must
  // have written the file.
  Wait(0.2);
  manager.gameObject().SetActive(false);
  ASSERT_TRUE(Stored().Find("Music Volume")) << "closed before the delay ended";
  EXPECT_FLOAT_EQ(Stored().Find("Music Volume")->As<float>(), 0.3f);
}

TEST_F(SettingsTest, ADropDownSavesAtEveryChange) {
  Screen();
  app.Step();
  // No frame is run between the change and the read, so the save has to happen within SetValue().
  // The stored number is the option's index: 0 for English, 1 for French.
  languageDropdown->SetValue(1);
  EXPECT_EQ(Stored().Find("Language")->As<int32_t>(), 1);
  EXPECT_EQ(Language::instance().lang(), "French");
  languageDropdown->SetValue(0);
  EXPECT_EQ(Stored().Find("Language")->As<int32_t>(), 0);
  EXPECT_EQ(Language::instance().lang(), "English");
}

TEST_F(SettingsTest, VolumeZeroIsSilenceAndOtherValuesSpanTheLimits) {
  Screen();
  app.Step();
  // With limits of -30 and 0, 0.001 gives -30 + 0.03 = -29.97, while 0 drops to -80 instead of the
  // lower limit. The tiny value shows that silence begins at 0 itself and not near it.
  for (const auto& [value, decibels] : {std::pair{0.0f, -80.0f}, {0.001f, -29.97f}, {0.5f, -15.0f}, {1.0f, 0.0f}}) {
    music->SetVolume(value);
    EXPECT_NEAR(Decibels("MusicVolume"), decibels, 1e-3) << value;
  }
  SliderOf(*fx).SetValue(0);
  EXPECT_EQ(Decibels("FXVolume"), -80) << "a slider moved to 0 is heard at once as silence";
}

TEST_F(SettingsTest, StoredValuesComeBackOnTheNextScreenAndTheLanguageWithThem) {
  Hashtable table;
  table.Set("Music Volume", Value(0.25f));
  table.Set("FX Volume", Value(0.0f));
  table.Set("Language", Value(int32_t{1}));
  // No setting of this screen has this key, so a save that wrote just the screen's own values
  // would lose it. The slider movement below brings about that save.
  table.Set("Windowed", Value(true));
  Store(table);
  Screen();
  app.Step();
  EXPECT_FLOAT_EQ(SliderOf(*music).value(), 0.25f);
  EXPECT_NEAR(Decibels("MusicVolume"), -22.5f, 1e-4);
  EXPECT_EQ(Decibels("FXVolume"), -80);
  EXPECT_EQ(languageDropdown->value(), 1);
  EXPECT_TRUE(languageSetting->initialized());
  EXPECT_EQ(Language::instance().lang(), "French");
  SliderOf(*music).SetValue(0.75f);
  Wait(1);
  EXPECT_TRUE(Stored().Find("Windowed")) << "keys of other screens survive a save";
}

TEST_F(SettingsTest, WithoutAFileTheLanguageDropDownShowsTheCurrentLanguage) {
  // French is chosen before the screen exists and nothing is stored, so the drop-down has to take
  // its value from the language.
  Language::instance().SetLanguage(1);
  Screen();
  app.Step();
  EXPECT_EQ(languageDropdown->value(), 1);
  EXPECT_FALSE(languageSetting->initialized());
  EXPECT_FLOAT_EQ(SliderOf(*music).value(), 0.5f) << "the scene's value stays";
}

TEST_F(SettingsTest, SettingsWhoseObjectsShareANameShareOneEntry) {
  Screen("Volume", "Volume");
  app.Step();
  // This movement starts the save, but the second slider, still at 0.5, writes under the same key
  // afterwards.
  SliderOf(*music).SetValue(0.9f);
  Wait(1);
  const Hashtable stored = Stored();
  EXPECT_EQ(stored.size(), 2u) << "Volume and Language";
  EXPECT_FLOAT_EQ(stored.Find("Volume")->As<float>(), 0.5f) << "the later setting of the list writes last";
}

TEST_F(SettingsTest, AStoredValueOfTheWrongTypeIsIgnoredWithAWarning) {
  Hashtable table;
  // A string where a float is wanted, and below it a float where an integer is: neither value is
  // converted, the slider and the language keep what they had, and each warning names its key in
  // quotes.
  table.Set("Music Volume", Value::String("loud"));
  table.Set("Language", Value(2.5f));
  Store(table);
  Platform::LogCapture log;
  Screen();
  app.Step();
  EXPECT_FLOAT_EQ(SliderOf(*music).value(), 0.5f);
  EXPECT_EQ(Language::instance().lang(), "English");
  EXPECT_TRUE(log.Contains("\"Music Volume\"", Platform::LogLevel::Warning));
  EXPECT_TRUE(log.Contains("\"Language\"", Platform::LogLevel::Warning));
}

// A damaged file is set aside as a damaged save is, so that the player is told once (naming the
// file and its copy) and the next save cannot overwrite what they may want back.
TEST_F(SettingsTest, ADamagedFileIsSetAsideToldOnceAndReplacedByTheNextSave) {
  data.Write(s_file, "not a settings file");
  std::vector<std::string> told;
  Quillmark::SettingsFile::SetDamageNotice([&](const std::string& message) { told.push_back(message); });
  Platform::LogCapture log;
  Screen();
  app.Step();
  // Forget() makes Current() read the file again, a second reader after the screen; the player
  // must still be told just once.
  Quillmark::TextSpeeds::Forget();
  Quillmark::TextSpeeds::Current();
  // The notice outlives this test and refers to the local `told`, so it is cleared before an
  // ASSERT can leave the function.
  Quillmark::SettingsFile::SetDamageNotice({});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find((data.path() / s_file).string()), std::string::npos) << told[0];
  EXPECT_TRUE(log.Contains("is damaged", Platform::LogLevel::Warning));
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(data.path()))
    if (entry.path().filename().string().starts_with("settings.bytes.damaged-")) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(told[0].find(aside[0].filename().string()), std::string::npos) << told[0];
  EXPECT_EQ(SliderOf(*music).value(), 0.5f) << "the default";

  languageDropdown->SetValue(1);
  EXPECT_EQ(Stored().Find("Language")->As<int32_t>(), 1);
  std::ifstream copy(aside[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "not a settings file") << "the copy is kept";
}

TEST_F(SettingsTest, TheStartUpAppliesStoredVolumesAndLanguage) {
  Hashtable table;
  table.Set("Music Volume", Value(0.0f));
  table.Set("FX Volume", Value(0.5f));
  table.Set("Language", Value(int32_t{1}));
  Store(table);
  auto& startup = Platform::GameObject::Create("Start-up").AddComponent<Quillmark::ApplySavedSettings>();
  startup.fileName = s_file;
  // The effects use these limits, so the stored 0.5 gives -40 + 0.5 * 30 = -25; the stored music
  // value of 0 is silence.
  startup.fxLimits = {-40, -10};
  app.Step();
  EXPECT_EQ(Decibels("MusicVolume"), -80);
  EXPECT_FLOAT_EQ(Decibels("FXVolume"), -25);
  EXPECT_EQ(Language::instance().lang(), "French");
}

TEST_F(SettingsTest, TheCommandLineNamesTheLanguage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  for (const Case& c : {Case{{"-language", "French"}, "French"}, Case{{"--lang", "French"}, "French"},
                        Case{{"--data-dir", "x", "-language"}, "English"}, Case{{}, "English"},
                        Case{{"-language", "Klingon"}, "English"}}) {
    // French left from the turn before would spoil the cases that expect English: a flag with no
    // value after it, no arguments at all, and a language the game lacks.
    Language::instance().SetLanguage(std::string_view("English"));
    Quillmark::ProcessArguments::Set(c.arguments);
    Platform::GameObject::Create("Start-up").AddComponent<Quillmark::LanguageSetupFromCLI>();
    app.Step();
    // back() must not be called on an empty vector, hence the guard for the case without
    // arguments.
    EXPECT_EQ(Language::instance().lang(), c.expected) << (c.arguments.empty() ? "" : c.arguments.back());
  }
  // The arguments are kept outside the test and would otherwise reach later ones.
  Quillmark::ProcessArguments::Set({});
}

TEST_F(SettingsTest, SetEnglishChoosesTheLanguageNamedEnglish) {
  // The fixture starts in English, so without this the check would pass even if the component did
  // nothing.
  Language::instance().SetLanguage(std::string_view("French"));
  Platform::GameObject::Create("English").AddComponent<Quillmark::SetEnglish>();
  app.Step();
  EXPECT_EQ(Language::instance().lang(), "English");
}

TEST_F(SettingsTest, TheLanguageDropDownListsTheLanguagesInTheCurrentOne) {
  Platform::GameObject& object = Platform::GameObject::Create("Language");
  auto& dropdown = object.AddComponent<Platform::Dropdown>();
  object.AddComponent<Quillmark::SetDropDownLanguage>();
  app.Step();
  ASSERT_EQ(dropdown.options().size(), 2u);
  EXPECT_EQ(dropdown.options()[1].text, "Français");
  // No frame follows the change: the options are renamed as the language is set.
  Language::instance().SetLanguage(1);
  EXPECT_EQ(dropdown.options()[0].text, "Anglais");
}

}  // namespace

namespace {

// The window mode and the text speed live in the settings file beside the screen's own settings:
// each is kept without losing the others, and read back at the next start.
TEST_F(SettingsTest, TheWindowModeAndTheTextSpeedAreKeptWithTheOtherSettings) {
  using Quillmark::TextSpeed;
  using Quillmark::TextSpeeds;
  using Quillmark::WindowedSetting;
  Hashtable stored;
  stored.Set("Music Volume", Value(0.25f));
  stored.Set(TextSpeeds::s_key, Value(static_cast<int32_t>(TextSpeed::Slow)));
  Store(stored);
  EXPECT_EQ(WindowedSetting::SavedFullScreen(), std::nullopt) << "no mode chosen yet";
  TextSpeeds::Forget();
  EXPECT_EQ(TextSpeeds::Current(), TextSpeed::Slow);

  Platform::GameObject& toggle = Platform::GameObject::Create("Windowed");
  toggle.AddComponent<Platform::Toggle>();
  auto& windowed = toggle.AddComponent<WindowedSetting>();
  windowed.initSceneName = "Nowhere";
  windowed.SetFullScreenMode();
  EXPECT_EQ(WindowedSetting::SavedFullScreen(), true);
  windowed.SetWindowedMode();
  EXPECT_EQ(WindowedSetting::SavedFullScreen(), false);
  const Hashtable after = Stored();
  ASSERT_NE(after.Find("Music Volume"), nullptr) << "the other settings stay";
  ASSERT_NE(after.Find(TextSpeeds::s_key), nullptr);

  // A stored speed that names none is not taken.
  stored.Set(TextSpeeds::s_key, Value(static_cast<int32_t>(9)));
  // `stored` never held the window mode, so this write drops it from the file. 9 names no speed,
  // and Current() falls back to Normal.
  Store(stored);
  TextSpeeds::Forget();
  EXPECT_EQ(TextSpeeds::Current(), TextSpeed::Normal);
  // The speed is remembered between tests, so it is dropped here for the next one.
  TextSpeeds::Forget();
}

}  // namespace
