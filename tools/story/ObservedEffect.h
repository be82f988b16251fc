#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/effects/Effect.h"
#include "engine/story/IStory.h"

namespace Quillmark::StoryTool {

// Wraps an effect of a simulated story: tells the simulator that it ran, then runs the engine's
// effect when it decides which lines come next (tags, counters, turn, lines offered, files, bot
// weights). Scenery, sound, messages, map, checkpoints and achievements need a game scene and
// are only observed.
class ObservedEffect final : public Effects::Effect {
 public:
  using Observer = std::function<void(const Effects::Effect&)>;

  // The observer is not owned and must outlive the effect.
  ObservedEffect(std::shared_ptr<Effects::Effect> inner, const Observer* observer);

  std::unique_ptr<Effects::Effect> Clone() const override;
  void Initialize(IStory* story, IFictionObject* obj, int32_t language) override;
  std::string_view TypeName() const override { return m_inner->TypeName(); }

  static bool ChangesStoryState(std::string_view className);
  // Wraps every effect of the objects (the tool never has a game scene to play the others in).
  static void WrapAll(IStory::ObjectList& objects, const Observer* observer);

 protected:
  void Execute() override;

 private:
  std::shared_ptr<Effects::Effect> m_inner;
  const Observer* m_observer;
};

}  // namespace Quillmark::StoryTool
