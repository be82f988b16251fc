/*
 * Puts wrappers in the place of a story's effects, so that running one reports it to the observer
 * and passes it on only if it changes story state. WrapAll installs them, and Execute reports and
 * filters by type name.
 */
#include "tools/story/ObservedEffect.h"

#include <set>

#include "engine/effects/Catalogue.h"

namespace Quillmark::StoryTool {

using namespace Quillmark::Effects;

ObservedEffect::ObservedEffect(std::shared_ptr<Effect> inner, const Observer* observer)
    : m_inner(std::move(inner)), m_observer(observer) {
  // Copied because callers that hold the wrapper read the wrapper's own field, not the inner one.
  delayed = m_inner->delayed;
}

std::unique_ptr<Effect> ObservedEffect::Clone() const {
  return std::make_unique<ObservedEffect>(std::shared_ptr<Effect>(m_inner->Clone()), m_observer);
}

void ObservedEffect::Initialize(IStory* storyToUse, IFictionObject* obj, int32_t language) {
  Effect::Initialize(storyToUse, obj, language);
  // The inner effect needs its own initialization, since Execute plays it directly.
  m_inner->Initialize(storyToUse, obj, language);
}

bool ObservedEffect::ChangesStoryState(std::string_view className) {
  static const std::set<std::string_view> s_state = {
      ActivateCounter::Name,    UpdateCounter::Name,        DeactivateCounters::Name,  ActivateTags::Name,
      DeactivateTags::Name,     BanishTags::Name,           ActivateTagsAmongst::Name, DeactivateTagsAmongst::Name,
      ActivateTagsRandom::Name, DeactivateTagsRandom::Name, SetMaxPunchlines::Name,    PreventPlayerSwitch::Name,
      LoadFile::Name,           UpdateBotPriority::Name,
  };
  return s_state.count(className) > 0;
}

void ObservedEffect::WrapAll(IStory::ObjectList& objects, const Observer* observer) {
  for (auto& object : objects) {
    IFictionObject::EffectList wrapped;
    for (const auto& effect : object->effects()) wrapped.push_back(std::make_shared<ObservedEffect>(effect, observer));
    object->SetEffects(std::move(wrapped));
  }
}

void ObservedEffect::Execute() {
  // Reported before it plays, so the observer still sees the state the effect is about to change.
  if (m_observer) (*m_observer)(*m_inner);
  if (ChangesStoryState(m_inner->TypeName())) m_inner->Play(true);
}

}  // namespace Quillmark::StoryTool
