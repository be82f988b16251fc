/*
 * Keeps two bit masks per tag hash, one bit per player: where the tag is active and where it is
 * banned. Adding filters the new bits through the ban mask and banning strips the active ones, so
 * these methods leave no player both active and banned for a tag. The plural forms apply the
 * single ones in list order.
 */
#include "engine/story/Tags.h"

#include <algorithm>

namespace Quillmark {

void Tags::AddTag(int32_t tag, const PlayersMask& mask) {
  const auto banned = m_banTags.find(tag);
  const int32_t ban = banned == m_banTags.end() ? 0 : banned->second;
  const auto active = m_activeTags.find(tag);
  if (active != m_activeTags.end()) {
    // Kept even when nothing is left: an existing entry is updated, never dropped here.
    active->second = (active->second | mask.value()) & ~ban;
    return;
  }
  // With ban 0b01 and mask 0b11 only 0b10 is stored; when nothing is left, no entry is made.
  const int32_t bits = mask.value() & ~ban;
  if (bits != 0) m_activeTags.emplace(tag, bits);
}

void Tags::AddTags(const std::vector<int32_t>& tags, const PlayersMask& mask) {
  for (int32_t tag : tags) AddTag(tag, mask);
}

void Tags::RemoveTag(int32_t tag, int32_t players) {
  const auto active = m_activeTags.find(tag);
  if (active == m_activeTags.end()) return;
  active->second &= ~players;
  if (active->second == 0) m_activeTags.erase(active);
}

void Tags::RemoveTags(const std::vector<int32_t>& tags, const PlayersMask& mask) {
  for (int32_t tag : tags) RemoveTag(tag, mask);
}

void Tags::BanTag(int32_t tag, const PlayersMask& mask) {
  int32_t& banned = m_banTags[tag];
  banned |= mask.value();
  RemoveTag(tag, banned);
}

void Tags::BanTags(const std::vector<int32_t>& tags, const PlayersMask& mask) {
  for (int32_t tag : tags) BanTag(tag, mask);
}

bool Tags::ContainsTag(const Tag& tag, int32_t player) const {
  const auto active = m_activeTags.find(tag.hash);
  // The mask keeps the shift within 0 to 31, where it is defined: player -1 tests bit 31.
  const uint32_t bit = 1u << (static_cast<uint32_t>(player) & 31u);
  const bool present = active != m_activeTags.end() && (static_cast<uint32_t>(active->second) & bit) != 0;
  return tag.inverse ? !present : present;
}

bool Tags::ContainsAllTags(std::span<const Tag> tags, int32_t player, const std::vector<int32_t>* toIgnore) const {
  return std::all_of(tags.begin(), tags.end(), [&](const Tag& tag) {
    if (toIgnore && std::find(toIgnore->begin(), toIgnore->end(), tag.hash) != toIgnore->end()) return true;
    return ContainsTag(tag, player);
  });
}

}  // namespace Quillmark
