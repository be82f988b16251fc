#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"
#include "scenery/BackgroundItem.h"
#include "scenery/BackgroundNames.h"

namespace Platform {
class GameObject;
class OnOffEvent;
class ShowHideAnimation;
}  // namespace Platform

namespace Quillmark {

class BackgroundData;
class BackgroundName;

// The "Background" layer, which adds the ceremony of a change of place. While its transition runs
// the presentation queue is paused, the character leaves, the conversation is switched off and the
// dark fade (when configured) covers the screen; at the switch point the place's name is shown and
// the queue resumes; the player's next tap removes the name and brings the character and the
// conversation back. A resumed game shows its saved background at once, without the ceremony.
class Background : public BackgroundItem {
 public:
  static void Fields(Platform::FieldList<Background>& fields);  // authored fields of templates

  using BackgroundItem::Initialize;
  // Takes a BackgroundData: also makes the place-name label and sets up the dark fade.
  void Initialize(const BackgroundItemData& data) override;

  // Subscribed to the queue's WaitForInput while a change waits for the player: false ends the
  // ceremony.
  virtual void OnInput(bool value);

  void LoadData(const Nrbf::Hashtable& data) override;

  // The place-name label, or null.
  Platform::GameObject* nameObject() const { return m_nameObj.Get(); }
  const BackgroundNames& names() const { return m_names; }

 protected:
  void OnChange(const SceneryResource& resource) override;
  void OnSwitch() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Unsubscribe();

  Platform::Ref<BackgroundItem> m_character;
  Platform::Ref<Platform::ShowHideAnimation> m_fade;
  Platform::Ref<Platform::OnOffEvent> m_hideEvent;
  Platform::Ref<Platform::GameObject> m_nameObj;
  Platform::Ref<BackgroundName> m_name;
  std::string m_copy;
  bool m_useFade = false;
  BackgroundNames m_names;
  Platform::ListenerId m_inputListener = 0;
  int m_languageListener = 0;
};

}  // namespace Quillmark
