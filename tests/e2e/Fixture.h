#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/Run.h"
#include "flow/save/SaveFile.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"

namespace E2e {

// A resource root of its own: the shipped resources, linked, plus story sources compiled into it
// with the authoring tool. A source's lock stays beside it, so compiling an edited source again
// keeps the indices of the objects still there, as it does for the shipped stories.
class FixtureRoot {
 public:
  explicit FixtureRoot(const ScratchFolder& folder) : m_root(folder / "root"), m_sources(folder / "sources") {
    std::filesystem::create_directories(m_root / "Files");
    std::filesystem::create_directories(m_sources);
    for (const auto& entry : std::filesystem::directory_iterator(QM_RESOURCES))
      if (entry.path().filename() != "Files")
        std::filesystem::create_directory_symlink(entry.path(), m_root / entry.path().filename());
  }

  // Compiles the source (named for its file) into the root; the tool's output when it fails, else empty.
  std::string Compile(const std::string& name, const std::string& source, bool lock = true) const {
    const auto file = m_sources / (name + ".story.yaml");
    { std::ofstream(file) << source; }
    std::vector<std::string> arguments = {"compile", "--out", m_root.string()};
    if (!lock) arguments.push_back("--no-lock");
    arguments.push_back(file.string());
    const Outcome compiled = Run(QM_STORY_TOOL, arguments);
    return compiled.exitCode == 0 ? std::string() : compiled.out + compiled.err;
  }

  const std::filesystem::path& path() const { return m_root; }

 private:
  std::filesystem::path m_root;
  std::filesystem::path m_sources;
};

// The arguments of a headless run of `story` on the fixture root with its own data folder.
inline std::vector<std::string> HeadlessOn(const FixtureRoot& root, const std::filesystem::path& data,
                                           const std::string& story, std::vector<std::string> extra) {
  std::vector<std::string> arguments = {"play",       "--ui",        "headless", "--resources", root.path().string(),
                                        "--data-dir", data.string(), "--story",  story};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return arguments;
}

// The "Turns" of the offline save in `data`: 0 without a save, -1 without a count.
inline int32_t SavedTurns(const std::filesystem::path& data) {
  const auto table = Quillmark::SaveFile::Read(data / "offline.save");
  if (!table) return 0;
  const Quillmark::Nrbf::Value* turns = (*table)->Find("Turns");
  return turns && turns->Get<int32_t>() ? *turns->Get<int32_t>() : -1;
}

// How many messages the offline save in `data` keeps.
inline size_t SavedMessages(const std::filesystem::path& data) {
  const auto table = Quillmark::SaveFile::Read(data / "offline.save");
  const Quillmark::Nrbf::Value* messages = table ? (*table)->Find("Messages") : nullptr;
  return messages ? Quillmark::Nrbf::ListItems(*messages).size() : 0;
}

// A transcript without its first offer (the ShowButtons line and its Button lines): what a
// restarted young game writes, its first choice being replayed rather than offered.
inline std::vector<std::string> WithoutFirstOffer(std::vector<std::string> lines) {
  const auto offer = std::find(lines.begin(), lines.end(), "ShowButtons");
  if (offer == lines.end()) return lines;
  auto end = offer + 1;
  while (end != lines.end() && end->starts_with("Button\t")) ++end;
  lines.erase(offer, end);
  return lines;
}

}  // namespace E2e
