/*
 * Keeps each secret in a file of its own, all sealed under one shared key. Saving goes through
 * Seal and loading through Open; both get the key from Key, which tries the desktop's secret store
 * by way of StoredKey and then falls back to the key file. Only Seal lets a key be made: loading
 * without one throws, since a new key could not open old files. The user name goes another way, as
 * an unsealed record through DataManager. No decrypted value is kept in the object, so each load
 * reads the disk again.
 */
#include "online/account/Credentials.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "flow/save/DataManager.h"
#include "formats/nrbf/Value.h"
#include "platform/Log.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/SaveFileError.h"

namespace Quillmark {

namespace {

// The sealed form: this marker, the nonce, then the box (the token and its authenticator).
constexpr std::string_view kSealedMarker = "QMSEALED";
constexpr std::string_view kCredentialsType = "Credentials";
// The plus sign is how .NET writes the name of a nested type; the text must match the record's
// type name exactly or FindClass does not find it.
constexpr std::string_view kUserNameType = "SetUsername+Username";

// The local static runs sodium_init once, even with several threads arriving together. It returns
// 1 when the library was already initialised, so only a negative result is a failure.
void InitSodium() {
  static const int s_ready = sodium_init();
  if (s_ready < 0) throw std::runtime_error("libsodium cannot be initialised");
}

Nrbf::Value OneStringRecord(std::string_view type, const char* member, const std::string& text) {
  auto classType = std::make_shared<const Nrbf::ClassType>(Nrbf::ClassType{
      std::string(type), std::string(Nrbf::kGameLibrary), {{member, Nrbf::TypeRef::String()}}, true, false});
  return std::make_shared<Nrbf::ClassObject>(classType, std::vector<Nrbf::Value>{Nrbf::Value::String(text)});
}

// Turns a wrong record or a wrong member into a SaveFileError that names the file.
std::string ReadOneString(const Nrbf::Value& root, std::string_view type, const char* member,
                          const std::filesystem::path& file) {
  const Nrbf::ClassObject* record = root.FindClass(type);
  if (!record)
    throw Platform::SaveFileError(file, "expected a " + std::string(type) + " record, found " + root.Describe());
  try {
    return record->Get(member).AsString();
  } catch (const Nrbf::Error& e) {
    throw Platform::SaveFileError(file, std::string(member) + ": " + e.what());
  }
}

// The size is tested first so that memcmp never reads past a short file: anything under the
// marker's 8 bytes counts as not sealed.
bool IsSealed(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= kSealedMarker.size() &&
         std::memcmp(bytes.data(), kSealedMarker.data(), kSealedMarker.size()) == 0;
}

// A file that is not there is no error to std::filesystem::remove, so SaveRefresh and Remove can
// call this without checking.
void RemoveFile(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) throw Platform::SaveFileError(path, "cannot delete it: " + ec.message());
}

}  // namespace

bool Credentials::Exists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(credentialsPath(), ec);
}

// The folder is made absolute and normalised so that two spellings find one key: /home/a/./save
// and /home/a/x/../save both become /home/a/save. Changing any of these strings would hide keys
// already stored.
SecretStore::Attributes Credentials::KeyAttributes() const {
  return {{"application", "quillmark"},
          {"kind", "sign-in key"},
          {"folder", std::filesystem::absolute(m_folder).lexically_normal().string()}};
}

std::optional<std::string> Credentials::ReadKeyFile() const {
  const std::filesystem::path path = keyPath();
  const auto bytes = Platform::AtomicFile::Read(path, 1024);
  if (!bytes) return std::nullopt;
  // A wrong length throws instead of counting as no key; otherwise StoredKey could go on to make a
  // new key that opens none of the existing files.
  if (bytes->size() != crypto_secretbox_KEYBYTES)
    throw Platform::SaveFileError(path, "the key is " + std::to_string(bytes->size()) + " bytes instead of " +
                                            std::to_string(crypto_secretbox_KEYBYTES));
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> Credentials::StoredKey(bool create) const {
  try {
    const SecretStore::Attributes attributes = KeyAttributes();
    // A key file is the newest key there is: the store had none to give when it was written.
    if (std::optional<std::string> file = ReadKeyFile()) {
      // The store must have the key before the file goes. If Store throws, the file is still there
      // and Key reads it.
      m_secrets.Store(attributes, s_keyLabel, *file);
      RemoveFile(keyPath());
      return file;
    }
    if (std::optional<std::string> key = m_secrets.Find(attributes)) {
      if (key->size() != crypto_secretbox_KEYBYTES)
        throw Platform::SaveFileError(credentialsPath(), "the key in the desktop's secret store is " +
                                                             std::to_string(key->size()) + " bytes instead of " +
                                                             std::to_string(crypto_secretbox_KEYBYTES));
      return key;
    }
    if (!create) return std::nullopt;
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), key.size());
    // Stored before it is returned, so nothing gets sealed under a key that was not kept. When the
    // store refuses, this key is dropped and Key makes another in a file.
    m_secrets.Store(attributes, s_keyLabel, key);
    return key;
  } catch (const SecretStore::Unavailable& e) {
    // Said when the key file is made, once per stored sign-in, not at every start.
    std::error_code ignored;
    if (create && !std::filesystem::exists(keyPath(), ignored))
      Platform::Log::Info("No desktop secret store (" + std::string(e.what()) + "): the key of the stored sign-in is " +
                          keyPath().string());
    // Key treats this like a store without a key: both send it on to the key file.
    return std::nullopt;
  }
}

std::string Credentials::Key(bool create) const {
  InitSodium();
  if (std::optional<std::string> stored = StoredKey(create)) return *stored;
  const std::filesystem::path path = keyPath();
  if (create && !std::filesystem::exists(path)) {
    std::filesystem::create_directories(m_folder);
    std::string key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), key.size());
    // Created readable by this user only, and never replaced: a second writer's key would orphan
    // the credentials sealed under the first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Synced to disk before anything is sealed with it, as credentials that outlived their key
      // could not be opened.
      const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
      ::close(fd);
      sodium_memzero(key.data(), key.size());
      if (!written) {
        // A partly written key must not stay: later calls would find the file, make no new one and
        // fail on its length.
        RemoveFile(path);
        throw Platform::SaveFileError(path, "cannot write the key");
      }
    } else if (errno != EEXIST) {
      throw Platform::SaveFileError(path, std::string("cannot create the key: ") + std::strerror(errno));
    }
  }
  // Read back from the file because another writer may have created it first (EEXIST); both then
  // seal under the same key.
  std::optional<std::string> key = ReadKeyFile();
  if (!key)
    throw Platform::SaveFileError(path,
                                  "the key of the stored credentials is missing (neither this file nor the desktop's "
                                  "secret store holds it)");
  return *key;
}

std::string Credentials::Open(const std::vector<std::uint8_t>& bytes, const std::filesystem::path& path) const {
  const size_t header = kSealedMarker.size() + crypto_secretbox_NONCEBYTES;
  // The marker takes 8 bytes, the nonce 24 and the authenticator 16, so a sealed empty text is 48
  // bytes and a token of 100 characters makes 148. The check also keeps the subtraction for the
  // text size from wrapping below zero. Callers have tested the marker already.
  if (bytes.size() < header + crypto_secretbox_MACBYTES)
    throw Platform::SaveFileError(path, "the sealed text is cut short");
  std::string key = Key(false);
  const std::uint8_t* nonce = bytes.data() + kSealedMarker.size();
  const std::uint8_t* box = bytes.data() + header;
  const size_t boxSize = bytes.size() - header;
  std::string text(boxSize - crypto_secretbox_MACBYTES, '\0');
  const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(text.data()), box, boxSize, nonce,
                                                reinterpret_cast<const unsigned char*>(key.data()));
  sodium_memzero(key.data(), key.size());
  // Altered bytes and a different key fail in the same way here, so the message cannot say which
  // it was.
  if (opened != 0)
    throw Platform::SaveFileError(path, "the sealed text does not open with the key " + keyPath().string());
  return text;
}

void Credentials::Seal(const std::string& text, const std::filesystem::path& path) const {
  std::string key = Key(true);
  std::vector<std::uint8_t> file(kSealedMarker.begin(), kSealedMarker.end());
  const size_t header = file.size() + crypto_secretbox_NONCEBYTES;
  file.resize(header + crypto_secretbox_MACBYTES + text.size());
  // A fresh nonce for each save: the files share one key, and secretbox must not see the same
  // nonce twice under it.
  randombytes_buf(file.data() + kSealedMarker.size(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(file.data() + header, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                        file.data() + kSealedMarker.size(), reinterpret_cast<const unsigned char*>(key.data()));
  sodium_memzero(key.data(), key.size());
  Platform::AtomicFile::Write(path, file);
  std::error_code ignored;
  // A failure here is ignored: the sealed file is already complete.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ignored);
}

std::optional<std::string> Credentials::LoadToken() const {
  const std::filesystem::path path = credentialsPath();
  const auto bytes = Platform::AtomicFile::Read(path, 64 * 1024);
  if (!bytes) return std::nullopt;
  if (!IsSealed(*bytes)) {
    try {
      return ReadOneString(DataManager::LoadBinaryData(*bytes), kCredentialsType, "token", path);
    } catch (const Nrbf::Error& e) {
      throw Platform::SaveFileError(path, std::string("neither sealed nor a Credentials record: ") + e.what());
    }
  }
  return Open(*bytes, path);
}

// A missing file is not plain. Only the marker is looked at, so no key is needed.
bool Credentials::IsPlain() const {
  const auto bytes = Platform::AtomicFile::Read(credentialsPath(), 64 * 1024);
  return bytes && !IsSealed(*bytes);
}

void Credentials::SaveToken(const std::string& token) const { Seal(token, credentialsPath()); }

std::optional<std::string> Credentials::LoadRefresh() const { return LoadSealed(refreshPath(), "refresh credential"); }

std::optional<std::string> Credentials::LoadDeviceKey() const { return LoadSealed(deviceKeyPath(), "device key"); }

void Credentials::SaveDeviceKey(const std::string& deviceKey) const {
  if (!deviceKey.empty()) Seal(deviceKey, deviceKeyPath());
}

std::optional<std::string> Credentials::LoadSealed(const std::filesystem::path& path, const std::string& what) const {
  const auto bytes = Platform::AtomicFile::Read(path, 64 * 1024);
  if (!bytes) return std::nullopt;
  // Unlike the credentials file, these files have no plain form to fall back on.
  if (!IsSealed(*bytes)) throw Platform::SaveFileError(path, "the " + what + " is not sealed");
  return Open(*bytes, path);
}

void Credentials::SaveRefresh(const std::string& refresh) const {
  if (refresh.empty())
    RemoveFile(refreshPath());
  else
    Seal(refresh, refreshPath());
}

std::optional<std::string> Credentials::LoadUserName() const {
  const std::filesystem::path path = userNamePath();
  const auto root = DataManager::LoadBinaryData(path);
  if (!root) return std::nullopt;
  return ReadOneString(*root, kUserNameType, "value", path);
}

void Credentials::SaveUserName(const std::string& name) const {
  DataManager::SaveBinaryData(userNamePath(), OneStringRecord(kUserNameType, "value", name));
}

// The key file and the store's key go after the three files sealed under them: when one of those
// cannot be deleted, the throw leaves the key, and what remains can still be opened.
void Credentials::Remove() const {
  RemoveFile(refreshPath());
  RemoveFile(deviceKeyPath());
  RemoveFile(credentialsPath());
  RemoveFile(keyPath());
  RemoveFile(userNamePath());
  try {
    m_secrets.Remove(KeyAttributes());
  } catch (const SecretStore::Unavailable& e) {
    // `absent` means there was no session bus or no store on it, the usual case with a key file;
    // only a store that is there and fails deserves a warning.
    if (!e.absent)
      Platform::Log::Warning("The key of the sign-in may stay in the desktop's secret store: " + std::string(e.what()));
  }
}

}  // namespace Quillmark
