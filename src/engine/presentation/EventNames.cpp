/*
 * Finds a presentation event's name by its hash in a table built once, on the first call.
 */
#include "engine/presentation/EventNames.h"

#include <unordered_map>

#include "platform/Hash.h"

namespace Quillmark {

std::string EventNameOf(int32_t hash) {
  static const auto s_names = [] {
    std::unordered_map<int32_t, std::string_view> byHash;
    // Were two names to share a hash, emplace would keep the one earlier in All.
    for (std::string_view name : EventName::All) byHash.emplace(Platform::StringToHash(name), name);
    return byHash;
  }();
  const auto found = s_names.find(hash);
  return found != s_names.end() ? std::string(found->second) : std::to_string(hash);
}

}  // namespace Quillmark
