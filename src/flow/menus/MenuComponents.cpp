/*
 * Ties the class names that scene files use to the menu component classes by entering each pair in
 * the shared component registry. The work is one function, which has to run before a scene naming
 * one of these components is loaded.
 */
#include "flow/menus/MenuComponents.h"

#include "flow/menus/CastName.h"
#include "flow/menus/ContinueButtons.h"
#include "flow/menus/ContinuePanel.h"
#include "flow/menus/MenuItem.h"
#include "flow/menus/MessageText.h"
#include "flow/menus/PlayerActions.h"
#include "flow/menus/SetCharacter.h"
#include "flow/menus/StartBot.h"
#include "flow/menus/StoryChoice.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterMenuComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  // The string, not the C++ type, is what a scene file holds: a class can be renamed while its
  // string stays, but a changed string breaks the scenes that use the old one.
  r.Register<MenuItem>("MenuItem");
  r.Register<MessageText>("MessageText");
  r.Register<CastName>("CastName");
  r.Register<SetItemAction>("SetItemAction");
  r.Register<SetOnlineAction>("SetOnlineAction");
  r.Register<SetPlayer>("SetPlayer");
  r.Register<SetPlayerName>("SetPlayerName");
  r.Register<SelectPlayerAction>("SelectPlayerAction");
  r.Register<SelectLanguageAction>("SelectLanguageAction");
  r.Register<EventAction>("EventAction");
  r.Register<SetActiveAction>("SetActiveAction");
  r.Register<StartBot>("StartBot");
  r.Register<OfflineContinueButton>("OfflineContinueButton");
  r.Register<OnlineContinueButton>("OnlineContinueButton");
  r.Register<OnlineOnlyButton>("OnlineOnlyButton");
  r.Register<ContinueButtons>("ContinueButtons");
  r.Register<ContinueButtonsManager>("ContinueButtonsManager");
  r.Register<CountGamesToContinue>("CountGamesToContinue");
  r.Register<StoryChoice>("StoryChoice");
  r.Register<ContinuePanel>("ContinuePanel");
  r.Register<SetCharacter>("SetCharacter");
  r.Register<GameModeChecker>("GameModeChecker");
}

}  // namespace Quillmark
