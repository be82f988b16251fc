#include "engine/story/PersistentDataFolder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/story/PersistentDataCodec.h"

namespace Quillmark {

namespace {

std::filesystem::path& RootPath() {
  static std::filesystem::path s_root = std::filesystem::temp_directory_path() / "quillmark" / "Tmp";
  return s_root;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read persistent data file " + file.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void PersistentDataFolder::SetRoot(std::filesystem::path root) { RootPath() = std::move(root); }

std::filesystem::path PersistentDataFolder::Root() { return RootPath(); }

std::filesystem::path PersistentDataFolder::path() const { return Root() / m_guid; }

bool PersistentDataFolder::Exists() const { return !m_guid.empty() && std::filesystem::is_directory(path()); }

void PersistentDataFolder::Create() const { std::filesystem::create_directories(path()); }

bool PersistentDataFolder::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

void PersistentDataFolder::Write(const std::string& name, const Container& container) const {
  if (!IsPlainFileName(name)) throw std::invalid_argument("Invalid persistent data file name: " + name);
  Create();
  const auto target = path() / name;
  const auto aside = path() / (name + ".tmp");
  const auto bytes = EncodePersistentData(container);
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("Cannot write persistent data file " + target.string());
  }
  std::filesystem::rename(aside, target);
}

std::optional<PersistentDataFolder::Container> PersistentDataFolder::Read(const std::string& name) const {
  if (m_guid.empty() || !IsPlainFileName(name)) return std::nullopt;
  const auto file = path() / name;
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  return DecodePersistentData(ReadBytes(file), file.string());
}

std::vector<std::pair<std::string, PersistentDataFolder::Container>> PersistentDataFolder::ReadAll() const {
  std::vector<std::pair<std::string, Container>> all;
  if (!Exists()) return all;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path()))
    if (entry.is_regular_file() && entry.path().extension() != ".tmp") names.push_back(entry.path().filename().string());
  // Directory order differs between systems; sorted, the saved record is the same everywhere.
  std::sort(names.begin(), names.end());
  for (auto& name : names) {
    auto container = DecodePersistentData(ReadBytes(path() / name), (path() / name).string());
    all.emplace_back(std::move(name), std::move(container));
  }
  return all;
}

}  // namespace Quillmark
