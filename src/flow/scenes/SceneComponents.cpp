/*
 * Pairs the scene-flow components and menu actions with the strings that scene files use for them,
 * so it has to run before such a scene is read.
 */
#include "flow/scenes/SceneComponents.h"

#include "flow/scenes/ApplicationManager.h"
#include "flow/scenes/AsyncSceneLoader.h"
#include "flow/scenes/PlaneFader.h"
#include "flow/scenes/SceneActions.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterSceneComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  // Each string is written out apart from its class name, so a class can be renamed without
  // touching scene files as long as its string stays.
  r.Register<ApplicationManager>("ApplicationManager");
  r.Register<PlaneFader>("PlaneFader");
  r.Register<AsyncSceneLoader>("AsyncSceneLoader");
  r.Register<LoadSceneAction>("LoadSceneAction");
  r.Register<AdaptativeLoadSceneAction>("AdaptativeLoadSceneAction");
  r.Register<LoadSceneRawAction>("LoadSceneRawAction");
  r.Register<ReloadCurrentSceneAction>("ReloadCurrentSceneAction");
  r.Register<QuitApplicationAction>("QuitApplicationAction");
  r.Register<DeleteFileAction>("DeleteFileAction");
  r.Register<OnFileExistsEvent>("OnFileExistsEvent");
  r.Register<LoadNextScene>("LoadNextScene");
}

}  // namespace Quillmark
