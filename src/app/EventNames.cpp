/*
 * Turns the hash of a presentation event back into readable text, using a table built once on
 * first use by hashing the known names with Platform::StringToHash.
 */
#include "app/EventNames.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "engine/presentation/EventNames.h"
#include "platform/Hash.h"

namespace Quillmark::App {

namespace {

const std::unordered_map<int32_t, std::string_view>& NamesByHash() {
  static const auto s_names = [] {
    namespace E = EventName;
    constexpr std::array names = {
        E::AddSystemMessage,      E::AddPlayerMessage, E::AddPicture,    E::ShowButtons,  E::ChangeBackground,
        E::AfterChangeBackground, E::ChangeCharacter,  E::ChangeMusic,   E::PlaySound,    E::PlayKinematic,
        E::EnableBackgroundPanel, E::ShowFeedback,     E::FlowAnimation, E::LaunchEnding, E::MapSetActive,
        E::MapSetLayer,           E::MapSetZoomActive, E::AutoSelection, E::Wait,         E::None};
    std::unordered_map<int32_t, std::string_view> byHash;
    // The map holds views into the name constants, not copies. emplace keeps the first entry for a
    // hash, so of two names that hashed alike the earlier in the list would win.
    for (std::string_view name : names) byHash.emplace(Platform::StringToHash(name), name);
    return byHash;
  }();
  return s_names;
}

}  // namespace

std::string EventNameOf(int32_t hash) {
  const auto found = NamesByHash().find(hash);
  // A hash of 42 that matches no name comes back as "42".
  return found != NamesByHash().end() ? std::string(found->second) : std::to_string(hash);
}

}  // namespace Quillmark::App
