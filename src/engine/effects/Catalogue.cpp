#include "engine/effects/Catalogue.h"

// What each effect does when it runs. The catalogue's data (fields, defaults, copies, story-file
// and save codecs) stands on its own; until the story, presentation and scenery sides that the
// effects drive are in place, running an effect changes nothing.
namespace Quillmark::Effects {

void MapDisableItem::Execute() {}
void MapDisableZoomedItem::Execute() {}
void MapEnableItem::Execute() {}
void MapEnableZoomedItem::Execute() {}
void MapSetActive::Execute() {}
void MapSetLayer::Execute() {}
void MapSetPlayerPos::Execute() {}
void MapSetZoomActive::Execute() {}
void ActivateCounter::Execute() {}
void UpdateCounter::Execute() {}
void DeactivateCounters::Execute() {}
void ActivateTags::Execute() {}
void ActivateTagsAmongst::Execute() {}
void ActivateTagsRandom::Execute() {}
void BanishTags::Execute() {}
void DeactivateTags::Execute() {}
void DeactivateTagsAmongst::Execute() {}
void DeactivateTagsRandom::Execute() {}
void LoadFile::Execute() {}
void PreventPlayerSwitch::Execute() {}
void SetMaxPunchlines::Execute() {}
void UpdateBotPriority::Execute() {}
void LaunchEnding::Execute() {}
void SendEndId::Execute() {}
void CreateCheckpoint::Execute() {}
void SetActiveCheckpoint::Execute() {}
void CompleteAchievement::Execute() {}
void UpdateCodedWord::Execute() {}
void AddNeutralMessage::Execute() {}
void AddPicture::Execute() {}
void ChangeBackground::Execute() {}
void ChangeCharacter::Execute() {}
void ChangeMusic::Execute() {}
void PlayKinematic::Execute() {}
void PlaySound::Execute() {}
void EnableBackgroundPanel::Execute() {}

}  // namespace Quillmark::Effects
