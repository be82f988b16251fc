#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "online/account/SecretStore.h"

namespace Quillmark {

// The stored sign-in of this device: the bearer token and the refresh credential that renews it
// (never the password), each sealed with libsodium's secretbox under a key of their own
// ("credentials.key", created with mode 0600) in the persistent folder. The refresh credential has
// a file of its own ("refresh.bytes"): a sign-in stored before there were refresh credentials has
// none, and renews by password only. So has the device key that the server gave this device
// ("devicekey.bytes", sealed the same way), which later sign-ins send. A credentials file in the plain form (the
// serialized `Credentials` record holding the token as text) is still read, and the next save seals it. A stored login
// exists exactly when the credentials file exists. Any thread, on a folder no other thread writes.
//
// Where the desktop offers a secret store (SecretStore), the key is kept there instead, under this
// folder's name, and the folder holds no key file: a key file found (written by an older build, or
// by a run where the store could not be reached) is moved into the store. Without a store the key
// file is used as before, and the log says so when it makes one.
class Credentials {
 public:
  static constexpr const char* s_fileName = "credentials.bytes";
  static constexpr const char* s_keyFileName = "credentials.key";
  static constexpr const char* s_userNameFileName = "username.bytes";
  static constexpr const char* s_refreshFileName = "refresh.bytes";
  static constexpr const char* s_deviceKeyFileName = "devicekey.bytes";

  static constexpr const char* s_keyLabel = "Quillmark sign-in key";

  // The key in the session bus's secret store, when there is one.
  explicit Credentials(std::filesystem::path folder) : Credentials(std::move(folder), SecretStore::Session()) {}
  Credentials(std::filesystem::path folder, SecretStore secrets)
      : m_folder(std::move(folder)), m_secrets(std::move(secrets)) {}

  bool Exists() const;
  // The stored token, or nothing when there is no credentials file. Throws Platform::SaveFileError naming the
  // file when it cannot be read or opened (a damaged file, a lost or different key).
  std::optional<std::string> LoadToken() const;
  // True when the stored file is in the plain form (it is sealed at the next save).
  bool IsPlain() const;
  // Seals `token` into the credentials file, replacing it; makes the key when there is none.
  // Throws Platform::SaveFileError.
  void SaveToken(const std::string& token) const;
  // The stored refresh credential, or nothing when there is none. Throws as LoadToken does.
  std::optional<std::string> LoadRefresh() const;
  // Seals `refresh` into its file, replacing it; an empty one removes the file. Throws
  // Platform::SaveFileError.
  void SaveRefresh(const std::string& refresh) const;
  // The stored device key, or nothing when there is none. Throws as LoadToken does.
  std::optional<std::string> LoadDeviceKey() const;
  // Seals `deviceKey` into its file, replacing it; an empty one leaves the stored key as it is.
  // Throws Platform::SaveFileError.
  void SaveDeviceKey(const std::string& deviceKey) const;

  // The user name of the account as last reported by the server ("username.bytes", not secret).
  std::optional<std::string> LoadUserName() const;
  void SaveUserName(const std::string& name) const;

  // Signing out: removes the credentials file, the refresh credential, the device key, their key (from
  // the secret store too) and the user-name file. Throws Platform::SaveFileError when a file cannot be
  // removed; a store that cannot be reached is said in the log.
  void Remove() const;

  std::filesystem::path credentialsPath() const { return m_folder / s_fileName; }
  std::filesystem::path keyPath() const { return m_folder / s_keyFileName; }
  std::filesystem::path userNamePath() const { return m_folder / s_userNameFileName; }
  std::filesystem::path refreshPath() const { return m_folder / s_refreshFileName; }
  std::filesystem::path deviceKeyPath() const { return m_folder / s_deviceKeyFileName; }
  // What the key is found by in the secret store.
  SecretStore::Attributes KeyAttributes() const;

 private:
  std::string Key(bool create) const;
  // The key of the secret store (a key file moved in first), or nothing when the store cannot be
  // used or, unless `create`, holds none.
  std::optional<std::string> StoredKey(bool create) const;
  std::optional<std::string> ReadKeyFile() const;
  void Seal(const std::string& text, const std::filesystem::path& path) const;
  std::string Open(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) const;
  // A file holding one sealed value (`what` names it in errors), or nothing when there is none.
  std::optional<std::string> LoadSealed(const std::filesystem::path& path, const std::string& what) const;

  std::filesystem::path m_folder;
  SecretStore m_secrets;
};

}  // namespace Quillmark
