/*
 * Fills the shared component registry with the scenery's classes, then links the settings records
 * of the cutscene loader and the music manager to the objects that take them. The registered text,
 * not the C++ name, is the key, so renaming a class leaves existing files valid while changing the
 * text does not.
 */
#include "scenery/SceneryComponents.h"

#include <string>

#include "engine/settings/ConfigurationFactory.h"
#include "platform/core/Find.h"
#include "platform/resources/ComponentRegistry.h"
#include "scenery/Background.h"
#include "scenery/BackgroundData.h"
#include "scenery/BackgroundName.h"
#include "scenery/BackgroundTransitions.h"
#include "scenery/FXManager.h"
#include "scenery/MusicManager.h"
#include "scenery/MusicManagerData.h"
#include "scenery/PlaySoundAction.h"
#include "scenery/RainFall.h"
#include "scenery/cutscene/Kinematic.h"
#include "scenery/cutscene/KinematicText.h"
#include "scenery/cutscene/KinematicsLoader.h"
#include "scenery/cutscene/KinematicsLoaderData.h"
#include "scenery/map/District.h"
#include "scenery/map/Layer.h"
#include "scenery/map/Map.h"
#include "scenery/map/MapSettings.h"
#include "scenery/map/MapWindow.h"
#include "scenery/map/Place.h"
#include "scenery/map/ZoomedDisctrict.h"

namespace Quillmark {

void RegisterSceneryComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  r.Register<BackgroundItem>("BackgroundItem");
  r.Register<Background>("Background");
  r.Register<RainFall>("RainFall");
  r.Register<BackgroundName>("BackgroundName");
  // The four transitions carry the same names that AttachBackgroundAnimation accepts.
  r.Register<BrutalSwitch>("BrutalSwitch");
  r.Register<CrossFade>("CrossFade");
  // Names leave out the namespace, so they must differ across namespaces too. Slide itself is
  // absent because its constructor is protected; only its two concrete kinds can be created.
  r.Register<BackgroundAnimations::SlideRightRight>("SlideRightRight");
  r.Register<BackgroundAnimations::SlideRightLeft>("SlideRightLeft");
  RegisterBackgroundData();
  r.Register<MusicManager>("MusicManager");
  r.Register<FXManager>("FXManager");
  r.Register<PlaySoundAction>("PlaySoundAction");
  r.Register<Map::MapSettings>("MapSettings");
  r.Register<Map::Map>("Map");
  r.Register<Map::MapWindow>("MapWindow");
  r.Register<Map::District>("District");
  r.Register<Map::ZoomedDisctrict>("ZoomedDisctrict");
  r.Register<Map::Layer>("Layer");
  r.Register<Map::Place>("Place");
  r.Register<KinematicsLoader>("KinematicsLoader");
  r.Register<Kinematic>("Kinematic");
  r.Register<KinematicText>("KinematicText");
  Kinematic::RegisterAnimationEvents();
  AdjustableObjectData::RegisterType<KinematicsLoaderData>(std::string(KinematicsLoaderData::s_className));
  // The target is looked up when the function is called, not at registration, so it can be
  // registered before the scene has a loader.
  ConfigurationFactory::RegisterTarget(
      "Kinematics Loader Data", []() -> IAdjustableObject* { return Platform::FindObjectOfType<KinematicsLoader>(); });
  AdjustableObjectData::RegisterType<MusicManagerData>(std::string(MusicManagerData::s_className));
  // The record goes by its display name here and by its class name in the line before; the two
  // keys are separate. MusicManager::Initialize throws for a record of another type, so this
  // pairing must hold.
  ConfigurationFactory::RegisterTarget(
      "Music Manager Data", []() -> IAdjustableObject* { return Platform::FindObjectOfType<MusicManager>(); });
}

}  // namespace Quillmark
