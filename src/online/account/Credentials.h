#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Quillmark {

// The stored sign-in of this device: the bearer token (never the password) and the device key the
// server gave this device, sealed with libsodium's secretbox under a key of its own
// ("credentials.key", created with mode 0600) in the persistent folder. The sealed text is the
// token, then a line "name=value" per further member ("deviceKey="); an older game sealed the token
// alone. A credentials file in the plain form (the serialized `Credentials` record holding the
// token as text) is still read, and the next save seals it. A stored login exists exactly when the
// credentials file exists. Any thread, on a folder no other thread writes.
class Credentials {
 public:
  static constexpr const char* s_fileName = "credentials.bytes";
  static constexpr const char* s_keyFileName = "credentials.key";
  static constexpr const char* s_userNameFileName = "username.bytes";

  explicit Credentials(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  bool Exists() const;
  // The stored token, or nothing when there is no credentials file. Throws Platform::SaveFileError naming the
  // file when it cannot be read or opened (a damaged file, a lost or different key).
  std::optional<std::string> LoadToken() const;
  // The device key stored with the token, or nothing (no file, or one without a key). Throws as
  // LoadToken does.
  std::optional<std::string> LoadDeviceKey() const;
  // True when the stored file is in the plain form (it is sealed at the next save).
  bool IsPlain() const;
  // Seals `token` and `deviceKey` (when there is one) into the credentials file, replacing it;
  // makes the key when there is none. Throws Platform::SaveFileError.
  void SaveToken(const std::string& token, const std::string& deviceKey = {}) const;

  // The user name of the account as last reported by the server ("username.bytes", not secret).
  std::optional<std::string> LoadUserName() const;
  void SaveUserName(const std::string& name) const;

  // Signing out: removes the credentials file, its key and the user-name file. Throws Platform::SaveFileError
  // when one cannot be removed.
  void Remove() const;

  std::filesystem::path credentialsPath() const { return m_folder / s_fileName; }
  std::filesystem::path keyPath() const { return m_folder / s_keyFileName; }
  std::filesystem::path userNamePath() const { return m_folder / s_userNameFileName; }

 private:
  std::string Key(bool create) const;
  // The sealed text (a plain file's token), or nothing when there is no credentials file.
  std::optional<std::string> LoadSealed() const;

  std::filesystem::path m_folder;
};

}  // namespace Quillmark
