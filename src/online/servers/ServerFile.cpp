/*
 * Keeps the server choice between runs in two text files, one for a listed server's id and one for
 * an address. Write stores the id before it drops the address file, while WriteAddress leaves the
 * id file alone, so both can exist at once. The readers turn a failed read into a warning and no
 * value; a failed write reaches the caller as an exception.
 */
#include "online/servers/ServerFile.h"

#include <charconv>

#include "platform/Log.h"
#include "platform/system/AtomicFile.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

std::filesystem::path ServerFile::Path() { return Platform::DataFolders::PersistentPath() / s_fileName; }

std::optional<int> ServerFile::ReadIndex(const std::vector<Server>& servers) {
  const std::filesystem::path path = Path();
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = Platform::AtomicFile::Read(path, 4096);
  } catch (const std::exception& fault) {
    Platform::Log::Warning(fault.what());
    return std::nullopt;
  }
  if (!bytes) return 0;
  const std::string content(bytes->begin(), bytes->end());
  // Ids are tried before the number, so content "2" picks the server whose id is "2" even if it
  // stands at index 0.
  for (size_t i = 0; i < servers.size(); ++i)
    if (!servers[i].id.empty() && servers[i].id == content) return static_cast<int>(i);
  int index = 0;
  const char* end = content.data() + content.size();
  const auto [stop, error] = std::from_chars(content.data(), end, index);
  // The number must fill the whole content: "3" gives 3, but "3x" stops early and is refused. The
  // range is not checked, so "-1" gives -1 and callers must clamp.
  if (error == std::errc() && stop == end && !content.empty()) return index;
  Platform::Log::Warning("The server file " + path.string() + " names no server of the list (\"" + content + "\")");
  return std::nullopt;
}

namespace {

std::filesystem::path AddressPath() { return Platform::DataFolders::PersistentPath() / ServerFile::s_addressFileName; }

void WriteText(const std::filesystem::path& path, const std::string& text) {
  Platform::AtomicFile::Write(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

void ServerFile::Write(const std::string& id) {
  WriteText(Path(), id);
  // Having no address file is the usual case; the error_code overload keeps the removal from
  // throwing after the id is stored.
  std::error_code ignored;
  std::filesystem::remove(AddressPath(), ignored);
}

std::optional<ServerFile::Address> ServerFile::ReadAddress() {
  const std::filesystem::path path = AddressPath();
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = Platform::AtomicFile::Read(path, 8192);
  } catch (const std::exception& fault) {
    Platform::Log::Warning(fault.what());
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  const std::string content(bytes->begin(), bytes->end());
  // Without a newline both fields stay empty and the check below refuses the content.
  const size_t newline = content.find('\n');
  Address address;
  if (newline != std::string::npos) {
    address.url = content.substr(0, newline);
    address.secretFile = content.substr(newline + 1);
  }
  if (address.url.empty() || address.secretFile.empty() ||
      address.secretFile.string().find('\n') != std::string::npos) {
    Platform::Log::Warning("The server file " + path.string() +
                           " holds no server address and secret file: it is ignored");
    return std::nullopt;
  }
  return address;
}

void ServerFile::WriteAddress(const Address& address) {
  WriteText(AddressPath(), address.url + "\n" + address.secretFile.string());
}

}  // namespace Quillmark
