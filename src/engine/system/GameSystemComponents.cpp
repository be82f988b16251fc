/*
 * Binds each component type to a text name in the one shared registry, so a lookup by name finds
 * these types only after this function has run; the names are literals, so renaming a class leaves
 * them unchanged.
 */
#include "engine/system/GameSystemComponents.h"

#include "engine/settings/ConfigurationFactory.h"
#include "engine/settings/EngineSettings.h"
#include "engine/settings/Language.h"
#include "engine/settings/QuillmarkDebug.h"
#include "engine/system/GameSystem.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterGameSystemComponents() {
  Platform::ComponentRegistry& registry = Platform::ComponentRegistry::Shared();
  registry.Register<GameSystem>("GameSystem");
  registry.Register<ConfigurationFactory>("ConfigurationFactory");
  registry.Register<EngineSettings>("EngineSettings");
  registry.Register<Language>("Language");
  registry.Register<QuillmarkDebug>("QuillmarkDebug");
}

}  // namespace Quillmark
