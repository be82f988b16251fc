/*
 * Turns a request's values into a query string or form, and turns a finished HTTP exchange into
 * either an error text or a decoded response. Building starts in GeneratePayload, which runs the
 * endpoint's hook before pairing values with parameter names. Reading starts in HandleResponse,
 * which stops at the first failure it meets and otherwise hands the body to the endpoint's own
 * decoder. The Flat helpers serve such decoders: they scan the body with one shared pattern and
 * signal trouble by throwing DecodeError, which HandleResponse catches.
 */
#include "online/network/Query.h"

#include <charconv>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/Pattern.h"

namespace Quillmark::Network {

namespace {

// Compiled on the first call and kept for the process, so later replies pay only for the search.
const Platform::Pattern& Pattern() {
  static const Platform::Pattern s_pattern(Query::s_pattern, {.unicodeClasses = true, .jit = true}, "flat reply");
  return s_pattern;
}

// The ranges are spelled out so the locale plays no part; bytes from 0x80 up match none of them
// and get encoded.
bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Spaces around a number or a boolean belong to the value's character set ("1 }" reads "1 ").
std::string TrimSpaces(const std::string& text) {
  // Only the space character counts, and a text of nothing but spaces becomes empty.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The server's own failures: a JSON object whose member "error" is a text that is not empty.
std::optional<std::string> ServerError(const std::string& body) {
  if (body.empty()) return std::nullopt;
  // The false turns exceptions off: a body that is not JSON yields a discarded value, which fails
  // the object test below, so plain-text replies still reach the endpoint's decoder.
  const nlohmann::json json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto error = json.find("error");
  if (error == json.end() || !error->is_string()) return std::nullopt;
  std::string text = error->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string PercentEncode(std::string_view value) {
  static constexpr char s_hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      // High four bits first, then the low four: "&" is 0x26 and becomes "%26".
      out += s_hex[c >> 4];
      out += s_hex[c & 0xF];
    }
  }
  return out;
}

Payload Query::GeneratePayload(const std::vector<std::string>& values) {
  OnPayloadGeneration(values);
  Payload payload;
  const std::vector<std::string>* parameters = GetParameters();
  // Surplus values are ignored but missing ones cancel the whole payload: with two parameters,
  // three values send the first two, and one value sends nothing.
  const bool paired = !values.empty() && parameters && values.size() >= parameters->size();
  if (GetMethod() == "GET") {
    if (paired) payload.query = CreateGetRequestPayload(*parameters, values);
  } else if (paired) {
    payload.form = CreatePostRequestPayload(*parameters, values);
    // Reached only when the values were paired, so a "POST" without values gets neither a form nor
    // these extra fields.
    AddFields(*payload.form);
  }
  return payload;
}

std::string Query::CreateGetRequestPayload(const std::vector<std::string>& parameters,
                                           const std::vector<std::string>& values) {
  std::string query;
  for (size_t i = 0; i < parameters.size() && i < values.size(); ++i)
    query += parameters[i] + "=" + PercentEncode(values[i]) + "&";
  // The last "&" stays, so the value "b c" for the parameter "a" gives "a=b%20c&".
  return query;
}

Form Query::CreatePostRequestPayload(const std::vector<std::string>& parameters,
                                     const std::vector<std::string>& values) {
  Form form;
  // Values go in raw here, unlike in the query string.
  for (size_t i = 0; i < parameters.size() && i < values.size(); ++i) form.emplace_back(parameters[i], values[i]);
  return form;
}

std::string Query::StatusError(long status, std::string_view reason) {
  if (reason.empty()) reason = StandardReason(status);
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason);
}

std::string_view Query::StandardReason(long status) {
  static constexpr std::pair<long, std::string_view> s_reasons[] = {
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Content Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Content"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
  };
  for (const auto& [code, reason] : s_reasons)
    if (code == status) return reason;
  // A code outside the table, such as 418, reads "Error".
  return "Error";
}

void Query::HandleResponse(const HttpReply& res, ServerResponseWrapper& wrapper) {
  if (!res.transportError.empty()) {
    wrapper.error = res.transportError;
    return;
  }
  // Tested before the body is looked at, so an "error" member in a 401 reply is not what the
  // caller sees.
  if (res.status >= 400) {
    wrapper.error = StatusError(res.status, res.reason);
    return;
  }
  if (std::optional<std::string> error = ServerError(res.body)) {
    wrapper.error = std::move(*error);
    return;
  }
  try {
    wrapper.response = HandleResponse(res.body);
  } catch (const std::exception& fault) {
    // The detail goes to the log only; the caller gets one fixed text, and the response stays
    // unassigned because the decoder threw before the assignment.
    Platform::Log::Warning(std::string(GetName()) + ": the reply cannot be read (" + fault.what() + ")");
    wrapper.error = std::string(s_invalidReply);
  }
}

// The search ignores nesting, so members of inner objects land in the same map:
// {"x":{"id":1},"y":{"id":2}} throws because "id" comes twice. A value ends at the first character
// outside the pattern's set, and an empty text value matches nothing, so its member is absent.
FlatMap Query::FromJsonToDictionary(std::string_view json) {
  Platform::Pattern::Search search(Pattern(), json);
  FlatMap map;
  size_t offset = 0;
  while (offset <= json.size()) {
    // Invalid UTF-8 in the body is not an error of the pattern: the reply is then not a flat map.
    const Platform::Pattern::Match found = search.Find(offset);
    if (found.outcome == Platform::Pattern::Outcome::NotFound) break;
    if (found.outcome == Platform::Pattern::Outcome::BadSubject) throw DecodeError("the reply is not valid UTF-8 text");
    std::string name(found.Group(json, 0));
    std::string value(found.Group(json, 1));
    if (!map.emplace(name, std::move(value)).second) throw DecodeError("the member \"" + name + "\" appears twice");
    // The next search starts after this match; the one-step alternative keeps the loop moving
    // should a match be empty.
    offset = found.end > found.begin ? found.end : found.begin + 1;
  }
  return map;
}

std::string Query::FlatMember(const std::string& res, std::string_view member) {
  // The whole body is scanned on each call, so a name repeated anywhere fails the lookup of every
  // member.
  FlatMap map = FromJsonToDictionary(res);
  const auto found = map.find(std::string(member));
  if (found == map.end()) throw DecodeError("the reply has no member \"" + std::string(member) + "\"");
  return std::move(found->second);
}

bool Query::FlatBool(const std::string& res, std::string_view member) {
  const std::string text = LowerAscii(TrimSpaces(FlatMember(res, member)));
  if (text == "true") return true;
  if (text == "false") return false;
  throw DecodeError("the member \"" + std::string(member) + "\" is not true or false");
}

int32_t Query::FlatInt(const std::string& res, std::string_view member) {
  return ParseInt(member, FlatMember(res, member));
}

int32_t Query::ParseInt(std::string_view member, const std::string& raw) {
  const std::string text = TrimSpaces(raw);
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // std::from_chars accepts a minus sign but no plus, so a leading "+" is skipped by hand.
  if (begin != end && *begin == '+') ++begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // The stop test rejects trailing characters, as in "12a" or "1.5"; a number beyond 32 bits, such
  // as 2147483648, sets the error code.
  if (error != std::errc() || stop != end || begin == end)
    throw DecodeError("the member \"" + std::string(member) + "\" is not a 32-bit integer");
  return value;
}

}  // namespace Quillmark::Network
