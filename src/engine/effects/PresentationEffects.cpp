// What the effects that ask the presentation side for something do: each posts its event to the
// presentation queue.
#include <algorithm>

#include "engine/effects/Catalogue.h"
#include "engine/effects/EffectSupport.h"
#include "engine/presentation/PresentationEvents.h"
#include "engine/story/IStory.h"
#include "engine/story/MessageData.h"
#include "engine/texts/FictionRegex.h"

namespace Quillmark::Effects {

namespace {

// The position of this effect among its owner's effects, -1 when it has no owner or is not there.
int32_t PositionInOwner(const Effect& effect, const IFictionObject* owner) {
  if (!owner) return -1;
  const auto& effects = owner->effects();
  const auto found = std::find_if(effects.begin(), effects.end(), [&](const auto& e) { return e.get() == &effect; });
  return found == effects.end() ? -1 : static_cast<int32_t>(found - effects.begin());
}

}  // namespace

void AddNeutralMessage::Execute() {
  if (!ConcernsLocalPlayer(mask)) return;
  const std::string stored = m_text.value_or("");
  PunchlineText data(std::string(), story ? story->file() : std::string(), fictionObj ? fictionObj->GetIdx() : -1,
                     PunchlineText::EffectTextType);
  // The values its placeholders read now are kept, so a restored conversation reads as it was shown.
  data.text = hasDynamicText ? FictionRegex::Substitute(stored, story, nullptr, &data.resolved) : stored;
  data.additionnalData = std::to_string(PositionInOwner(*this, fictionObj));
  Post(Events::AddSystemMessage{MessageData(std::move(data), skin.value_or(""), false)});
}

void AddPicture::Execute() {
  if (!ConcernsLocalPlayer(mask)) return;
  PunchlineText data(FolderSetting("Pictures Folder") + picture, "", -1, PunchlineText::PictureType);
  Post(Events::AddPicture{MessageData(std::move(data), skin, false)});
}

void ChangeBackground::Execute() {
  Post(Events::ChangeBackground{FolderSetting("Backgrounds Folder") + background});
  Post(Events::AfterChangeBackground{});
}

void ChangeCharacter::Execute() { Post(Events::ChangeCharacter{FolderSetting("Characters Folder") + character}); }

void ChangeMusic::Execute() {
  const QueueEnum modeParameter{static_cast<int32_t>(mode), mode == MusicMode::Interlude ? "Interlude" : "Loop"};
  Post(Events::ChangeMusic{FolderSetting("Musics Folder") + music, modeParameter});
}

void PlayKinematic::Execute() { Post(Events::PlayKinematic{FolderSetting("Kinematics Folder") + kinematic}); }

void PlaySound::Execute() { Post(Events::PlaySound{sound}); }

void EnableBackgroundPanel::Execute() {
  if (ConcernsLocalPlayer(mask)) Post(Events::EnableBackgroundPanel{id});
}

void MapSetActive::Execute() { Post(Events::MapSetActive{value}); }

void MapSetLayer::Execute() { Post(Events::MapSetLayer{layer}); }

void MapSetZoomActive::Execute() { Post(Events::MapSetZoomActive{id.value_or(""), value}); }

}  // namespace Quillmark::Effects
