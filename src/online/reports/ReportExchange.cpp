/*
 * Runs a single HTTP transfer from a frame task and builds the two kinds of form body that a
 * report can use. Run polls the transfer once a frame and keeps the reply, which ErrorText then
 * words for the caller. A form's parts are collected first and written out by Body.
 */
#include "online/reports/ReportExchange.h"

#include "online/network/Query.h"
#include "platform/core/Awaitables.h"

namespace Quillmark::Reports {

Platform::Task ReportExchange::Run(HttpRequest request) {
  // A second Run on the same object drops the transfer still under way and its old reply, so the
  // first reply seen below belongs to this request.
  m_transfers.CancelAll();
  m_reply = {};
  m_transfers.Start(1, request);
  while (true) {
    for (auto& [id, reply] : m_transfers.Step()) {
      m_reply = std::move(reply);
      co_return;
    }
    // Gives the frame back between polls; without it the loop would spin and block the main
    // thread.
    co_await Platform::NextFrame{};
  }
}

// The transport error comes first, since then there is no usable status. A status of 404 with the
// reason "Not Found" gives "HTTP/1.1 404 Not Found".
std::string ReportExchange::ErrorText() const {
  if (!m_reply.transportError.empty()) return m_reply.transportError;
  if (Succeeded()) return "";
  std::string text = "HTTP/1.1 " + std::to_string(m_reply.status);
  if (!m_reply.reason.empty()) text += " " + m_reply.reason;
  return text;
}

void MultipartForm::AddField(const std::string& name, const std::string& value) {
  m_parts.push_back({name, "", value, false});
}

void MultipartForm::AddFile(const std::string& name, const std::string& fileName, const std::vector<uint8_t>& bytes) {
  m_parts.push_back({name, fileName, std::string(bytes.begin(), bytes.end()), true});
}

std::string MultipartForm::Boundary() const {
  // A text no part holds, so that the body cannot be misread.
  std::string boundary = "----QuillmarkReportBoundary7d1f0c5a93e24b";
  // One pass is enough although the boundary may grow: a part without the shorter text cannot hold
  // the longer one that begins with it. The result depends on the parts alone, so Body and
  // ContentTypeHeader agree as long as none is added between them.
  for (const Part& part : m_parts)
    while (part.value.find(boundary) != std::string::npos) boundary += "x";
  return boundary;
}

std::string MultipartForm::Body() const {
  const std::string boundary = Boundary();
  std::string body;
  for (const Part& part : m_parts) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.name + "\"";
    if (part.file) body += "; filename=\"" + part.fileName + "\"\r\nContent-Type: application/octet-stream";
    body += "\r\n\r\n" + part.value + "\r\n";
  }
  // The two dashes after the last boundary mark the end of the form.
  return body + "--" + boundary + "--\r\n";
}

std::string MultipartForm::ContentTypeHeader() const {
  return "Content-Type: multipart/form-data; boundary=" + Boundary();
}

std::string UrlEncodedForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Each pair writes at least "=", so an empty body means that this is the first pair.
    if (!body.empty()) body += "&";
    body += Network::PercentEncode(name) + "=" + Network::PercentEncode(value);
  }
  return body;
}

}  // namespace Quillmark::Reports
