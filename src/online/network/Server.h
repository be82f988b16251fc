#pragma once

#include <string>

namespace Quillmark {

// One game server of the engine setting "Servers": the name it is chosen by, the base URL of its
// HTTP interface (endpoint paths are joined to it) and the secret that signs the requests of the
// endpoints that need a signature. The secret never travels and is never logged.
struct Server {
  std::string id;
  std::string url;
  std::string secret;

  bool operator==(const Server&) const = default;
};

}  // namespace Quillmark
