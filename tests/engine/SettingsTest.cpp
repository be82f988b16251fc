/*
 * Takes the engine settings from the resource file to typed reads. A test first writes the file,
 * or leaves it out, and then calls EngineSettings::instance(), since the first use loads the
 * table. Failures of that first load are looked for in the log, while wrong or missing keys throw
 * SettingsError with a text that names the key. A parameterized suite covers the types of values,
 * and the last test sends the container through the binary stream without an application.
 */
#include "SettingsFixture.h"
#include "engine/files/FileLoader.h"
#include "formats/nrbf/Reader.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"

namespace QuillmarkTest {
namespace {

class SettingsTest : public SettingsFixture {};

EngineSettingsContainer ShippedSettings() {
  // The four entries hold a Boolean, a string, a list and an Int32. Tests that expect four fields
  // depend on this count.
  return EngineSettingsContainer({{"Verbose", true},
                                  {"Serialization Mode", Nrbf::Value::String("NETBinary")},
                                  {"Languages", StringList({"English", "French"})},
                                  {"Right Margin", int32_t{40}}});
}

TEST_F(SettingsTest, LoadsTheSettingsResourceOnFirstUseAndKeepsItAcrossScenes) {
  // The file must be written before the first call of instance(), or the load would find nothing.
  resources.WriteSettings(ShippedSettings());

  EngineSettings& settings = EngineSettings::instance();

  EXPECT_EQ(settings.gameObject().name, "Engine Settings");
  // Compares addresses, so the object must be in that very scene and not in one like it.
  EXPECT_EQ(&settings.gameObject().scene(), &Platform::SceneManager::DontDestroyOnLoadScene());
  EXPECT_EQ(settings.fields().size(), 4u);
  EXPECT_EQ(settings.GetStringList("Languages"), (std::vector<std::string>{"English", "French"}));
  EXPECT_EQ(settings.GetInt("Right Margin"), 40);
  // Services that read a setting at start-up get it from here.
  EXPECT_TRUE(QuillmarkLogger::instance().verbose());
  EXPECT_EQ(FileLoader::GetSerializationMode(), std::optional<std::string>("NETBinary"));
}

TEST_F(SettingsTest, ASecondInstanceRemovesItself) {
  resources.WriteSettings(ShippedSettings());
  EngineSettings& first = EngineSettings::instance();
  auto& duplicate = Platform::GameObject::Create("Engine Settings");
  duplicate.AddComponent<EngineSettings>();
  // The duplicate goes away while the application steps. Both objects bear the same name, so
  // finding the first one by name is conclusive only after that.
  app.Step();

  EXPECT_EQ(&EngineSettings::instance(), &first);
  EXPECT_EQ(Platform::GameObject::Find("Engine Settings"), &first.gameObject());
}

TEST_F(SettingsTest, AMissingResourceIsLoggedAndRequiredKeysSayWhatIsMissing) {
  // The capture has to start before instance(), because the error is logged during the load.
  Platform::LogCapture log;

  EngineSettings& settings = EngineSettings::instance();

  EXPECT_TRUE(log.Contains("File is missing : Settings", Platform::LogLevel::Error));
  EXPECT_TRUE(settings.fields().empty());
  // The Find form reports an absent key as an empty optional, whereas the Get form below throws.
  EXPECT_FALSE(settings.FindString("Template").has_value());
  try {
    settings.GetString("Template");
    // FAIL records the failure and leaves the test without throwing, so the catch block cannot
    // hide it.
    FAIL() << "a missing setting was read";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), "The setting \"Template\" of Settings is missing");
  }
}

TEST_F(SettingsTest, ACorruptResourceIsLoggedWithItsFileAndNothingIsLoaded) {
  // A file that exists but cannot be decoded gives another message than an absent one: it names
  // the full path.
  resources.Write("Settings.bytes", "not a binary object stream");
  Platform::LogCapture log;

  EngineSettings& settings = EngineSettings::instance();

  EXPECT_TRUE(log.Contains("The engine settings " + (resources.root() / "Settings.bytes").string() + " cannot be read",
                           Platform::LogLevel::Error));
  EXPECT_TRUE(settings.fields().empty());
}

TEST_F(SettingsTest, LoadingBadBytesKeepsTheTableAsItWas) {
  resources.WriteSettings(ShippedSettings());
  EngineSettings& settings = EngineSettings::instance();
  const uint8_t garbage[] = {0, 1, 2, 3};

  // An explicit Load throws, unlike the load on first use, which logs. The four fields must
  // survive, so the table may be replaced only once the new bytes have been decoded.
  EXPECT_THROW(settings.Load(garbage, "patch.bytes"), SettingsError);

  EXPECT_EQ(settings.fields().size(), 4u);
}

// One row of the typed-read suite: a value to store, the read to try on it and the full text of
// the error expected, if there is one.
struct TypedRead {
  const char* name;
  Nrbf::Value stored;
  std::function<void(EngineSettings&)> read;
  const char* error;  // null: the read succeeds
};

// Joins the settings fixture with the parameter, so each row runs with a fresh application and
// resource root.
class SettingsTypedReadTest : public SettingsTest, public ::testing::WithParamInterface<TypedRead> {};

TEST_P(SettingsTypedReadTest, ReadsValuesOfTheirTypeAndNamesTheKeyOtherwise) {
  EngineSettings& settings = EngineSettings::instance();
  // The value goes straight into the table without a file. The reads and error texts of the rows
  // all use the name "Key", so it must stay the same here.
  settings.SetField("Key", GetParam().stored);

  if (!GetParam().error) {
    // Only the absence of an exception is checked here; the value itself is compared inside the
    // row's own read function.
    EXPECT_NO_THROW(GetParam().read(settings));
    return;
  }
  try {
    GetParam().read(settings);
    FAIL() << "read a value of another type";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(), GetParam().error);
  }
}

// The first five rows succeed and the last four fail, because a read does not convert: the string
// "true" is not a Boolean, and an Int16 of 3 is not widened to Int32. Lists and arrays of strings
// are both accepted, but a single number among the elements spoils the whole list, and the error
// names that element's type. The row names become test names, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsTypedReadTest,
    ::testing::Values(
        TypedRead{"String", Nrbf::Value::String("UI/"), [](EngineSettings& s) { EXPECT_EQ(s.GetString("Key"), "UI/"); },
                  nullptr},
        TypedRead{"Bool", true, [](EngineSettings& s) { EXPECT_TRUE(s.GetBool("Key")); }, nullptr},
        TypedRead{"Int", int32_t{-7}, [](EngineSettings& s) { EXPECT_EQ(s.GetInt("Key"), -7); }, nullptr},
        TypedRead{"ListOfStrings", StringList({"a", "b"}),
                  [](EngineSettings& s) {
                    EXPECT_EQ(s.GetStringList("Key"), (std::vector<std::string>{"a", "b"}));
                  },
                  nullptr},
        TypedRead{"StringArray", Nrbf::ArrayObject::Single(Nrbf::TypeRef::String(), {Nrbf::Value::String("x")}),
                  [](EngineSettings& s) { EXPECT_EQ(s.GetStringList("Key"), std::vector<std::string>{"x"}); }, nullptr},
        TypedRead{"IntAsString", int32_t{3}, [](EngineSettings& s) { s.GetString("Key"); },
                  "The setting \"Key\" of Settings is Int32, not a string"},
        TypedRead{"StringAsBool", Nrbf::Value::String("true"), [](EngineSettings& s) { s.FindBool("Key"); },
                  "The setting \"Key\" of Settings is String, not a Boolean"},
        TypedRead{"Int16AsInt", int16_t{3}, [](EngineSettings& s) { s.GetInt("Key"); },
                  "The setting \"Key\" of Settings is Int16, not an Int32"},
        TypedRead{
            "ListWithANumber", Nrbf::MakeList(Nrbf::ElementType::Object(), {Nrbf::Value::String("a"), int32_t{1}}),
            [](EngineSettings& s) { s.GetStringList("Key"); },
            "The setting \"Key\" of Settings is Class System.Collections.Generic.List`1[[System.Object, mscorlib, "
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089]], not a list of strings (an "
            "element is Int32)"}),
    [](const ::testing::TestParamInfo<TypedRead>& param) { return std::string(param.param.name); });

// A settings record as its owner would declare it.
struct MarginData : AdjustableObjectData {
  int32_t margin = 0;
  // Reads the member by its name and copies the number, so later changes to the data leave the
  // record as it was.
  static std::shared_ptr<MarginData> FromRecord(const Nrbf::ClassObject& record) {
    auto data = std::make_shared<MarginData>();
    data->margin = record.Get("margin").As<int32_t>();
    return data;
  }
};

// Builds a record by hand, with one Int32 member and one value in the same position. The class
// name is a parameter so that a test can also make a record of a class nobody registered.
Nrbf::Value MarginRecord(const std::string& className, int32_t margin) {
  auto type = std::make_shared<Nrbf::ClassType>();
  type->name = className;
  type->library = std::string(Nrbf::kGameLibrary);
  type->members = {{"margin", Nrbf::TypeRef::Primitive(Nrbf::PrimitiveType::Int32)}};
  return std::make_shared<Nrbf::ClassObject>(type, std::vector<Nrbf::Value>{margin});
}

TEST_F(SettingsTest, RecordsAreDecodedOnceAndSharedSoChangesAreSeenLater) {
  // Registration has to come before the lookup, which finds the decoder by the record's class
  // name.
  AdjustableObjectData::RegisterType<MarginData>("Quillmark.MarginData");
  EngineSettings& settings = EngineSettings::instance();
  settings.SetField("UI Manager Data", MarginRecord("Quillmark.MarginData", 12));

  auto first = settings.FindRecord<MarginData>("UI Manager Data");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->margin, 12);
  // The change is made through the first pointer and seen through a second lookup. Decoding the
  // stored record again would give 12 instead of 30.
  first->margin = 30;
  EXPECT_EQ(settings.FindRecord<MarginData>("UI Manager Data")->margin, 30);

  auto replacement = std::make_shared<MarginData>();
  settings.SetRecord("UI Manager Data", replacement);
  // The pointers are compared, so the lookup must return the very object that was set. A key that
  // is absent gives null and no error.
  EXPECT_EQ(settings.FindRecord("UI Manager Data"), replacement);
  EXPECT_EQ(settings.FindRecord("Flow Data"), nullptr);
}

TEST_F(SettingsTest, ARecordOfAnUnknownClassOrAPlainValueIsAnError) {
  EngineSettings& settings = EngineSettings::instance();
  // Storing either value succeeds; the error comes only when it is looked up as a record. The
  // class name must therefore be one that no test registers.
  settings.SetField("Flow Data", MarginRecord("Quillmark.NobodysData", 1));
  settings.SetField("Buttons Data", int32_t{4});

  try {
    settings.FindRecord("Flow Data");
    FAIL() << "decoded a record nobody registered";
  } catch (const SettingsError& e) {
    EXPECT_STREQ(e.what(),
                 "The setting \"Flow Data\" of Settings cannot be read: no settings record type is registered under "
                 "the class name Quillmark.NobodysData");
  }
  EXPECT_THROW(settings.FindRecord("Buttons Data"), SettingsError);
}

TEST(EngineSettingsContainerTest, SurvivesTheBinaryStreamAndRejectsOtherRoots) {
  const EngineSettingsContainer written = ShippedSettings();
  const auto bytes = Nrbf::Write(written.ToValue());

  const EngineSettingsContainer read = EngineSettingsContainer::FromValue(Nrbf::Read(bytes));

  ASSERT_EQ(read.fields().size(), written.fields().size());
  EXPECT_EQ(read.fields().at("Serialization Mode").AsString(), "NETBinary");
  EXPECT_EQ(read.fields().at("Right Margin").As<int32_t>(), 40);
  EXPECT_EQ(*read.fields().at("Verbose").Get<bool>(), true);
  EXPECT_EQ(Nrbf::ListItems(read.fields().at("Languages")).size(), 2u);

  // A root of another type is refused, while an empty container is valid and comes back with no
  // fields.
  EXPECT_THROW(EngineSettingsContainer::FromValue(Nrbf::Value::String("Settings")), std::runtime_error);
  EXPECT_TRUE(EngineSettingsContainer::FromValue(EngineSettingsContainer().ToValue()).fields().empty());
}

}  // namespace
}  // namespace QuillmarkTest
