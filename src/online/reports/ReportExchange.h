#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/network/HttpReply.h"
#include "online/network/HttpTransfers.h"
#include "platform/core/Task.h"

namespace Quillmark::Reports {

// One HTTP exchange with a service other than the game server's interface (the bug collector, the
// version list, the ending counter), awaited by a frame task: Run starts it and ends with its reply
// without ever blocking the frame. Main thread only.
class ReportExchange {
 public:
  // The reply, or its transport error; the reply is kept in `reply` when the task ends. The
  // exchange is dropped when the task or this object goes first.
  Platform::Task Run(HttpRequest request);
  const HttpReply& reply() const { return m_reply; }
  // A reply arrived with a status below 400.
  bool Succeeded() const { return m_reply.transportError.empty() && m_reply.status > 0 && m_reply.status < 400; }
  // The failure as the request layer words it: the transport text, or "HTTP/1.1 <status> <reason>".
  std::string ErrorText() const;

 private:
  HttpTransfers m_transfers;
  HttpReply m_reply;
};

// A multipart form ("multipart/form-data"): text fields and one file part at most, in order.
class MultipartForm {
 public:
  void AddField(const std::string& name, const std::string& value);
  void AddFile(const std::string& name, const std::string& fileName, const std::vector<uint8_t>& bytes);
  // The body, and the Content-Type header that names its boundary.
  std::string Body() const;
  std::string ContentTypeHeader() const;

 private:
  struct Part {
    std::string name, fileName, value;
    bool file = false;
  };
  std::string Boundary() const;

  std::vector<Part> m_parts;
};

// "name=value&name=value", percent-encoded, the body of a URL-encoded form.
std::string UrlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace Quillmark::Reports
