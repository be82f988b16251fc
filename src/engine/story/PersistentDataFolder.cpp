/*
 * Stores containers of persistent records under file names, in memory and in a folder on disk.
 * Write puts a container in both places and Keep in memory only; Read and ReadAll prefer the copy
 * in memory to the file. With an empty guid the disk is left alone: Write and Keep throw, and Read
 * finds nothing.
 */
#include "engine/story/PersistentDataFolder.h"

#include <iterator>
#include <stdexcept>

#include "engine/story/StoryNrbf.h"
#include "formats/nrbf/File.h"
#include "platform/core/Application.h"
#include "platform/system/DataFolders.h"
#include "platform/system/TemporaryFolder.h"

namespace Quillmark {

namespace {

// A static inside a function is built at its first use, so the override can be set even during
// static initialisation.
std::optional<std::filesystem::path>& RootOverride() {
  static std::optional<std::filesystem::path> s_root;
  return s_root;
}

PersistentDataFolder::Container ReadContainer(const std::filesystem::path& file) {
  const auto graph = Nrbf::ReadFile(file);
  // No graph from ReadFile means an empty container, not an error.
  if (!graph) return {};
  try {
    return StoryNrbf::ToPersistentData(*graph);
  } catch (const Nrbf::Error& error) {
    throw std::runtime_error("Persistent data file " + file.string() + " is damaged: " + error.what());
  }
}

// The side file of a write that never finished (".<name>.tmp<process>-<n>").
bool IsWriteLeftover(const std::string& name) {
  // Both signs are required: ".a.tmp12-0" is a leftover, while "a.tmp" is an ordinary name.
  return name.starts_with('.') && name.find(".tmp") != std::string::npos;
}

}  // namespace

void PersistentDataFolder::SetRoot(std::optional<std::filesystem::path> root) { RootOverride() = std::move(root); }

std::filesystem::path PersistentDataFolder::Root() {
  if (RootOverride()) return *RootOverride();
  // The temporary folder service deletes the folder when the application quits.
  if (Platform::Application::TryCurrent()) return Platform::TemporaryFolder::instance().path();
  return Platform::DataFolders::TemporaryPath();
}

bool PersistentDataFolder::Exists() const {
  // Containers held in memory count as existing even when no directory has been made.
  return !m_known.empty() || (!m_guid.empty() && std::filesystem::is_directory(m_path));
}

void PersistentDataFolder::Create() const { std::filesystem::create_directories(m_path); }

bool PersistentDataFolder::IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Both separators are refused on every system, so that a name cannot point into another folder;
  // an embedded zero would cut the path short in system calls.
  return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}

void PersistentDataFolder::Write(const std::string& name, const Container& container) const {
  if (m_guid.empty() || !IsPlainFileName(name))
    throw std::invalid_argument("Invalid persistent data file name: " + name);
  Create();
  Nrbf::WriteFile(m_path / name, StoryNrbf::FromPersistentData(container));
  // Comes after the file write, so if that throws, memory still holds the previous container.
  m_known[name] = container;
}

void PersistentDataFolder::Keep(const std::string& name, Container container) {
  if (m_guid.empty() || !IsPlainFileName(name))
    throw std::invalid_argument("Invalid persistent data file name: " + name);
  // No file is written, yet from now on Read returns this container ahead of a file of the same
  // name.
  m_known[name] = std::move(container);
}

std::optional<PersistentDataFolder::Container> PersistentDataFolder::Read(const std::string& name) const {
  // A bad name is simply not found here, whereas Write and Keep throw on it.
  if (m_guid.empty() || !IsPlainFileName(name)) return std::nullopt;
  if (const auto known = m_known.find(name); known != m_known.end()) return known->second;
  const auto file = m_path / name;
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  // The result is not added to m_known, so the next Read goes to the disk again.
  return ReadContainer(file);
}

std::vector<std::pair<std::string, PersistentDataFolder::Container>> PersistentDataFolder::ReadAll() const {
  std::map<std::string, Container> all(m_known);
  if (!m_guid.empty() && std::filesystem::is_directory(m_path))
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
      const std::string name = entry.path().filename().string();
      // The name is tested against memory before the file is opened, so a damaged file with a copy
      // in memory does not make ReadAll throw.
      if (entry.is_regular_file() && !IsWriteLeftover(name) && !all.contains(name))
        all.emplace(name, ReadContainer(entry.path()));
    }
  // In name order: directory order differs between systems, the saved record must not.
  return {std::make_move_iterator(all.begin()), std::make_move_iterator(all.end())};
}

}  // namespace Quillmark
