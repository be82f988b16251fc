/*
 * Keeps the object indices of a story stable while its source is edited. Read turns the YAML lock
 * into two parallel lists, live ids and tombstones; Assign matches a source against them and fills
 * in the objects' indices; ToText and Write put the lists back on disk in the form Read accepts.
 * Entry i of both lists describes index i, so Assign only appends entries or blanks them and never
 * moves one. An existing lock has to be read before Assign: an empty one numbers the objects from
 * 0 in source order.
 */
#include "tools/story/IndexLock.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_set>

#include "tools/story/IdIndex.h"
#include "tools/story/SourceReader.h"

namespace Quillmark::StoryTool {

std::string IndexLock::PathFor(const std::string& sourcePath) { return sourcePath + ".lock"; }

std::optional<IndexLock> IndexLock::Read(const std::string& path, Diagnostics& diagnostics) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  try {
    YAML::Node root = YAML::Load(text.str());
    IndexLock lock;
    const YAML::Node objects = root["objects"];
    if (!root.IsMap() || !objects || !objects.IsSequence()) {
      diagnostics.Error({path, 1, 1}, "an index lock is a map with 'objects': the ids in index order");
      return std::nullopt;
    }
    // Holds the live ids only: a repeated id would have two indices, so it rejects the whole lock.
    // Holes and tombstones are not checked against it.
    std::set<std::string> seen;
    for (const YAML::Node& id : objects) {
      // Each branch pushes to both lists, even when there is nothing to record, so that they stay
      // equally long.
      if (id.IsMap()) {
        const YAML::Node removed = id["removed"];
        lock.m_ids.emplace_back();
        lock.m_removed.push_back(removed && removed.IsScalar() ? removed.Scalar() : std::string());
        continue;
      }
      std::string value = id.IsNull() ? std::string() : id.Scalar();
      if (!value.empty() && (!IsValidId(value) || !seen.insert(value).second)) {
        // yaml-cpp counts lines and columns from 0, diagnostics from 1.
        diagnostics.Error({path, id.Mark().line + 1, id.Mark().column + 1},
                          "'" + value + "' is not a valid id or appears twice in the lock");
        return std::nullopt;
      }
      lock.m_ids.push_back(value);
      lock.m_removed.emplace_back();
    }
    if (root["file"]) lock.m_file = root["file"].Scalar();
    if (root["languages"]) {
      for (const YAML::Node& language : root["languages"]) lock.m_languages.push_back(language.Scalar());
    }
    if (root["names"]) {
      for (const YAML::Node& name : root["names"]) lock.m_names.push_back(name.Scalar());
    }
    return lock;
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "YAML: " + fault.msg);
    return std::nullopt;
  }
}

std::string IndexLock::ToText(const std::string& storyFile) const {
  std::ostringstream out;
  out << "# Object indices of the story file " << storyFile << ", written by quillmark-story compile.\n"
      << "# Saves name objects by index: keep this file under version control and never edit it by hand.\n"
      << "# {removed: id} is the index of a removed object; it is never given to another.\n"
      << "file: \"" << storyFile << "\"\n"
      << "objects:\n";
  // Writes one entry per index, holes included, since Read takes the index from the position in
  // the list. A live id wins over a tombstone; a hole without one becomes ~, which Read takes as
  // an empty id.
  for (size_t i = 0; i < m_ids.size(); ++i) {
    const std::string tombstone = i < m_removed.size() ? m_removed[i] : std::string();
    if (!m_ids[i].empty())
      out << "  - \"" << m_ids[i] << "\"\n";
    else if (!tombstone.empty())
      out << "  - {removed: \"" << tombstone << "\"}\n";
    else
      out << "  - ~\n";
  }
  out << "languages:\n";
  for (const std::string& language : m_languages) out << "  - \"" << language << "\"\n";
  out << "names:\n";
  for (const std::string& name : m_names) out << "  - \"" << name << "\"\n";
  return out.str();
}

void IndexLock::Write(const std::string& path, const std::string& storyFile) const {
  // The inner block closes the stream, and so flushes it, before the rename. A failure found in
  // the block throws while the lock at path is still the former one.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << ToText(storyFile);
    if (!out) throw std::runtime_error("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

int IndexLock::Assign(StorySource& source) {
  // Views of the ids kept: the list is sized for every new id first, so that none of them moves.
  m_ids.reserve(m_ids.size() + source.objects.size());
  // An id the lock holds twice keeps its last index.
  IdIndex byId(m_ids.size());
  for (size_t i = m_ids.size(); i-- > 0;) {
    if (!m_ids[i].empty()) byId.Insert(m_ids[i], static_cast<int32_t>(i));
  }
  IdIndex present(source.objects.size());
  for (SourceObject& object : source.objects) {
    // Only the first object of an id gets an index; a repeated or empty id leaves the object's
    // index as it was.
    if (object.id.empty() || !present.Insert(object.id, 0).second) continue;
    // Only live ids are found here, so an object whose id was removed earlier and comes back takes
    // a new index. With the lock [a, b, c] and the source a, c, d: a keeps 0, c keeps 2, d takes
    // 3, b becomes the tombstone of 1, and 4 is returned.
    if (const int32_t* found = byId.Find(object.id)) {
      object.index = *found;
    } else {
      object.index = static_cast<int>(m_ids.size());
      m_ids.push_back(object.id);
    }
  }
  m_removed.resize(m_ids.size());
  for (size_t i = 0; i < m_ids.size(); ++i) {
    if (!m_ids[i].empty() && !present.Contains(m_ids[i])) {
      m_removed[i] = m_ids[i];
      m_ids[i].clear();
    }
  }
  m_names = CollectNames(source);
  m_languages = source.languages;
  return static_cast<int>(m_ids.size());
}

std::string IndexLock::IdAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_ids.size()) return {};
  const size_t i = static_cast<size_t>(index);
  return !m_ids[i].empty() ? m_ids[i] : i < m_removed.size() ? m_removed[i] : std::string();
}

// True for every hole, with or without a tombstone; an index outside the list is not removed but
// unknown, and gives false.
bool IndexLock::IsRemoved(int index) const {
  return index >= 0 && static_cast<size_t>(index) < m_ids.size() && m_ids[static_cast<size_t>(index)].empty();
}

std::vector<std::string> CollectNames(const StorySource& source) {
  // The views point into the source, which outlives the set; the names are copied into strings
  // before returning.
  std::unordered_set<std::string_view> names;
  auto add = [&](const Symbol& symbol) {
    if (!symbol.name.empty() && symbol.name[0] != '#') names.insert(symbol.name);
  };
  for (const SourceObject& object : source.objects) {
    for (const TagCondition& tag : object.tags) add(tag.tag);
    for (const CounterCondition& counter : object.counters) add(counter.counter);
    for (const SourceEffect& effect : object.effects) {
      for (const auto& [name, value] : effect.fields) {
        add(value.symbol);
        for (const Symbol& symbol : value.symbols) add(symbol);
      }
    }
  }
  std::vector<std::string> sorted(names.begin(), names.end());
  // The set has no defined order: sorting makes the same source give the same lock text each time.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace Quillmark::StoryTool
