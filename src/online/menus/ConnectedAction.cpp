/*
 * Gates network actions on the connection flag: a derived Execute calls BeginConnected first and
 * sends only when it returns true.
 */
#include "online/menus/ConnectedAction.h"

#include "online/network/NetworkData.h"
#include "platform/core/Awaitables.h"

namespace Helper::UI {

bool ConnectedAction::BeginConnected() {
  NetworkAction::Execute();
  if (Quillmark::NetworkData::instance().connected) return true;
  // Repeated tries while offline share one waiting task.
  if (!m_waiting.IsRunning()) m_waiting = StartTask(RestoreWhenConnected());
  return false;
}

Platform::Task ConnectedAction::RestoreWhenConnected() {
  Platform::WaitUntil connected([] { return Quillmark::NetworkData::instance().connected; });
  co_await connected;
  UpdateButton();
}

}  // namespace Helper::UI
