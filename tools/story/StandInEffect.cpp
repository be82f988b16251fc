#include "tools/story/StandInEffect.h"

#include <set>
#include <vector>

#include "engine/effects/Catalogue.h"
#include "engine/settings/FictionRandom.h"
#include "engine/story/CustomPunchline.h"
#include "engine/story/Story.h"
#include "platform/Hash.h"
#include "tools/story/MoveNextRunner.h"

namespace Quillmark::StoryTool {
namespace {

using namespace Quillmark::Effects;

// A one-object story whose start node activates a tag: enough to see whether effects act.
class ProbeSource final : public StoryFileSource {
 public:
  // Serves both as the tag the probe's effect activates and as the one EngineEffectsAct looks for
  // afterwards.
  static constexpr int32_t kTag = 0x51c0de;
  int16_t LoadPlayers(const std::string&) override { return 1; }
  IStory::ObjectList LoadObjects(const std::string&, int32_t) override {
    auto node = std::make_unique<Node>();
    node->SetHashedTags({Tag{Platform::StringToHash("Start"), false}});
    auto effect = std::make_shared<ActivateTags>();
    effect->hashedTags = {kTag};
    node->SetEffects({effect});
    IStory::ObjectList objects;
    objects.push_back(std::move(node));
    return objects;
  }
};

PlayersMask MaskOr(const std::optional<PlayersMask>& mask) { return mask.value_or(PlayersMask()); }

// The tags at the first `number` places of an n-draw shuffle of their indices.
std::vector<int32_t> Amongst(const std::vector<int32_t>& tags, int32_t number) {
  const int32_t n = static_cast<int32_t>(tags.size());
  std::vector<int32_t> order(tags.size());
  for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  for (int32_t i = 0; i < n; ++i) std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(FictionRandom::Range(0, n))]);
  std::vector<int32_t> chosen;
  for (int32_t i = 0; i < std::min(number, n); ++i) chosen.push_back(tags[static_cast<size_t>(order[static_cast<size_t>(i)])]);
  return chosen;
}

}  // namespace

StandInEffect::StandInEffect(std::shared_ptr<Effect> inner, bool engineActs, const Observer* observer)
    : m_inner(std::move(inner)), m_engineActs(engineActs), m_observer(observer) {
  // Clone also goes through this constructor, so a copy takes its delay from the cloned inner
  // effect.
  delayed = m_inner->delayed;
}

std::unique_ptr<Effect> StandInEffect::Clone() const {
  return std::make_unique<StandInEffect>(std::shared_ptr<Effect>(m_inner->Clone()), m_engineActs, m_observer);
}

// Both effects are initialized: the wrapper calls the story itself in ExecuteStandIn, and the
// inner effect needs its own setup for when Play is used.
void StandInEffect::Initialize(IStory* storyToUse, IFictionObject* obj, int32_t language) {
  Effect::Initialize(storyToUse, obj, language);
  m_inner->Initialize(storyToUse, obj, language);
}

bool StandInEffect::EngineEffectsAct() {
  // The static initializer runs the probe on the first call and keeps the answer. Inside it,
  // source is declared before story and is therefore destroyed after it.
  static const bool s_acts = [] {
    ProbeSource source;
    Story story("probe", 0, false, source);
    story.SetLoadFilesAsync(false);
    MoveNextResult result;
    MoveNextRunner().Run(story, result);
    // Without a line to select, the probe cannot go on and reports that effects do not act.
    if (result.result->empty()) return false;
    story.Select(result.result->front());
    return story.tags().activeTags().count(ProbeSource::kTag) > 0;
  }();
  return s_acts;
}

bool StandInEffect::ChangesStoryState(std::string_view className) {
  static const std::set<std::string_view> s_state = {
      ActivateCounter::Name,     UpdateCounter::Name,       DeactivateCounters::Name,    ActivateTags::Name,
      DeactivateTags::Name,      BanishTags::Name,          ActivateTagsAmongst::Name,   DeactivateTagsAmongst::Name,
      ActivateTagsRandom::Name,  DeactivateTagsRandom::Name, SetMaxPunchlines::Name,     PreventPlayerSwitch::Name,
      LoadFile::Name,            UpdateBotPriority::Name,
  };
  return s_state.count(className) > 0;
}

void StandInEffect::Execute() {
  // The observer is told before the filter below, so it also sees effects that leave the story
  // state alone. The pointer may be null, but a non-null one must point to a callable function.
  if (m_observer) (*m_observer)(*m_inner);
  // Scenery, sound, messages, map, checkpoints and achievements need a game scene; a simulation
  // only follows what decides which lines come next.
  if (!ChangesStoryState(m_inner->TypeName())) return;
  if (m_engineActs) {
    m_inner->Play(true);
  } else {
    ExecuteStandIn();
  }
}

void StandInEffect::ExecuteStandIn() {
  Effect& e = *m_inner;
  if (auto* x = dynamic_cast<ActivateCounter*>(&e)) {
    story->AddCounter(x->hash, x->effectValue, x->valueIsCounter, x->behavior, x->min, x->max);
    return;
  }
  if (auto* x = dynamic_cast<UpdateCounter*>(&e)) {
    story->UpdateCounter(x->hash, x->effectValue, x->valueIsCounter, x->operatorToUse);
    return;
  }
  if (auto* x = dynamic_cast<DeactivateCounters*>(&e)) {
    for (int32_t hash : x->hashedCounters) story->RemoveCounter(hash);
    return;
  }
  if (auto* x = dynamic_cast<ActivateTags*>(&e)) {
    story->AddTags(x->hashedTags, MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<DeactivateTags*>(&e)) {
    story->RemoveTags(x->hashedTags, MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<BanishTags*>(&e)) {
    story->BanishTags(x->hashedTags, MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<ActivateTagsAmongst*>(&e)) {
    story->AddTags(Amongst(x->hashedTags, x->number), MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<DeactivateTagsAmongst*>(&e)) {
    story->RemoveTags(Amongst(x->hashedTags, x->number), MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<ActivateTagsRandom*>(&e)) {
    // One value is drawn on each run, whether or not the tags are then added.
    if (FictionRandom::Value() <= x->percent) story->AddTags(x->hashedTags, MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<DeactivateTagsRandom*>(&e)) {
    if (FictionRandom::Value() <= x->percent) story->RemoveTags(x->hashedTags, MaskOr(x->mask));
    return;
  }
  if (auto* x = dynamic_cast<SetMaxPunchlines*>(&e)) {
    story->SetMaxPunchlines(static_cast<uint32_t>(x->number));
    return;
  }
  if (dynamic_cast<PreventPlayerSwitch*>(&e)) {
    story->SetSwitchPlayerNextTurn(false);
    return;
  }
  if (auto* x = dynamic_cast<LoadFile*>(&e)) {
    story->LoadFile(x->file);
    return;
  }
  if (auto* x = dynamic_cast<UpdateBotPriority*>(&e)) {
    const auto& objects = story->fictionObjects();
    // The id is a position in the story's object list. An id outside the list, or one whose object
    // is not a CustomPunchline, changes nothing.
    if (x->targetPunchlineId >= 0 && static_cast<size_t>(x->targetPunchlineId) < objects.size()) {
      if (auto* line = dynamic_cast<CustomPunchline*>(objects[static_cast<size_t>(x->targetPunchlineId)].get())) {
        line->botPriority = static_cast<uint8_t>(line->botPriority + x->valueToAdd);
      }
    }
  }
}

}  // namespace Quillmark::StoryTool
