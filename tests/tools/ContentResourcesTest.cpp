// The other content pipelines: what they write reads back with the engine's own readers.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "ToolTestSupport.h"
#include "engine/settings/EngineSettingsContainer.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Reader.h"
#include "tools/story/CodedWordsSource.h"
#include "tools/story/SettingsSource.h"
#include "tools/story/TextResources.h"

namespace Quillmark::StoryTool {
namespace {

using Testing::SourceDir;

// Compiles the shipped file and reads the bytes back with the engine's container, so a key that is
// missing or spelt differently shows up here instead of in the game.
TEST(SettingsSourceTest, ShippedSettingsHoldEveryKeyTheGameReads) {
  Diagnostics diagnostics;
  auto bytes = SettingsSource::Compile((SourceDir() / "content/settings/engine.yaml").string(), diagnostics);
  // Stops here on failure, because the next line reads through the result.
  ASSERT_TRUE(bytes) << diagnostics.ToString();
  const EngineSettingsContainer settings = EngineSettingsContainer::FromValue(Nrbf::Read(*bytes));
  for (const char* key : {"Serialization Mode",
                          "Verbose",
                          "Languages",
                          "Template",
                          "Templates Folder",
                          "Right Margin",
                          "Left Margin",
                          "UI Manager Data",
                          "Flow Data",
                          "Buttons Data",
                          "Background Data",
                          "Character Data",
                          "Loader Data",
                          "Kinematics Loader Data",
                          "Music Manager Data",
                          "Coded Words Generator Type",
                          "Coded Words Color",
                          "Coded Words To Upper",
                          "Coded Words Custom Color",
                          "Events Handler",
                          "Pictures Folder",
                          "Backgrounds Folder",
                          "Characters Folder",
                          "Musics Folder",
                          "Kinematics Folder",
                          "Sounds Folder",
                          "Player Input Sound",
                          "Received Message Sound",
                          "Servers"}) {
    // Checks just that the key is there; the values that matter are compared below.
    EXPECT_TRUE(settings.fields().count(key)) << key;
  }
  EXPECT_EQ(settings.fields().at("Serialization Mode").AsString(), "Protobuf");
  // Get gives a pointer to the value, so the star is needed to compare the value itself.
  EXPECT_EQ(*settings.fields().at("Verbose").Get<bool>(), false);
  std::vector<std::string> languages;
  for (const Nrbf::Value& v : Nrbf::ListItems(settings.fields().at("Languages"))) languages.push_back(v.AsString());
  // The order counts as well as the names: lint rejects stories whose languages are listed in
  // another order than this setting.
  EXPECT_EQ(languages, (std::vector<std::string>{"English", "French"}));
  const Nrbf::ClassObject& loader = settings.fields().at("Loader Data").AsClass();
  // The type name is stored with the record and comes from '$record' in the source, without which
  // the compile fails, as the next test shows.
  EXPECT_EQ(loader.typeName(), "Quillmark.GameLoaderData");
  EXPECT_EQ(loader.Get("file").AsString(), "Demo/Night");
  EXPECT_EQ(*loader.Get("startMaxPunchlines").Get<int32_t>(), 4);
  // Asks whether the value is held as a float, without fixing its length, so the fade can be tuned
  // freely.
  EXPECT_NE(settings.fields().at("Music Manager Data").AsClass().Get("crossFadeDuration").Get<float>(), nullptr);
  const std::vector<Nrbf::Value> servers = Nrbf::ListItems(settings.fields().at("Servers"));
  // Guards the access to the first server below.
  ASSERT_FALSE(servers.empty());
  EXPECT_EQ(servers[0].AsClass().Get("id").AsString(), "local");
}

TEST(SettingsSourceTest, FaultsNameTheirPlace) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "s.yaml",
                     "Serialization Mode: XML\nLanguages: [English]\nVerbose: true\n"
                     "Servers: []\nLoader Data: {file: x}\n");
  Diagnostics diagnostics;
  EXPECT_FALSE(SettingsSource::Compile((dir / "s.yaml").string(), diagnostics));
  const std::string text = diagnostics.ToString();
  EXPECT_NE(text.find("s.yaml:5:14: error: a record needs '$record"), std::string::npos) << text;
  EXPECT_NE(text.find("Protobuf or NETBinary"), std::string::npos) << text;
}

TEST(AchievementsSourceTest, WritesTheTableOfNamesAndPlatformIds) {
  Diagnostics diagnostics;
  auto bytes = AchievementsSource::Compile((SourceDir() / "content/achievements.yaml").string(), diagnostics);
  ASSERT_TRUE(bytes) << diagnostics.ToString();
  const Nrbf::Value root = Nrbf::Read(*bytes);
  const std::vector<Nrbf::Value>& values = root.AsClass().Get("objects").AsArray().items;
  // Has to be raised when an achievement is added to the shipped file. It also guards the access
  // to the first one below.
  ASSERT_EQ(values.size(), 6u);
  EXPECT_EQ(values[0].AsClass().Get("name").AsString(), "FirstWords");
  // The ids are a dictionary from platform name to id, so the pair is searched for and no order of
  // the entries is relied on.
  bool found = false;
  for (const auto& entry : Nrbf::Dictionary::FromValue(values[0].AsClass().Get("ids")).entries()) {
    found = found || (entry.key.AsString() == "GooglePlay" && entry.value.AsString() == "CgkI_firstwords");
  }
  EXPECT_TRUE(found);
}

// The messages hold no text, just a position in the list of texts that each language file repeats.
// The test follows one message from system.xml to its French text.
TEST(TextResourcesTest, InterfaceTextsAndMessagesPointAtTheSameIndex) {
  Testing::TempDir dir;
  Diagnostics diagnostics;
  ASSERT_TRUE(InterfaceTexts::Compile((SourceDir() / "content/texts/interface.yaml").string(), dir.path(), diagnostics))
      << diagnostics.ToString();
  pugi::xml_document french, system;
  ASSERT_TRUE(french.load_file((dir / "Data/Text/French.xml").c_str()));
  ASSERT_TRUE(system.load_file((dir / "Data/Text/system.xml").c_str()));
  std::vector<std::string> texts;
  // Collects the texts in document order, so that the place in the vector, counted from 0, is the
  // index the messages use.
  for (pugi::xml_node entry : french.child("Text").children()) texts.push_back(entry.child_value("value"));
  for (pugi::xml_node message : system.child("Messages").children()) {
    if (std::string(message.child_value("type")) == "Erase current game") {
      // Both calls throw on bad input, stoul when the value is no number and at when it is past
      // the last text, so a broken index fails the test.
      EXPECT_EQ(texts.at(std::stoul(message.child_value("value"))),
                "Cela efface votre partie en cours. En commencer une nouvelle ?");
    }
  }
}

TEST(TextResourcesTest, BackgroundNamesFollowTheLanguageOrder) {
  Diagnostics diagnostics;
  auto xml = BackgroundNames::Compile((SourceDir() / "content/backgrounds.yaml").string(), diagnostics);
  ASSERT_TRUE(xml) << diagnostics.ToString();
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(xml->c_str()));
  // Looks the entry up by its key, so the order of the backgrounds in the file does not matter.
  pugi::xpath_node entry = document.select_node("/Container/content/*[key='docks']");
  ASSERT_TRUE(entry);
  // XPath counts from 1, so string[2] is the second language, French.
  EXPECT_STREQ(entry.node().select_node("values/string[2]").node().child_value(), "Les quais");
}

// Each word has one list per language, and each list holds several translations.
TEST(CodedWordsSourceTest, DictionaryHasATranslationListPerLanguage) {
  Diagnostics diagnostics;
  auto words = CodedWordsSource::Read((SourceDir() / "content/stories/codedwords.yaml").string(), diagnostics);
  ASSERT_TRUE(words) << diagnostics.ToString();
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(words->ToXml().c_str()));
  pugi::xpath_node tide = document.select_node("/CodedWordsContainer/words/*[key='tide']");
  ASSERT_TRUE(tide);
  // The first list is English, so one step to the next sibling reaches French. The line below
  // takes the second translation in it the same way. Missing nodes give an empty string in
  // pugixml, so a short list fails the comparison and does not crash.
  pugi::xml_node french = tide.node().child("values").first_child().next_sibling();
  EXPECT_STREQ(french.first_child().next_sibling().child_value(), "la cargaison");
}

}  // namespace
}  // namespace Quillmark::StoryTool
