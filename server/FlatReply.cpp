/*
 * Builds a one-level JSON object whose names and text values stay within the client's narrow
 * character set. Each setter first claims its name, then stores the value, and returns the builder
 * for chaining; Build serialises the result.
 */
#include "FlatReply.h"

#include <stdexcept>

#include "Form.h"

namespace Quillmark::Server {

namespace {

bool AsciiAllowed(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == ':' ||
         c == '_' || c == '/' || c == '.' || c == '-';
}

bool NameAllowed(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

std::string FlatSafe(std::string_view value) {
  // Text that fails the check, including text with a NUL, becomes as many spaces as it had bytes.
  if (!IsValidUtf8(value)) return std::string(value.size(), ' ');
  std::string out;
  size_t i = 0;
  while (i < value.size()) {
    unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < 0x80) {
      out += AsciiAllowed(c) ? static_cast<char>(c) : ' ';
      ++i;
      continue;
    }
    // Validation above guarantees a proper lead byte and all its continuation bytes, so reading
    // value[i + 1] stays in range.
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // Only two-byte characters can be kept, so only they are decoded: C3 A9 gives (3 << 6) | 0x29
    // = 0xE9, a kept letter. A three-byte character becomes one space, not three.
    unsigned cp = len == 2 ? ((c & 0x1F) << 6) | (static_cast<unsigned char>(value[i + 1]) & 0x3F) : 0;
    bool latinLetter = len == 2 && cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7;
    if (latinLetter)
      out.append(value.substr(i, len));
    else
      out += ' ';
    i += len;
  }
  return out;
}

void FlatReply::Claim(const std::string& name) {
  // The insert both tests and records the name. Setters call this before touching the body, so a
  // throw leaves it unchanged.
  if (!NameAllowed(name) || !m_names.insert(name).second)
    throw std::logic_error("flat reply member used twice or badly named: " + name);
}

FlatReply& FlatReply::Text(const std::string& name, std::string_view value) {
  Claim(name);
  m_body[name] = FlatSafe(value);
  return *this;
}

FlatReply& FlatReply::Bool(const std::string& name, bool value) {
  Claim(name);
  m_body[name] = value;
  return *this;
}

FlatReply& FlatReply::Int(const std::string& name, std::int64_t value) {
  Claim(name);
  m_body[name] = value;
  return *this;
}

Response FlatReply::Build() const {
  Response r;
  r.body = m_body.dump();
  return r;
}

}  // namespace Quillmark::Server
