/*
 * Fills the shared registries through which scene files and settings records reach these classes.
 * The strings are lookup keys independent of the C++ names, so a renamed class must keep its old
 * string for existing files to resolve.
 */
#include "flow/loader/LoaderComponents.h"

#include <string>

#include "engine/settings/ConfigurationFactory.h"
#include "flow/loader/CheckExistingSaveAction.h"
#include "flow/loader/CheckpointButton.h"
#include "flow/loader/Ending.h"
#include "flow/loader/GameLoader.h"
#include "flow/loader/GameLoaderData.h"
#include "flow/loader/LoadLastCheckpointAction.h"
#include "flow/replay/SavePlayer.h"
#include "platform/core/Find.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterLoaderComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  r.Register<GameLoader>("GameLoader");
  r.Register<Ending>("Ending");
  r.Register<CheckpointButton>("CheckpointButton");
  r.Register<CheckExistingSaveAction>("CheckExistingSaveAction");
  r.Register<LoadLastCheckpointAction>("LoadLastCheckpointAction");
  r.Register<SavePlayer>("SavePlayer");
  AdjustableObjectData::RegisterType<GameLoaderData>(std::string(GameLoaderData::s_className));
  // Registers a function rather than a pointer, so the loader is looked up when the target is
  // asked for and registration can run before a scene exists. The function yields null when no
  // loader is found.
  ConfigurationFactory::RegisterTarget("Loader Data",
                                       []() -> IAdjustableObject* { return Platform::FindObjectOfType<GameLoader>(); });
}

}  // namespace Quillmark
