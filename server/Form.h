#pragma once
// The values a request carries: the query string of a GET, or the URL-encoded or multipart body of a
// POST. Text values are checked to be UTF-8 here, so no handler ever sees broken text.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Http.h"

namespace Quillmark::Server {

struct FilePart {
  std::string filename;
  std::string data;
};

// How URL-encoded text was written. Form bodies come from a standard encoder: "+" is a space and
// every "%" starts an escape. Query strings come from the game, which escapes nothing: "+" is a
// plus sign, and a "%" not followed by two hex digits is a percent sign.
enum class Escaping { Form, Query };

class Form {
 public:
  // Reads the request's values; on malformed input returns nothing and sets `error` to a text
  // that can be sent back to the client.
  static std::optional<Form> From(const Request& request, std::string& error);

  // The value of a field, or nothing when absent. The first occurrence wins.
  std::optional<std::string> Get(const std::string& name) const;
  const FilePart* File(const std::string& name) const;

 private:
  std::map<std::string, std::string> m_fields;
  std::map<std::string, FilePart> m_files;

  friend bool ParseUrlEncoded(std::string_view text, Form& form, Escaping escaping);
  friend bool ParseMultipart(std::string_view body, std::string_view boundary, Form& form, std::string& error);
};

bool ParseUrlEncoded(std::string_view text, Form& form, Escaping escaping);
bool ParseMultipart(std::string_view body, std::string_view boundary, Form& form, std::string& error);
// Percent-decoding; nothing on a broken escape of a form body.
std::optional<std::string> PercentDecode(std::string_view text, Escaping escaping);
// UTF-8 without NUL characters.
bool IsValidUtf8(std::string_view text);

}  // namespace Quillmark::Server
