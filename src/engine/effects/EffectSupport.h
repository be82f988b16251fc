#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/presentation/PresentationEvents.h"
#include "engine/presentation/QueueObject.h"
#include "engine/story/PlayersMask.h"

// Helpers shared by the effects' behaviours.
namespace Quillmark::Effects {

// Whether the mask concerns the player of this device (the presentation queue's player; -1, a
// device playing every player, passes every mask). An absent mask concerns everyone.
bool ConcernsLocalPlayer(const std::optional<PlayersMask>& mask);
bool ConcernsLocalPlayer(const PlayersMask& mask);

// The folder the engine setting names, to prefix to a resource name; empty, with an error logged,
// when the setting is missing.
std::string FolderSetting(std::string_view key);

// Posts a presentation event under its name hash; nothing when the scene has no queue.
void Post(QueueObject event);
template <class Event>
void Post(const Event& event) {
  Post(Events::ToQueueObject(event));
}

// The tags chosen by "some among several": n draws from the game's random stream shuffle the
// indices, the first `number` are taken.
std::vector<int32_t> ChooseAmongst(const std::vector<int32_t>& hashedTags, int32_t number);
// The chance draw: one draw from the game's random stream, acting when it is at most percent.
bool DrawChance(float percent);

}  // namespace Quillmark::Effects
