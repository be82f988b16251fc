// What the effects that call a subsystem of the scene directly do. Each finds its subsystem when it
// runs (on the main thread: objects may be bound on the story loader's worker) and does nothing when
// the scene has none.
#include "engine/effects/Catalogue.h"
#include "engine/effects/EffectSupport.h"
#include "engine/effects/SceneServices.h"
#include "engine/system/GameSystem.h"
#include "engine/texts/CodedWords.h"
#include "platform/core/Find.h"

namespace Quillmark::Effects {

namespace {

// Optional: an effect on a scene service the scene does not have (a map, a cutscene) does nothing.
template <class Service, class Call>
void WithService(Call call) {
  if (Service* service = Platform::FindObjectOfType<Service>()) call(*service);
}

}  // namespace

void MapEnableItem::Execute() {
  WithService<IStoryMap>([&](IStoryMap& map) { map.SetActiveItem(id.value_or(""), true); });
}

void MapDisableItem::Execute() {
  WithService<IStoryMap>([&](IStoryMap& map) { map.SetActiveItem(id.value_or(""), false); });
}

void MapEnableZoomedItem::Execute() {
  WithService<IStoryMap>([&](IStoryMap& map) { map.SetActiveZoomedItem(id.value_or(""), true); });
}

void MapDisableZoomedItem::Execute() {
  WithService<IStoryMap>([&](IStoryMap& map) { map.SetActiveZoomedItem(id.value_or(""), false); });
}

void MapSetPlayerPos::Execute() {
  WithService<IStoryMap>([&](IStoryMap& map) { map.MovePlayerCursor(id.value_or("")); });
}

void LaunchEnding::Execute() {
  WithService<GameSystem>([](GameSystem& system) { system.SetEnding(true); });
}

void SendEndId::Execute() {
  WithService<IEndingReport>([&](IEndingReport& report) { report.Send(id.value_or("")); });
}

void CreateCheckpoint::Execute() {
  WithService<ICheckpointCreator>([&](ICheckpointCreator& loader) { loader.CreateCheckpoint(name); });
}

// Activating a checkpoint has no behaviour of its own in the game.
void SetActiveCheckpoint::Execute() {}

void CompleteAchievement::Execute() {
  if (!ConcernsLocalPlayer(mask)) return;
  WithService<IAchievementReporter>([&](IAchievementReporter& reporter) { reporter.ReportAchievement(name); });
}

void UpdateCodedWord::Execute() { CodedWords::instance().UpdateTraduction(key.value_or(""), index); }

}  // namespace Quillmark::Effects
