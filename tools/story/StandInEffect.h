#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/effects/Effect.h"

namespace Quillmark::StoryTool {

// Wraps an effect of a simulated story: tells the simulator that it ran, then runs the engine's
// effect, or, while the engine's effects do not act yet, the tool's own rendering of what the
// effect does to the story state (tags, counters, turn, lines offered, file switches). Scenery,
// sounds and messages change nothing a simulation can see.
class StandInEffect final : public Effects::Effect {
 public:
  using Observer = std::function<void(const Effects::Effect&)>;

  StandInEffect(std::shared_ptr<Effects::Effect> inner, bool engineActs, const Observer* observer);

  std::unique_ptr<Effects::Effect> Clone() const override;
  void Initialize(IStory* story, IFictionObject* obj, int32_t language) override;
  std::string_view TypeName() const override { return m_inner->TypeName(); }

  // Whether the engine's effects change the story yet; probed once per process.
  static bool EngineEffectsAct();
  // The effects that decide which lines come next (tags, counters, turn, lines offered, files).
  static bool ChangesStoryState(std::string_view className);

 protected:
  void Execute() override;

 private:
  void ExecuteStandIn();

  std::shared_ptr<Effects::Effect> m_inner;
  bool m_engineActs;
  const Observer* m_observer;  // not owned; outlives the simulated story
};

}  // namespace Quillmark::StoryTool
