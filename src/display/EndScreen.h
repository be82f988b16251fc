#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class RequirementList;
class GameObject;
class Button;
}  // namespace Platform

namespace Quillmark {

class Ending;

// The end screen: when the story's ending comes up in the presentation queue (the Ending beside it
// raises onEnding), the authored `screen` is activated and its show/hide animation played, so the
// last lines are followed by the end title over the conversation, and the way on: "Play again"
// and "Main menu". Each is pressed by a click, by its number (1, 2), or by Enter on the one the
// arrow keys highlight (the first at the start). What each does is the program's to decide: it
// listens to onPlayAgain and onMainMenu.
class EndScreen final : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<EndScreen>& fields);  // authored fields of templates
  // The Ending it shows itself for, on its own object or elsewhere in the scene.
  static void Requires(Platform::RequirementList& requirements);

  Platform::Ref<Platform::GameObject> screen;
  Platform::Ref<Platform::Button> playAgain;
  Platform::Ref<Platform::Button> mainMenu;

  Platform::EventList<> onPlayAgain;
  Platform::EventList<> onMainMenu;

  // The end screen is up, its choices open.
  bool shown() const { return m_shown; }
  // Raises the choice's event once: a second press (a double click) is not a second choice.
  void ChoosePlayAgain();
  void ChooseMainMenu();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Show();
  std::vector<Platform::Button*> Choices() const;
  void Focus(size_t index);

  Platform::Ref<Ending> m_ending;
  Platform::ListenerId m_listener = 0;
  bool m_shown = false;
  bool m_chosen = false;
  size_t m_focus = 0;
};

}  // namespace Quillmark
