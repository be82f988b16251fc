/*
 * Registers four online components under the names scene files use, then installs the online data
 * manager's factory; a scene or online game that needs them must be loaded after this has run.
 */
#include "online/room/RoomComponents.h"

#include "online/room/CheckRoomUpdate.h"
#include "online/room/InGameNotifications.h"
#include "online/room/OnlineDataManager.h"
#include "online/room/RoomStatusLine.h"
#include "online/room/SignInAgainPanel.h"
#include "platform/resources/ComponentRegistry.h"

namespace Quillmark {

void RegisterRoomComponents() {
  Platform::ComponentRegistry& r = Platform::ComponentRegistry::Shared();
  r.Register<CheckRoomUpdate>("CheckRoomUpdate");
  r.Register<InGameNotifications>("InGameNotifications");
  r.Register<RoomStatusLine>("RoomStatusLine");
  r.Register<SignInAgainPanel>("SignInAgainPanel");
  OnlineDataManager::Register();
}

}  // namespace Quillmark
