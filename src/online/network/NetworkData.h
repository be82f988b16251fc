#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/ProcessService.h"

namespace Quillmark {

// The connection record shared by the whole online client: one per process, on the kept scene
// object "Network Data", made on first use. Main thread only.
class NetworkData : public Platform::ProcessService<NetworkData> {
 public:
  static constexpr std::string_view s_objectName = "Network Data";

  // The client holds a token that the server accepted.
  bool connected = false;
  // Bearer token sent with every endpoint that requires authentication.
  std::string token;
  // The refresh credential of the sign-in, exchanged for a new token when the token expires
  // (spent by that use: the server answers a new one). Empty when the server gives none.
  std::string refresh;
  // Login and password of the last sign-in or registration; the password is kept in memory only,
  // for signing in again when the token expires.
  std::string username;
  std::string password;
  // This device's key for the account, from its last sign-in or registration (kept sealed with the
  // credentials) and sent with the next sign-in, which the account's failed sign-ins from elsewhere
  // then cannot block. Empty until the server gives one.
  std::string deviceKey;
  // Id of the current online room.
  std::string room;
  // The room's request counter as last known by this device.
  int32_t request = 0;
};

}  // namespace Quillmark
