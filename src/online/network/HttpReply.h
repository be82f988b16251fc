#pragma once

#include <string>
#include <vector>

namespace Quillmark {

// One HTTP exchange as the transfer layer hands it over.
struct HttpRequest {
  bool post = false;
  std::string url;                   // with the query string for a GET
  std::string body;                  // the URL-encoded form of a POST
  std::vector<std::string> headers;  // "Name: value"
  long timeoutSeconds = 5;           // the whole exchange, connection included
};

struct HttpReply {
  // Empty when a reply arrived; otherwise why none did (refused, reset, timed out...).
  std::string transportError;
  long status = 0;
  std::string reason;  // the reason phrase of the status line
  std::string body;
};

}  // namespace Quillmark
