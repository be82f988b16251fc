/*
 * Lets the continue buttons ask for a room count: the installed counter sends the request and
 * hands the reply to the callback.
 */
#include "app/OnlineMenus.h"

#include <cstdint>
#include <string>

#include "flow/menus/ContinueButtons.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"

namespace Quillmark::App {

void InstallOnlineMenus() {
  OnlineRooms::SetCounter([](OnlineRooms::Answer answer) {
    if (!NetworkData::instance().connected) return false;
    AsyncNetwork::instance().MakeRequest(
        "GetRoomsNumber", [answer](const std::string& error, const ServerResponse& response) {
          const int32_t* rooms = response.Get<int32_t>();
          // A reply with neither an error nor a number becomes an error, so a missing count isn't
          // shown as zero rooms.
          answer(error.empty() && !rooms ? "Invalid server reply" : error, rooms ? *rooms : 0);
        });
    return true;
  });
}

}  // namespace Quillmark::App
