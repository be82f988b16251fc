/*
 * Checks how interface texts travel from language files to labels, using three small XML files in
 * a temporary folder. A text is found by its position in the current language file, and a message
 * key leads through system.xml to such a position, so a language change alters both answers.
 * EditableText then swaps a placeholder in a label for a value, and a setting can drive that swap
 * through an updater. The loaded texts are static state, which the fixture unloads around each
 * test.
 */
#include <gtest/gtest.h>

#include "flow/texts/EditableText.h"
#include "flow/texts/HardCodedMessages.h"
#include "flow/texts/MultilangText.h"
#include "platform/Log.h"
#include "platform/TempFolder.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Text.h"
#include "toolkit/settings/FromItemEditableTextUpdater.h"
#include "toolkit/settings/Setting.h"

namespace {

using Quillmark::EditableText;
using Quillmark::HardCodedMessages;
using Quillmark::MultilangText;

class InterfaceTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.Write("Data/Text/English.xml",
                 "<Text><t><value>Offline</value></t><t><value>Erase the game?</value></t>"
                 "<t><value>Hello {name}, {name}!</value></t></Text>");
    folder.Write("Data/Text/French.xml",
                 "<Text><t><value>Hors ligne</value></t><t><value>Effacer la partie ?</value></t>"
                 "<t><value>Bonjour {name} !</value></t></Text>");
    // Each value is a position in the language file: 0 is "Offline" and 1 is the erase question.
    // "Erase current game" appears twice, with 0 and then 1, so the key test can tell which entry
    // wins.
    folder.Write("Data/Text/system.xml",
                 "<Messages><m><type>Offline</type><value>0</value></m>"
                 "<m><type>Erase current game</type><value>0</value></m>"
                 "<m><type>Erase current game</type><value>1</value></m></Messages>");
    Platform::Resources::SetRoot(folder.path());
    // Texts loaded by a previous test would otherwise still answer, and index 0 must be empty
    // until a language is loaded.
    MultilangText::Unload();
    HardCodedMessages::Unload();
  }
  void TearDown() override {
    MultilangText::Unload();
    HardCodedMessages::Unload();
  }

  // Declared before app, so it is destroyed after it and the files outlast the application.
  PlatformTest::TempFolder folder;
  Platform::Application app;
};

TEST_F(InterfaceTextsTest, TextsFollowTheLanguageAndAreEmptyOutsideTheList) {
  EXPECT_EQ(MultilangText::GetTextAtIndex(0), "") << "no language loaded yet";
  MultilangText::ChangeLanguage("English");
  EXPECT_EQ(MultilangText::GetTextAtIndex(0), "Offline");
  // Three texts are loaded, so 0 to 2 are valid; 3 is the first index past the end and -1 the last
  // one before the start.
  for (int index : {-1, 3, 1000}) EXPECT_EQ(MultilangText::GetTextAtIndex(index), "") << index;
  MultilangText::ChangeLanguage("French");
  EXPECT_EQ(MultilangText::GetTextAtIndex(1), "Effacer la partie ?");
}

TEST_F(InterfaceTextsTest, MissingLanguageIsLoggedAndKeepsThePreviousTexts) {
  MultilangText::ChangeLanguage("English");
  Platform::LogCapture capture;
  MultilangText::ChangeLanguage("Klingon");
  EXPECT_TRUE(capture.Contains("Missing Data/Text/Klingon.xml", Platform::LogLevel::Error));
  EXPECT_EQ(MultilangText::GetTextAtIndex(0), "Offline");
}

TEST_F(InterfaceTextsTest, MessagesByKeyLastEntryWinsUnknownKeyTakesTheFirst) {
  MultilangText::ChangeLanguage("English");
  EXPECT_EQ(HardCodedMessages::GetMessage("Erase current game"), "Erase the game?");
  EXPECT_EQ(HardCodedMessages::GetMessage("No such key"), "Offline");
  MultilangText::ChangeLanguage("French");
  EXPECT_EQ(HardCodedMessages::GetMessage("Erase current game"), "Effacer la partie ?");
  EXPECT_EQ(HardCodedMessages::FindMessage("Erase current game"), "Effacer la partie ?");
  EXPECT_EQ(HardCodedMessages::FindMessage("No such key"), std::nullopt) << "an unlisted key has no text to find";
}

TEST_F(InterfaceTextsTest, LabelsUpdateOnLanguageChangeAndEditablePartsReset) {
  MultilangText::ChangeLanguage("English");
  auto& object = Platform::GameObject::Create("Greeting");
  // Kept inactive until index and parts are filled in, so that activation already finds them.
  object.SetActive(false);
  auto& label = object.AddComponent<Platform::Text>();
  auto& multilang = object.AddComponent<MultilangText>();
  multilang.index = 2;
  auto& editable = object.AddComponent<EditableText>();
  editable.parts = {{"name", "{name}", {}}};
  object.SetActive(true);
  EXPECT_EQ(label.text(), "Hello {name}, {name}!");

  // The template holds {name} twice and both places change. For the next update the text to look
  // for is "Sam", since no {name} is left in the label.
  editable.UpdatePart("name", "Sam");
  EXPECT_EQ(label.text(), "Hello Sam, Sam!");
  editable.UpdatePart("name", "Alex");
  EXPECT_EQ(label.text(), "Hello Alex, Alex!") << "the part replaces what stands in its place now";

  MultilangText::ChangeLanguage("French");
  EXPECT_EQ(label.text(), "Bonjour {name} !") << "back to the template until updated again";
  editable.UpdatePart("name", "Sam");
  EXPECT_EQ(label.text(), "Bonjour Sam !");
}

}  // namespace

namespace {

class FakeSetting final : public Quillmark::Setting {
 public:
  void Change(Quillmark::Nrbf::Value v) {
    // The value is stored before the notification, so whoever reacts to it reads the new value.
    m_value = std::move(v);
    OnChanged();
  }
};

TEST_F(InterfaceTextsTest, SettingChangesAreWrittenIntoEditableLabels) {
  auto& object = Platform::GameObject::Create("Volume label");
  auto& label = object.AddComponent<Platform::Text>();
  label.SetText("Music: {v}");
  auto& editable = object.AddComponent<EditableText>();
  editable.parts = {{"volume", "{v}", {}}};
  editable.UpdatePart("volume", "{v}");  // parts as set in the scene
  auto& settingObject = Platform::GameObject::Create("Music Volume");
  auto& setting = settingObject.AddComponent<FakeSetting>();
  // The updater is added while its object is inactive, so item, key and target labels are in place
  // when it is enabled.
  settingObject.SetActive(false);
  auto& updater = settingObject.AddComponent<Quillmark::FromItemEditableTextUpdater>();
  updater.item = &setting;
  updater.keyToEdit = "volume";
  updater.texts = {&editable};
  settingObject.SetActive(true);

  setting.Change(0.5f);
  EXPECT_EQ(label.text(), "Music: 0.5");
  // The label now reads "Music: 0.5", so this change has to replace "0.5" and not the original
  // {v}.
  setting.Change(int32_t(3));
  EXPECT_EQ(label.text(), "Music: 3");
  // A default-constructed Value holds nothing to write, and the 3 from the previous change must
  // survive it.
  setting.Change(Quillmark::Nrbf::Value());
  EXPECT_EQ(label.text(), "Music: 3") << "no value: the label stays";
}

}  // namespace
