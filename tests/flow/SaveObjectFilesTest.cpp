// Object files (binary graphs and XML documents) and the temporary folder.

#include <unistd.h>

#include <string>

#include "SaveTestSupport.h"

#include "flow/save/DataManager.h"
#include "platform/system/SaveFileError.h"
#include "platform/system/TemporaryFolder.h"

#include "formats/nrbf/Writer.h"
#include "platform/system/DataFolders.h"

namespace QuillmarkTest {
namespace {

// The smallest type the XML functions can work with: a root element name, a writer that fills the
// node and a static reader that builds the object from it.
struct Credentials {
  static constexpr const char* s_xmlRootName = "Credentials";
  std::string user;
  int attempts = 0;

  void WriteXml(pugi::xml_node node) const {
    node.append_child("user").text().set(user.c_str());
    node.append_child("attempts").text().set(attempts);
  }
  static Credentials ReadXml(pugi::xml_node node) {
    // A missing child element reads as an empty string or 0, not as an error.
    return {node.child("user").text().as_string(), node.child("attempts").text().as_int()};
  }
};

TEST(ObjectFiles, BinaryRoundTripMissingAndCorrupt) {
  ScopedFolder folder;
  const auto path = folder / "login.bytes";
  // No file gives an empty result; only unreadable content throws.
  EXPECT_FALSE(DataManager::LoadBinaryData(path));

  Nrbf::Hashtable record;
  record.Set("value", Nrbf::Value::String("someone"));
  DataManager::SaveBinaryData(path, record.ToValue());
  const auto loaded = DataManager::LoadBinaryData(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(Nrbf::Hashtable::FromValue(*loaded).Find("value")->AsString(), "someone");
  // This overload takes the bytes directly, and writing its result again must reproduce the file
  // exactly.
  EXPECT_EQ(Nrbf::Write(DataManager::LoadBinaryData(ReadBytes(path))), ReadBytes(path));

  WriteBytes(path, {0, 1});
  try {
    DataManager::LoadBinaryData(path);
    FAIL();
  } catch (const Platform::SaveFileError& e) {
    // The message has to begin with the path, followed by the place in the stream.
    EXPECT_EQ(std::string(e.what()).find(path.string() + ": binary object stream, offset"), 0u) << e.what();
  }
}

TEST(ObjectFiles, XmlRoundTripWithoutByteOrderMark) {
  ScopedFolder folder;
  const auto path = folder / "credentials.xml";
  EXPECT_FALSE(DataManager::LoadXmlData<Credentials>(path));
  // With no file, the default-constructed object comes back.
  EXPECT_EQ(DataManager::LoadXmlDataOrDefault<Credentials>(path).attempts, 0);

  // The non-ASCII letter takes two bytes in UTF-8, so a wrong encoding on either side would show.
  DataManager::SaveXmlData(path, Credentials{"Zoë", 3});
  const auto bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes[0], '<') << "UTF-8 without a byte-order mark";
  const auto loaded = DataManager::LoadXmlData<Credentials>(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->user, "Zoë");
  EXPECT_EQ(loaded->attempts, 3);
  EXPECT_EQ(DataManager::LoadXmlData<Credentials>(std::span<const std::uint8_t>(bytes)).user, "Zoë");
}

TEST(ObjectFiles, BadXmlNamesFileAndPlace) {
  ScopedFolder folder;
  const auto path = folder / "bad.xml";
  // The closing tag does not match, so the parser itself fails.
  WriteBytes(path, {'<', 'a', '>', '<', '/', 'b', '>'});
  try {
    DataManager::LoadXmlData<Credentials>(path);
    FAIL();
  } catch (const Platform::SaveFileError& e) {
    EXPECT_NE(std::string(e.what()).find("XML error at offset"), std::string::npos) << e.what();
  }
  // Well-formed XML this time, refused because its root is not the type's s_xmlRootName.
  WriteBytes(path, {'<', 'a', '/', '>'});
  try {
    DataManager::LoadXmlData<Credentials>(path);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("root element <a>, expected <Credentials>"), std::string::npos) << e.what();
  }
}

TEST(TemporaryFolderService, PathEndsWithSeparatorAndExists) {
  ScopedFolder folder;
  Platform::DataFolders::SetPersistentPath(folder.path());
  {
    Platform::Application app;
    const std::string path = Platform::TemporaryFolder::instance().path();
    EXPECT_EQ(path, (folder / "Tmp" / std::to_string(::getpid())).string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    WriteBytes(path + "scratch.bin", {1});
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "Tmp")) << "deleted with everything in it when the application ends";
  Platform::DataFolders::SetPersistentPath({});
}

}  // namespace
}  // namespace QuillmarkTest
