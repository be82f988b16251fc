/*
 * Carries one cutscene from a template path to its removal. Load pauses the queue and plays the
 * transition, whose end calls InternalLoad to build the cutscene, start its Kinematic and rewind
 * the transition. The Kinematic's OnComplete leads to UnLoad, which plays the transition again
 * before InternalUnLoad destroys the cutscene and Restore releases the queue. With no transition,
 * Load and UnLoad call their internal halves directly. Callbacks that call back into the loader
 * hold a Ref and test it, since the loader may be gone by then.
 */
#include "scenery/cutscene/KinematicsLoader.h"

#include <exception>

#include "engine/settings/EngineSettings.h"
#include "flow/queue/Queue.h"
#include "platform/Log.h"
#include "platform/animation/AnimationSettings.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Camera.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "scenery/SceneryResource.h"
#include "scenery/cutscene/Kinematic.h"
#include "scenery/cutscene/KinematicText.h"
#include "scenery/cutscene/KinematicsLoaderData.h"

namespace Quillmark {

namespace {

void SetQueuePause(bool value) {
  if (Queue* queue = Queue::instance()) queue->SetPause(value);
}

}  // namespace

void KinematicsLoader::Fields(Platform::FieldList<KinematicsLoader>& fields) {
  fields.Add("transition", &KinematicsLoader::m_transition);
  fields.Add("toDeactivate", &KinematicsLoader::m_toDeactivate);
}

void KinematicsLoader::Initialize(const AdjustableObjectData& data) {
  const auto* settings = dynamic_cast<const KinematicsLoaderData*>(&data);
  if (!settings) throw SettingsError("The cutscene loader takes a KinematicsLoaderData record");
  m_textPadding = settings->padding;
  m_textPrefab = Platform::Resources::Load<Platform::Template>(settings->prefab);
  // A null subtitle template is only logged; cutscenes can still play without subtitles, because
  // InternalLoad tests m_textPrefab.
  if (!m_textPrefab) Platform::Log::Error("File is missing : " + settings->prefab, gameObject().name);
  if (Platform::ShowHideAnimation* transition = m_transition.Get()) {
    Platform::AnimationSettings fade;
    fade.Set("Duration", settings->fadeDuration);
    transition->Initialize(fade);
    transition->gameObject().SetActive(false);
  }
}

void KinematicsLoader::Load(const std::string& path) {
  m_path = path;
  // Paused before the transition starts, so the queue stays still while the screen fades; Restore
  // is the counterpart that releases it.
  SetQueuePause(true);
  Platform::ShowHideAnimation* transition = m_transition.Get();
  if (!transition) {
    InternalLoad();
    return;
  }
  transition->gameObject().SetActive(true);
  const Platform::Ref<KinematicsLoader> self(this);
  transition->Play([self] {
    if (self) self->InternalLoad();
  });
}

void KinematicsLoader::InternalLoad() {
  Platform::GameObject* made = nullptr;
  try {
    made = &Platform::Resources::Instantiate(m_path);
  } catch (const std::exception& e) {
    Platform::Log::Error(std::string("The cutscene cannot be played: ") + e.what(), gameObject().name);
    // Nothing has been hidden or stored yet, so undoing the pause and the transition is enough.
    Restore();
    return;
  }
  m_kinematic = made;

  Platform::GameObject* graphic = made->FindChild("Text/Graphic");
  if (m_textPrefab && graphic) {
    Platform::GameObject& subtitles = m_textPrefab->Instantiate(graphic);
    if (auto* box = subtitles.GetComponent<Platform::RectTransform>()) {
      box->SetAnchoredPosition3D({0, 0, 0});
      box->SetLocalScale({1, 1, 1});
      if (const auto* area = graphic->GetComponent<Platform::RectTransform>()) {
        // The subtitle box takes the size of Text/Graphic: a graphic of 800 by 120 gives a box 800
        // wide and 120 high.
        box->SetWidth(area->rect().width);
        box->SetHeight(area->rect().height);
      }
    }
    if (auto* text = subtitles.GetComponent<KinematicText>()) text->padding = m_textPadding;
  } else if (!graphic) {
    Platform::Log::Warning("The cutscene " + m_path + " has no Text/Graphic box for its subtitles", gameObject().name);
  }

  for (Platform::Canvas* canvas : made->GetComponentsInChildren<Platform::Canvas>(true))
    canvas->worldCamera = Platform::Camera::main();

  if (auto* kinematic = made->GetComponent<Kinematic>()) {
    const Platform::Ref<KinematicsLoader> self(this);
    // The handler is added before Play, so a cutscene that ends at once still reaches UnLoad.
    kinematic->OnComplete.Add([self] {
      if (self) self->UnLoad();
    });
    kinematic->Play("Kinematics/" + SceneryResource::NameOf(m_path), player());
  } else {
    Platform::Log::Error("The cutscene " + m_path + " has no Kinematic at its root and could never end",
                         gameObject().name);
  }

  // Hidden only once the cutscene is built, so a failed build leaves these objects untouched.
  // InternalUnLoad activates them all again, whatever their state was before.
  for (const auto& object : m_toDeactivate)
    if (object) object->SetActive(false);
  if (Platform::ShowHideAnimation* transition = m_transition.Get()) transition->Rewind();
}

void KinematicsLoader::UnLoad() {
  Platform::ShowHideAnimation* transition = m_transition.Get();
  if (!transition) {
    InternalUnLoad();
    return;
  }
  const Platform::Ref<KinematicsLoader> self(this);
  transition->Play([self] {
    if (self) self->InternalUnLoad();
  });
}

void KinematicsLoader::InternalUnLoad() {
  if (Platform::GameObject* kinematic = m_kinematic.Get()) Platform::Object::Destroy(kinematic);
  m_kinematic.Reset();
  Platform::Resources::UnloadUnusedAssets();
  for (const auto& object : m_toDeactivate)
    if (object) object->SetActive(true);
  Restore();
}

void KinematicsLoader::Restore() {
  SetQueuePause(false);
  Platform::ShowHideAnimation* transition = m_transition.Get();
  if (!transition) return;
  // The callback needs only the transition, so it holds that and still deactivates the fade when
  // the loader is gone.
  const Platform::Ref<Platform::ShowHideAnimation> fade(transition);
  transition->Rewind([fade] {
    if (fade) fade->gameObject().SetActive(false);
  });
}

}  // namespace Quillmark
