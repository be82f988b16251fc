/*
 * Picks one object from a list; SelectByBotPriority first narrows the list by priority and leaves
 * the draw to SelectRandom.
 */
#include "engine/system/BotChoice.h"

#include <cstdint>

#include "engine/settings/FictionRandom.h"
#include "engine/story/CustomPunchline.h"

namespace Quillmark {

IFictionObject* SelectRandom(const std::vector<IFictionObject*>& list) {
  if (list.empty()) return nullptr;
  if (list.size() == 1) return list.front();
  return list[static_cast<size_t>(FictionRandom::Range(0, static_cast<int32_t>(list.size())))];
}

IFictionObject* SelectByBotPriority(const std::vector<IFictionObject*>& list) {
  std::vector<IFictionObject*> candidates;
  uint8_t best = 0;
  for (IFictionObject* obj : list) {
    const auto* custom = dynamic_cast<const CustomPunchline*>(obj);
    if (!custom) continue;
    // Priorities 1, 3, 2, 3 leave the two objects of priority 3: the first 3 clears the 1, and the
    // 2 is passed over.
    if (candidates.empty() || custom->botPriority > best) {
      best = custom->botPriority;
      candidates.clear();
    }
    if (custom->botPriority == best) candidates.push_back(obj);
  }
  return SelectRandom(candidates.empty() ? list : candidates);
}

}  // namespace Quillmark
