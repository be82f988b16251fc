#include "app/OnlineMenus.h"

#include <cstdint>
#include <string>

#include "flow/menus/ContinueButtons.h"
#include "online/network/AsyncNetwork.h"
#include "online/network/NetworkData.h"
#include "online/network/ServerResponse.h"
#include "toolkit/validation/InputValidation.h"

namespace Quillmark::App {

void InstallOnlineMenus() {
  OnlineRooms::SetCounter([](OnlineRooms::Answer answer) {
    if (!NetworkData::instance().connected) return false;
    AsyncNetwork::instance().MakeRequest("GetRoomsNumber",
                                         [answer](const std::string& error, const ServerResponse& response) {
                                           const int32_t* rooms = response.Get<int32_t>();
                                           answer(error.empty() && !rooms ? "Invalid server reply" : error,
                                                  rooms ? *rooms : 0);
                                         });
    return true;
  });
  Helper::UI::ServerLookup::Set(
      [](const std::string& endpoint, const std::string& value, Helper::UI::ServerLookup::Answer answer) {
        const auto id = AsyncNetwork::instance().MakeRequest(
            endpoint,
            [answer](const std::string& error, const ServerResponse& response) {
              const bool* exists = response.Get<bool>();
              answer(error.empty() && !exists ? "Invalid server reply" : error, exists && *exists);
            },
            {value});
        return id != 0;
      });
}

}  // namespace Quillmark::App
