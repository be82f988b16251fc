/*
 * Exercises the store that keeps a sign-in on disk: the token, the device key and the user name.
 * The fixture gives each test a store on a folder that does not exist yet. Tests save through the
 * store, then read the raw files to see what they hold, or damage them to see how loading fails.
 * Data that was never saved loads as nullopt, while data that is present but cannot be opened
 * raises SaveFileError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "flow/save/DataManager.h"
#include "formats/nrbf/Types.h"
#include "formats/nrbf/Value.h"
#include "online/account/Credentials.h"
#include "platform/system/SaveFileError.h"

namespace {

using Quillmark::Credentials;
namespace fs = std::filesystem;

// Members are built in declaration order, so folder has to stay above store, which is given its
// path.
class AccountCredentials : public ::testing::Test {
 protected:
  // The process id keeps test programs running at the same time apart. Tests within one process
  // reuse the path in turn, so it is cleared both before and after each one.
  AccountCredentials() : folder(fs::temp_directory_path() / ("qm-credentials-" + std::to_string(::getpid()))) {
    fs::remove_all(folder);
  }
  ~AccountCredentials() override { fs::remove_all(folder); }

  // Reads the raw bytes, sealed or not. A file that cannot be opened gives an empty string.
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The record as an older build wrote it: the token as text.
  void WritePlain(const std::string& text) {
    namespace Nrbf = Quillmark::Nrbf;
    // The value list passed below has to match the member list here in number and order: one
    // string, "token".
    auto type = std::make_shared<const Nrbf::ClassType>(Nrbf::ClassType{
        "Credentials", std::string(Nrbf::kGameLibrary), {{"token", Nrbf::TypeRef::String()}}, true, false});
    // The constructor removed the folder, so it is made here before the record is written.
    fs::create_directories(folder);
    Quillmark::DataManager::SaveBinaryData(
        store.credentialsPath(),
        std::make_shared<Nrbf::ClassObject>(type, std::vector<Nrbf::Value>{Nrbf::Value::String(text)}));
  }

  const std::string token = "4f1e0c9a7b2d4e6f8a1b3c5d7e9f0a2b4c6d8e0f1a3b5c7d9e1f3a5b7c9d1e3f";
  fs::path folder;
  // The key file, whatever the desktop running the tests offers (the store: SecretStoreTest).
  Credentials store{folder, Quillmark::SecretStore("")};
};

TEST_F(AccountCredentials, TheTokenIsSealedUnderAKeyOnlyThisUserCanRead) {
  EXPECT_FALSE(store.Exists());
  EXPECT_EQ(store.LoadToken(), std::nullopt);
  store.SaveToken(token);
  EXPECT_TRUE(store.Exists());
  EXPECT_EQ(store.LoadToken(), token);
  EXPECT_FALSE(store.IsPlain());
  EXPECT_EQ(Contents(store.credentialsPath()).find(token), std::string::npos) << "the token is stored in the clear";
  struct stat key {};
  ASSERT_EQ(::stat(store.keyPath().c_str(), &key), 0);
  // The mask keeps the permission bits only; 0600 is read and write for the owner and nothing for
  // anyone else.
  EXPECT_EQ(key.st_mode & 0777, 0600u);
  // A second save keeps the key: credentials sealed earlier stay readable.
  const std::string keyBefore = Contents(store.keyPath());
  store.SaveToken("other");
  EXPECT_EQ(Contents(store.keyPath()), keyBefore);
  EXPECT_EQ(store.LoadToken(), "other");
}

TEST_F(AccountCredentials, TheDeviceKeyIsSealedBesideTheTokenAndGoesWithTheSignOut) {
  const std::string key = "9a8b7c6d5e4f30211203f4e5d6c7b8a99a8b7c6d5e4f30211203f4e5d6c7b8a9";
  // A sign-in stored by an older game has none.
  WritePlain(token);
  // A missing device key is a normal state, not an error, both beside a plain record and beside a
  // sealed token.
  EXPECT_EQ(store.LoadDeviceKey(), std::nullopt);
  store.SaveToken(token);
  EXPECT_EQ(store.LoadDeviceKey(), std::nullopt);
  store.SaveDeviceKey(key);
  EXPECT_EQ(store.LoadDeviceKey(), key);
  EXPECT_EQ(store.LoadToken(), token);
  EXPECT_EQ(Contents(store.deviceKeyPath()).find(key), std::string::npos) << "the key is stored in the clear";
  // A sign-in whose reply had no key (an older server) keeps the one stored.
  store.SaveDeviceKey("");
  EXPECT_EQ(store.LoadDeviceKey(), key);
  std::ofstream(store.deviceKeyPath(), std::ios::binary | std::ios::trunc) << "garbage";
  EXPECT_THROW((void)store.LoadDeviceKey(), Platform::SaveFileError);
  // Saving replaces the unreadable file, so Remove is then tried on a good one.
  store.SaveDeviceKey(key);
  store.Remove();
  EXPECT_FALSE(fs::exists(store.deviceKeyPath()));
  EXPECT_EQ(store.LoadDeviceKey(), std::nullopt);
}

TEST_F(AccountCredentials, APlainCredentialsFileIsReadAndSealedAtTheNextSave) {
  WritePlain(token);
  EXPECT_TRUE(store.IsPlain());
  EXPECT_EQ(store.LoadToken(), token);
  // The argument is loaded before SaveToken runs, so the plain record is read before it is
  // replaced by the sealed one.
  store.SaveToken(*store.LoadToken());
  EXPECT_FALSE(store.IsPlain());
  EXPECT_EQ(store.LoadToken(), token);
}

TEST_F(AccountCredentials, ASealedTokenThatDoesNotOpenIsAnErrorNamingTheFile) {
  store.SaveToken(token);
  std::string sealed = Contents(store.credentialsPath());
  // Flipping the lowest bit of the last byte keeps the length the same, so only a check of the
  // contents can notice the damage.
  sealed.back() = static_cast<char>(sealed.back() ^ 1);
  std::ofstream(store.credentialsPath(), std::ios::binary | std::ios::trunc) << sealed;
  try {
    (void)store.LoadToken();
    FAIL() << "a damaged box was opened";
  } catch (const Platform::SaveFileError& e) {
    EXPECT_EQ(e.file(), store.credentialsPath());
  }
  // Without its key the box cannot be opened either.
  store.SaveToken(token);
  // The token was just sealed again intact, which leaves the missing key as the only reason for
  // the failure.
  fs::remove(store.keyPath());
  EXPECT_THROW((void)store.LoadToken(), Platform::SaveFileError);
  // Bytes that are neither a sealed box nor a plain record must raise the same error rather than
  // be returned as a token.
  std::ofstream(store.credentialsPath(), std::ios::binary | std::ios::trunc) << "garbage";
  EXPECT_THROW((void)store.LoadToken(), Platform::SaveFileError);
}

TEST_F(AccountCredentials, SigningOutRemovesTheCredentialsTheirKeyAndTheUserName) {
  store.SaveToken(token);
  store.SaveUserName("alice");
  EXPECT_EQ(store.LoadUserName(), "alice");
  store.Remove();
  EXPECT_FALSE(fs::exists(store.credentialsPath()));
  EXPECT_FALSE(fs::exists(store.keyPath()));
  EXPECT_FALSE(fs::exists(store.userNamePath()));
  EXPECT_EQ(store.LoadUserName(), std::nullopt);
  // Signing out twice is no error.
  EXPECT_NO_THROW(store.Remove());
}

}  // namespace
