/*
 * Drives one background layer from a resource path to its transition. Initialize attaches the
 * transition and then calls Change, which loads the path and passes the result to OnChange. The
 * first resource goes to the transition's Set; later ones go to MakeTransition or NoTransition.
 * The path kept in m_last suppresses repeated changes and is also what gets saved.
 */
#include "scenery/BackgroundItem.h"

#include <exception>

#include "engine/settings/EngineSettings.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Value.h"
#include "platform/Log.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "scenery/BackgroundAnimation.h"
#include "scenery/BackgroundData.h"
#include "scenery/BackgroundTransitions.h"

namespace Quillmark {

void BackgroundItem::Awake() { m_rectTransform = GetComponent<Platform::RectTransform>(); }

void BackgroundItem::Initialize(const AdjustableObjectData& data) {
  const auto* item = dynamic_cast<const BackgroundItemData*>(&data);
  if (!item) throw SettingsError("The background layer " + gameObject().name + " takes a BackgroundItemData record");
  Initialize(*item);
}

void BackgroundItem::Initialize(const BackgroundItemData& data) {
  BackgroundAnimation& transition = AttachBackgroundAnimation(gameObject(), data.animation);
  m_animation = transition;
  // m_noTransition is the flag OnChange tests and m_disableAnimation the value it falls back to,
  // so both start equal.
  m_disableAnimation = m_noTransition = data.disableAnimation;
  if (data.data) transition.Initialize(*data.data);
  // This comes last because showing the start resource needs the attached transition and its
  // settings. An empty start equals the initial m_last and returns at once, leaving the first
  // later Change to use Set.
  Change(data.start);
}

SceneryResource BackgroundItem::Load(const std::string& path) {
  SceneryResource resource;
  resource.name = SceneryResource::NameOf(path);
  try {
    resource.sprite = Platform::Resources::Load<Platform::Sprite>(path);
    // The first sprite found latches sprite mode, after which a path without a sprite is no longer
    // tried as a template.
    if (resource.sprite)
      m_sprite = true;
    else if (!m_sprite)
      resource.prefab = Platform::Resources::Load<Platform::Template>(path);
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The background cannot be read: ") + e.what(), gameObject().name);
    return {};
  }
  return resource;
}

void BackgroundItem::Change(const std::string& path) {
  if (path == m_last) return;
  SceneryResource resource = Load(path);
  // A failed load leaves m_last alone, so the previous path stays the one compared and saved. An
  // empty path fails without a warning.
  if (resource.IsEmpty()) {
    if (!path.empty()) Platform::Log::Warning("No background at " + path, gameObject().name);
    return;
  }
  m_last = path;
  m_currentName = resource.name;
  OnChange(resource);
}

void BackgroundItem::OnChange(const SceneryResource& resource) {
  BackgroundAnimation* transition = m_animation.Get();
  if (!transition) {
    Platform::Log::Error("The background layer has no transition configured and cannot change", gameObject().name);
    return;
  }
  if (m_initialize) {
    transition->Set(resource);
    m_initialize = false;
  } else if (!m_noTransition) {
    // The callbacks run in later frames, so they hold a Ref and do nothing if the layer is gone by
    // then.
    const Platform::Ref<BackgroundItem> self(this);
    transition->MakeTransition(
        resource,
        [self] {
          if (self) self->OnSwitch();
        },
        [self] {
          if (self) self->OnComplete();
        });
  } else {
    transition->NoTransition(resource);
    // A skip requested through SetNoTransition lasts for one change: with m_disableAnimation
    // false, the next change is animated again.
    m_noTransition = m_disableAnimation;
  }
}

void BackgroundItem::Hide() {
  if (BackgroundAnimation* transition = m_animation.Get()) transition->Rewind();
  m_last.clear();
}

std::string BackgroundItem::SavedKey() const { return "BackgroundItem_" + gameObject().name; }

void BackgroundItem::LoadData(const Nrbf::Hashtable& data) {
  // A missing or non-string entry leaves the layer as it is.
  const Nrbf::Value* saved = data.Find(SavedKey());
  if (saved && saved->IsString()) Change(saved->AsString());
}

void BackgroundItem::SaveData(Nrbf::Hashtable& data) { data.Set(SavedKey(), Nrbf::Value::String(m_last)); }

}  // namespace Quillmark
