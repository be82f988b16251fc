// What the effects that change the story state do: counters, tags, the lines offered, the turn
// order and the story file.
#include "engine/effects/Catalogue.h"
#include "engine/effects/EffectSupport.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/IStory.h"
#include "platform/resources/Resources.h"

namespace Quillmark::Effects {

namespace {

// An absent mask becomes a default-constructed one; it is static so that the returned reference
// outlives the call.
const PlayersMask& MaskOrEveryone(const std::optional<PlayersMask>& mask) {
  static const PlayersMask s_everyone;
  return mask ? *mask : s_everyone;
}

}  // namespace

// The story effects here need a bound story, so Initialize must come before Play.
void ActivateCounter::Execute() { story->AddCounter(hash, effectValue, valueIsCounter, behavior, min, max); }

void UpdateCounter::Execute() { story->UpdateCounter(hash, effectValue, valueIsCounter, operatorToUse); }

void DeactivateCounters::Execute() {
  for (int32_t counter : hashedCounters) story->RemoveCounter(counter);
}

void ActivateTags::Execute() { story->AddTags(hashedTags, MaskOrEveryone(mask)); }

void DeactivateTags::Execute() { story->RemoveTags(hashedTags, MaskOrEveryone(mask)); }

void BanishTags::Execute() { story->BanishTags(hashedTags, MaskOrEveryone(mask)); }

// The choice is made when the effect runs, so a delayed one draws its tags when it falls due, not
// when it is queued.
void ActivateTagsAmongst::Execute() { story->AddTags(ChooseAmongst(hashedTags, number), MaskOrEveryone(mask)); }

void DeactivateTagsAmongst::Execute() { story->RemoveTags(ChooseAmongst(hashedTags, number), MaskOrEveryone(mask)); }

void ActivateTagsRandom::Execute() {
  // One random draw is spent on each run, whether or not the tags are then added.
  if (DrawChance(percent)) story->AddTags(hashedTags, MaskOrEveryone(mask));
}

void DeactivateTagsRandom::Execute() {
  if (DrawChance(percent)) story->RemoveTags(hashedTags, MaskOrEveryone(mask));
}

void SetMaxPunchlines::Execute() { story->SetMaxPunchlines(static_cast<uint32_t>(number)); }

void PreventPlayerSwitch::Execute() { story->SetSwitchPlayerNextTurn(false); }

void UpdateBotPriority::Execute() {
  const auto& objects = story->fictionObjects();
  // The id is a position in fictionObjects(): with 10 objects, 0 to 9 are accepted, and -1 or 10
  // leaves the story as it was.
  if (targetPunchlineId < 0 || static_cast<size_t>(targetPunchlineId) >= objects.size()) return;
  // Objects of another class fail the cast and are passed over.
  if (auto* line = dynamic_cast<CustomPunchline*>(objects[static_cast<size_t>(targetPunchlineId)].get()))
    line->botPriority = static_cast<uint8_t>(line->botPriority + valueToAdd);
}

void LoadFile::Execute() {
  story->LoadFile(file);
  Platform::Resources::UnloadUnusedAssets();
}

}  // namespace Quillmark::Effects
