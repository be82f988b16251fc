/*
 * Surrounds a change of background with a pause, a fade and a place name. OnChange pauses the
 * queue, hides the character, starts the fade and listens for input; OnSwitch shows the name,
 * rewinds the fade and lets the queue go on; OnInput(false) restores the character and the
 * conversation and stops listening. Initialize must come first, as it prepares the label, the
 * names and the fade that these steps use.
 */
#include "scenery/Background.h"

#include <exception>

#include "engine/settings/EngineSettings.h"
#include "engine/settings/FictionLanguage.h"
#include "flow/queue/Queue.h"
#include "platform/Log.h"
#include "platform/animation/AnimationSettings.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "platform/ui/OnOffEvent.h"
#include "scenery/BackgroundData.h"
#include "scenery/BackgroundName.h"

namespace Quillmark {

void Background::Fields(Platform::FieldList<Background>& fields) {
  AddFields(fields);
  fields.Add("character", &Background::m_character);
  fields.Add("fade", &Background::m_fade);
  fields.Add("hideEvent", &Background::m_hideEvent);
}

void Background::Initialize(const BackgroundItemData& data) {
  // Checked before anything is set up, so a record of the wrong type leaves the layer untouched.
  const auto* background = dynamic_cast<const BackgroundData*>(&data);
  if (!background) throw SettingsError("The background layer " + gameObject().name + " takes a BackgroundData record");
  BackgroundItem::Initialize(data);

  if (!background->nameObj.empty()) {
    std::shared_ptr<const Platform::Template> label;
    // A label that fails to load costs only the place name: the error is logged and the setup goes
    // on.
    try {
      label = Platform::Resources::Load<Platform::Template>(background->nameObj);
    } catch (const std::exception& e) {
      Platform::Log::Error(std::string("The place-name label cannot be read: ") + e.what(), gameObject().name);
    }
    if (!label) Platform::Log::Warning("No place-name label at " + background->nameObj, gameObject().name);
    Platform::GameObject* parent = gameObject().parent();
    if (label && parent) {
      Platform::GameObject& made = label->Instantiate(parent);
      // The label keeps the size and anchors of its template: stretched over the whole parent it
      // would cover the conversation and catch every tap.
      if (auto* box = made.GetComponent<Platform::RectTransform>()) {
        box->SetAnchoredPosition3D({0, 0, 0});
        box->SetLocalScale({1, 1, 1});
      }
      m_nameObj = made;
      m_name = made.GetComponent<BackgroundName>();
      // Stays hidden until OnSwitch has a place to name.
      made.SetActive(false);
    }
  }

  m_names = BackgroundNames::Load(FictionLanguage::index());
  // A repeated Initialize keeps the one listener instead of adding another.
  if (m_languageListener == 0) {
    const Platform::Ref<Background> self(this);
    m_languageListener = FictionLanguage::AddOnChangeLang([self](int32_t language) {
      if (self) self->m_names = BackgroundNames::Load(language);
    });
  }

  if (Platform::ShowHideAnimation* fade = m_fade.Get()) {
    Platform::AnimationSettings settings;
    settings.Set("Duration", background->fadeDuration).Set("Curve", background->fadeCurve);
    fade->Initialize(settings);
    fade->gameObject().SetActive(false);
  }
  // A zero duration or an absent fade object turns the fade off, so the later uses of m_fade rest
  // on this flag.
  m_useFade = background->fadeDuration != 0 && m_fade;
}

void Background::OnChange(const SceneryResource& resource) {
  if (!initialize() && !noTransition()) {
    Queue* queue = Queue::instance();
    if (queue) queue->SetPause(true);
    if (BackgroundItem* character = m_character.Get()) {
      // Read before Hide, so that OnInput can bring back the character that was on show.
      m_copy = character->last();
      character->Hide();
    }
    if (m_useFade) {
      m_fade->gameObject().SetActive(true);
      m_fade->Play();
    }
    if (m_hideEvent) m_hideEvent->Execute(false);
    // A second change can arrive before the tap; without this the earlier listener's id would be
    // overwritten and it could no longer be removed.
    Unsubscribe();
    if (queue) {
      const Platform::Ref<Background> self(this);
      m_inputListener = queue->WaitForInput.Add([self](bool value) {
        if (self) self->OnInput(value);
      });
    }
  }
  // Runs last, so the pause and the listener are in place before the base class handles the
  // change.
  BackgroundItem::OnChange(resource);
}

void Background::OnSwitch() {
  if (m_nameObj) {
    m_nameObj->SetActive(true);
    if (m_name) m_name->Set(m_names.Find(currentName()));
  }
  if (m_useFade) m_fade->Rewind();
  if (Queue* queue = Queue::instance()) queue->SetPause(false);
  Platform::Resources::UnloadUnusedAssets();
}

void Background::OnInput(bool value) {
  // Only false ends the ceremony; true leaves the name on show and the listener in place.
  if (value) return;
  if (m_nameObj) m_nameObj->SetActive(false);
  if (BackgroundItem* character = m_character.Get()) character->Change(m_copy);
  if (m_hideEvent) m_hideEvent->Execute(true);
  if (m_useFade) m_fade->gameObject().SetActive(false);
  Unsubscribe();
}

void Background::LoadData(const Nrbf::Hashtable& data) {
  // OnChange tests this flag, so a change made during the base load skips the pause, the fade and
  // the listener.
  SetNoTransition(true);
  BackgroundItem::LoadData(data);
  // The saved path may be the one shown already: the next change must not skip its transition.
  SetNoTransition(disableAnimation());
}

void Background::Unsubscribe() {
  // An id of 0 means not subscribed, so repeated calls do no harm.
  if (m_inputListener == 0) return;
  if (Queue* queue = Queue::instance()) queue->WaitForInput.Remove(m_inputListener);
  m_inputListener = 0;
}

// Only the input listener goes here; the language listener stays until destruction, so a disabled
// layer still gets its names in a new language.
void Background::OnDisable() { Unsubscribe(); }

void Background::OnDestroy() {
  if (m_languageListener != 0) FictionLanguage::RemoveOnChangeLang(m_languageListener);
}

}  // namespace Quillmark
