/*
 * Builds the replies handlers return, each starting from the Response defaults (status 200, JSON)
 * and changing only what differs.
 */
#include "Http.h"

namespace Quillmark::Server {

std::string Request::Header(const std::string& lowerName) const {
  // The lookup is exact, so a name with capitals finds nothing.
  auto it = headers.find(lowerName);
  return it == headers.end() ? std::string{} : it->second;
}

Response JsonReply(const nlohmann::json& body) {
  Response r;
  // Invalid UTF-8 becomes U+FFFD; with the default handler dump would throw instead.
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Response ErrorReply(const std::string& text) {
  Response r = JsonReply({{"error", text}});
  r.refusal = text;
  return r;
}

Response Unauthorized() {
  Response r;
  r.status = 401;
  r.body = R"({"error":"Unauthorized"})";
  return r;
}

Response BusyReply() {
  Response r;
  r.status = 503;
  r.body = R"({"error":"Server busy"})";
  return r;
}

Response BytesReply(std::string bytes) {
  Response r;
  r.contentType = "application/octet-stream";
  r.body = std::move(bytes);
  return r;
}

Response TextReply(int status, std::string text, std::string contentType) {
  Response r;
  r.status = status;
  // Callers may pass a JSON type, as the server's 500 answer does.
  r.contentType = std::move(contentType);
  r.body = std::move(text);
  return r;
}

}  // namespace Quillmark::Server
