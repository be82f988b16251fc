#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flow/queue/PresentationTargets.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/MenuAction.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
class OnOffEvent;
class ScrollRect;
class ShowHideAnimation;
}  // namespace Platform

namespace Quillmark {

// A background panel switched on by "EnableBackgroundPanel". Ids are unique among siblings.
class Panel : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<Panel>& fields);

  int32_t id() const { return m_id; }
  void SetId(int32_t value) { m_id = value; }
  // The smallest id no sibling panel of `parent` uses: what a newly added panel takes.
  static int32_t NextFreeId(const Platform::GameObject& parent);

 private:
  int32_t m_id = 0;
};

// The scene's background panels: all hidden at creation, shown by id.
class Panels : public Platform::Component, public IBackgroundPanels {
 public:
  void EnablePanel(int32_t id) override;
  const std::vector<Platform::Ref<Panel>>& panels() const { return m_panels; }

 protected:
  void Awake() override;

 private:
  std::vector<Platform::Ref<Panel>> m_panels;
};

// The control that hides the conversation: flips the display's on/off switch and blocks taps on
// the conversation while it is hidden.
class HideGameText : public Platform::MenuAction {
 public:
  static void Fields(Platform::FieldList<HideGameText>& fields);

  Platform::Ref<Platform::GameObject> blocker;

  void Execute() override;
  void Activate();
  void Deactivate();

 protected:
  void Awake() override;

 private:
  Platform::Ref<Platform::ShowHideAnimation> m_animation;
  Platform::Ref<Platform::OnOffEvent> m_event;
};

// Removes italics from the message skins and the button texts for languages that have none.
class ItalicRemover : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<ItalicRemover>& fields);

  std::vector<std::string> affectedLanguages;

 protected:
  void Start() override;
};

// Keeps its box inside the screen's safe area (notches, rounded corners).
class SafeAreaResize : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<SafeAreaResize>& fields);

  bool top = true;
  bool bottom = true;

 protected:
  void Start() override;
};

class ScrollRectUtilities : public Platform::Component {
 public:
  // Puts the scroll view's content back at its origin (the newest messages).
  void ResetValue();

 protected:
  void Awake() override;

 private:
  Platform::Ref<Platform::ScrollRect> m_scrollRect;
};

}  // namespace Quillmark
