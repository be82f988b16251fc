/*
 * Waits for the story's ending, brings up the final screen and turns clicks or keys into one of
 * two events. Awake hooks the buttons and the Ending; the Ending's event runs Show, which opens
 * input. Clicks and keys then meet in ChoosePlayAgain and ChooseMainMenu, where m_shown and
 * m_chosen let a single choice through.
 */
#include "display/EndScreen.h"

#include <algorithm>
#include <string>

#include "flow/loader/Ending.h"
#include "platform/Log.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/resources/ComponentRegistry.h"
#include "platform/resources/Fields.h"
#include "platform/ui/Button.h"
#include "platform/ui/Modal.h"

namespace Quillmark {

void EndScreen::Requires(Platform::RequirementList& requirements) { requirements.Need<Ending>("Ending"); }

void EndScreen::Fields(Platform::FieldList<EndScreen>& fields) {
  QM_FIELD(fields, screen);
  QM_FIELD(fields, playAgain);
  QM_FIELD(fields, mainMenu);
}

// The buttons are hooked before the search for the Ending, so the hooks exist even when it fails,
// but without an Ending Show never runs and the choices stay inert.
void EndScreen::Awake() {
  const Platform::Ref<EndScreen> self(this);
  if (Platform::Button* button = playAgain.Get())
    button->onClick.Add([self] {
      if (self) self->ChoosePlayAgain();
    });
  if (Platform::Button* button = mainMenu.Get())
    button->onClick.Add([self] {
      if (self) self->ChooseMainMenu();
    });
  Ending* ending = GetComponent<Ending>();
  if (!ending) ending = Platform::FindObjectOfType<Ending>(true);
  if (!ending) {
    Platform::Log::Warning("The end screen finds no Ending in the scene", gameObject().name);
    return;
  }
  m_ending = ending;
  m_listener = ending->onEnding.Add([self] {
    if (self) self->Show();
  });
}

void EndScreen::Show() {
  Platform::GameObject* shown = screen.Get();
  // Returning before m_shown is set keeps keys and clicks without effect when there is no screen.
  if (!shown) return;
  shown->SetActive(true);
  if (auto* animation = shown->GetComponent<Platform::ShowHideAnimation>()) animation->Play();
  m_shown = true;
  Focus(0);
}

std::vector<Platform::Button*> EndScreen::Choices() const {
  std::vector<Platform::Button*> choices;
  for (Platform::Button* button : {playAgain.Get(), mainMenu.Get()})
    if (button) choices.push_back(button);
  return choices;
}

void EndScreen::Focus(size_t index) {
  const auto choices = Choices();
  if (choices.empty()) return;
  // Clamped to the last choice: with two buttons, Down on index 1 asks for 2 and stays on 1.
  m_focus = std::min(index, choices.size() - 1);
  for (size_t i = 0; i < choices.size(); ++i) choices[i]->focused = i == m_focus;
}

void EndScreen::Update() {
  using Platform::Input;
  using Platform::KeyCode;
  if (!m_shown || m_chosen || Platform::Modal::open()) return;
  const std::string& typed = Input::inputString();
  if (typed == "1") return ChoosePlayAgain();
  if (typed == "2") return ChooseMainMenu();
  if (Input::GetKeyDown(KeyCode::UpArrow) && m_focus > 0) Focus(m_focus - 1);
  if (Input::GetKeyDown(KeyCode::DownArrow) || Input::GetKeyDown(KeyCode::Tab)) Focus(m_focus + 1);
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
      Input::GetKeyDown(KeyCode::Space)) {
    const auto choices = Choices();
    // Goes through the button's own event, so Enter takes the same guarded path as a click.
    if (m_focus < choices.size()) choices[m_focus]->onClick.Invoke();
  }
}

void EndScreen::ChoosePlayAgain() {
  if (!m_shown || m_chosen) return;
  // Set before the event is raised, so a listener that calls back into a choice is stopped by the
  // test above.
  m_chosen = true;
  onPlayAgain.Invoke();
}

void EndScreen::ChooseMainMenu() {
  if (!m_shown || m_chosen) return;
  m_chosen = true;
  onMainMenu.Invoke();
}

void EndScreen::OnDestroy() {
  if (Ending* ending = m_ending.Get()) ending->onEnding.Remove(m_listener);
}

}  // namespace Quillmark
