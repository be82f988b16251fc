#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "engine/story/PlayersMask.h"
#include "engine/story/Tag.h"

namespace Quillmark {

// The story's tag state: for each tag hash, the players for whom it is active and the players
// for whom it is banned for good. Maps are ordered by hash so saves are deterministic.
class Tags {
 public:
  using TagMap = std::map<int32_t, int32_t>;

  Tags() = default;
  Tags(TagMap activeTags, TagMap banTags) : m_activeTags(std::move(activeTags)), m_banTags(std::move(banTags)) {}

  void AddTag(int32_t tag, const PlayersMask& mask);
  void AddTags(const std::vector<int32_t>& tags, const PlayersMask& mask);
  void RemoveTag(int32_t tag, const PlayersMask& mask) { RemoveTag(tag, mask.value()); }
  void RemoveTag(int32_t tag, int32_t players);
  void RemoveTags(const std::vector<int32_t>& tags, const PlayersMask& mask);
  // A ban is never lifted.
  void BanTag(int32_t tag, const PlayersMask& mask);
  void BanTags(const std::vector<int32_t>& tags, const PlayersMask& mask);

  bool ContainsTag(const Tag& tag, int32_t player) const;
  // Tags whose hash is in toIgnore pass, inverse or not; a null toIgnore ignores nothing.
  bool ContainsAllTags(std::span<const Tag> tags, int32_t player, const std::vector<int32_t>* toIgnore) const;

  const TagMap& activeTags() const { return m_activeTags; }
  const TagMap& banTags() const { return m_banTags; }

  friend bool operator==(const Tags&, const Tags&) = default;

 private:
  TagMap m_activeTags;
  TagMap m_banTags;
};

}  // namespace Quillmark
