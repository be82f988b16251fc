#pragma once
// Replies that the client reads with its flat-map pattern rather than as JSON: every member name may
// appear once in the whole body, names are letters and digits, and a value ends at the first
// character outside letters, digits, space, ":", "_", "/", "." and "-". The builder enforces this, so
// no reply can be misread: a repeated name is a programming error (it throws), and characters
// outside the set are replaced by a space.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Http.h"

namespace Quillmark::Server {

class FlatReply {
 public:
  FlatReply& Text(const std::string& name, std::string_view value);
  FlatReply& Bool(const std::string& name, bool value);
  FlatReply& Int(const std::string& name, std::int64_t value);
  Response Build() const;

 private:
  void Claim(const std::string& name);
  nlohmann::ordered_json m_body = nlohmann::ordered_json::object();
  std::set<std::string> m_names;
};

// The value with every character that the client's flat-map pattern would stop at replaced by a
// space. Letters beyond ASCII are kept for the Latin scripts (U+00C0 to U+024F, but × and ÷).
std::string FlatSafe(std::string_view value);

}  // namespace Quillmark::Server
