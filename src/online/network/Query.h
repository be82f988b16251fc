#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/network/HttpReply.h"
#include "online/network/ServerResponse.h"

namespace Quillmark::Network {

// A reply that the endpoint's decoder cannot read: a flat-map member missing or repeated, a value
// that does not parse as the endpoint's type, a body that is not the expected record.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fields of a URL-encoded form, in order.
using Form = std::vector<std::pair<std::string, std::string>>;

// What a request carries besides its headers: the query string of a "GET" (without the "?"), or
// the form of a "POST" (none when it has no fields).
struct Payload {
  std::string query;
  std::optional<Form> form;
};

// One endpoint of the game server: how to send a request to it and how to read its reply. One
// instance per endpoint class, made by the request component; the descriptions hold no state of
// their own (side effects go to NetworkData).
class Query {
 public:
  virtual ~Query() = default;

  // The class name ("Query_" and the endpoint name), by which requests find the description.
  virtual std::string_view GetName() const = 0;
  // "GET" or "POST".
  virtual std::string_view GetMethod() const = 0;
  // Whole seconds the request may take.
  virtual int GetTimeout() const { return 5; }
  // Relative to the base URL, without a leading "/".
  virtual std::string_view GetPath() const = 0;
  // The bearer token is sent.
  virtual bool RequireAuth() const = 0;
  // The request signature is sent.
  virtual bool RequireSecret() const { return false; }
  // The ordered parameter names, or null when the endpoint has none.
  virtual const std::vector<std::string>* GetParameters() const { return nullptr; }
  // Runs before every payload is built, whatever the values.
  virtual void OnPayloadGeneration(const std::vector<std::string>& values) { (void)values; }
  // Fields a "POST" sends of its own beside the values paired with the parameters.
  virtual void AddFields(Form& form) const { (void)form; }
  // The decoded response of a reply body (its text, which is also its raw bytes). Throws
  // DecodeError when the body cannot be read as this endpoint's reply.
  virtual ServerResponse HandleResponse(const std::string& res) = 0;

  // The payload of a request with these values: the parameters paired with the first values by
  // position, when there are at least as many values as parameters; else nothing.
  Payload GeneratePayload(const std::vector<std::string>& values);
  // "name=value&" per parameter, values percent-encoded.
  static std::string CreateGetRequestPayload(const std::vector<std::string>& parameters,
                                             const std::vector<std::string>& values);
  static Form CreatePostRequestPayload(const std::vector<std::string>& parameters,
                                       const std::vector<std::string>& values);
  // The common reply step: transport and status errors, then the server's own "error" member, then
  // this endpoint's decoder. A decoder failure becomes the error s_invalidReply.
  void HandleResponse(const HttpReply& res, ServerResponseWrapper& wrapper);

  // Every `"name": value` pair of the body, read by s_pattern wherever it stands. Throws DecodeError
  // when a name appears twice.
  static FlatMap FromJsonToDictionary(std::string_view json);

  // A double quote, the name (letters of the range A-z and digits), a double quote, a colon, an
  // optional space and double quote, the value (colon, _, /, ., letters, digits, space, -), an
  // optional double quote.
  static constexpr std::string_view s_pattern = R"re("([a-zA-z0-9]+)": ?"?([:_/.\p{L}0-9 \-]+)"?)re";
  // What a caller receives for a reply that the endpoint's decoder cannot read.
  static constexpr std::string_view s_invalidReply = "Invalid server reply";

  // The status error text: "HTTP/1.1 401 Unauthorized". Without a reason phrase (HTTP/2 has none,
  // and some servers send none) the standard phrase of the code stands in, so callers that compare
  // the text see the same one whatever the server speaks.
  static std::string StatusError(long status, std::string_view reason);
  static std::string_view StandardReason(long status);

 protected:
  // Decoder pieces for the endpoint classes.
  static std::string FlatMember(const std::string& res, std::string_view member);
  static bool FlatBool(const std::string& res, std::string_view member);
  static int32_t FlatInt(const std::string& res, std::string_view member);
  static int32_t ParseInt(std::string_view member, const std::string& text);
};

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~"),
// byte by byte, so a value with "&", "=", "#", "+" or non-ASCII text arrives intact.
std::string PercentEncode(std::string_view value);

}  // namespace Quillmark::Network
