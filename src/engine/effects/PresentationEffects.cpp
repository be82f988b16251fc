// What the effects that ask the presentation side for something do: each posts its event to the
// presentation queue.
#include <algorithm>

#include "engine/effects/Catalogue.h"
#include "engine/effects/EffectSupport.h"
#include "engine/presentation/EventNames.h"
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
  data.text = hasDynamicText ? FictionRegex::Substitute(stored, nullptr, &data.resolved) : stored;
  data.additionnalData = std::to_string(PositionInOwner(*this, fictionObj));
  Post(EventName::AddSystemMessage, {MessageData(std::move(data), skin.value_or(""), false)});
}

void AddPicture::Execute() {
  if (!ConcernsLocalPlayer(mask)) return;
  PunchlineText data(FolderSetting("Pictures Folder") + picture, "", -1, PunchlineText::PictureType);
  Post(EventName::AddPicture, {MessageData(std::move(data), skin, false)});
}

void ChangeBackground::Execute() {
  Post(EventName::ChangeBackground, {FolderSetting("Backgrounds Folder") + background});
  Post(EventName::AfterChangeBackground);
}

void ChangeCharacter::Execute() { Post(EventName::ChangeCharacter, {FolderSetting("Characters Folder") + character}); }

void ChangeMusic::Execute() {
  const QueueEnum modeParameter{static_cast<int32_t>(mode), mode == MusicMode::Interlude ? "Interlude" : "Loop"};
  Post(EventName::ChangeMusic, {FolderSetting("Musics Folder") + music, modeParameter});
}

void PlayKinematic::Execute() { Post(EventName::PlayKinematic, {FolderSetting("Kinematics Folder") + kinematic}); }

void PlaySound::Execute() { Post(EventName::PlaySound, {sound}); }

void EnableBackgroundPanel::Execute() {
  if (ConcernsLocalPlayer(mask)) Post(EventName::EnableBackgroundPanel, {id});
}

void MapSetActive::Execute() { Post(EventName::MapSetActive, {value}); }

void MapSetLayer::Execute() { Post(EventName::MapSetLayer, {layer}); }

void MapSetZoomActive::Execute() { Post(EventName::MapSetZoomActive, {id.value_or(""), value}); }

}  // namespace Quillmark::Effects
