/*
 * Turns a request into named text fields and uploaded files. Form::From reads the query string
 * first, then for a POST hands the body to the multipart or the URL-encoded parser, according to
 * its content type. Both parsers add to the same form and leave existing entries alone, so a query
 * value takes precedence over a body field of the same name. A parser that fails may already have
 * added fields; From then drops the whole form.
 */
#include "Form.h"

#include <algorithm>
#include <cctype>

namespace Quillmark::Server {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because tolower is undefined for negative values, which plain
  // char can give for bytes from 0x80 up.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `key` in a header such as `form-data; name="id"; filename="r1"`.
std::optional<std::string> HeaderParameter(std::string_view header, std::string_view key) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t semi = header.find(';', pos);
    std::string_view item =
        Trim(header.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos));
    pos = semi == std::string_view::npos ? header.size() : semi + 1;
    size_t eq = item.find('=');
    // Items without "=", such as the leading "form-data", are not parameters.
    if (eq == std::string_view::npos) continue;
    // Only the header's side is lowered, so callers must pass `key` in lower case.
    if (Lower(Trim(item.substr(0, eq))) != key) continue;
    std::string_view value = Trim(item.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, Escaping escaping) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && escaping == Escaping::Form) {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text. For "%41" at i = 0, 2 < 3 holds and the digits 4 and
      // 1 give 65, "A"; a "%" with fewer than two characters after it counts as broken.
      const int hi = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        if (escaping == Escaping::Form) return std::nullopt;
        out += c;
        continue;
      }
      out += static_cast<char>(hi * 16 + lo);
      // Skips the two digits; the loop's own step passes the "%".
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  // NUL is valid UTF-8 but no text field needs it, and PostgreSQL text cannot hold it.
  if (text.find('\0') != std::string_view::npos) return false;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    unsigned cp;
    // The lead byte's high bits tell how many continuation bytes follow; the remaining bits start
    // the code point. A stray continuation byte matches none of the patterns and is refused.
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else
      return false;
    // The last continuation byte must exist, so a character cut off at the end is refused before
    // it is read.
    if (i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits. C0 80 passes the bit patterns but decodes to 0,
      // which the overlong check below refuses.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool ParseUrlEncoded(std::string_view text, Form& form, Escaping escaping) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    std::string_view pair = text.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
    // One past the end marks the last pair as done, since `pos` equal to the size still allows an
    // empty final pair.
    pos = amp == std::string_view::npos ? text.size() + 1 : amp + 1;
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    // Splitting comes before decoding, so an escaped "&" or "=" (%26, %3D) stays part of its name
    // or value. Without an "=", the whole pair is the name and the value is empty.
    auto name = PercentDecode(pair.substr(0, eq), escaping);
    auto value = PercentDecode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), escaping);
    if (!name || !value || !IsValidUtf8(*name) || !IsValidUtf8(*value)) return false;
    form.m_fields.emplace(std::move(*name), std::move(*value));
  }
  return true;
}

bool ParseMultipart(std::string_view body, std::string_view boundary, Form& form, std::string& error) {
  if (boundary.empty() || boundary.size() > 200) {
    error = "Malformed multipart body";
    return false;
  }
  const std::string delimiter = "--" + std::string(boundary);
  size_t pos = body.find(delimiter);
  if (pos == std::string_view::npos) {
    error = "Malformed multipart body";
    return false;
  }
  pos += delimiter.size();
  // At the top of each round `pos` is just past a delimiter: "--" ends the body and a line break
  // starts another part. Each `break` leads to the shared malformed-body error at the end.
  for (;;) {
    if (body.substr(pos, 2) == "--") return true;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") break;
    pos += 2;
    size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string_view::npos) break;
    std::string_view headers = body.substr(pos, headersEnd - pos);
    size_t dataStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is not part of the data.
    // Searching from `dataStart` also finds the end of an empty part.
    size_t next = body.find("\r\n" + delimiter, dataStart);
    if (next == std::string_view::npos) break;
    std::string_view data = body.substr(dataStart, next - dataStart);

    std::optional<std::string> name, filename;
    size_t hpos = 0;
    while (hpos <= headers.size()) {
      size_t eol = headers.find("\r\n", hpos);
      std::string_view line = headers.substr(hpos, eol == std::string_view::npos ? std::string_view::npos : eol - hpos);
      hpos = eol == std::string_view::npos ? headers.size() + 1 : eol + 2;
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      if (Lower(Trim(line.substr(0, colon))) != "content-disposition") continue;
      std::string_view value = line.substr(colon + 1);
      name = HeaderParameter(value, "name");
      filename = HeaderParameter(value, "filename");
    }
    if (!name || !IsValidUtf8(*name)) break;
    // The presence of a filename, even an empty one, makes the part a file. File bytes may be
    // binary, so only plain fields must be valid text.
    if (filename) {
      form.m_files.emplace(*name, FilePart{*filename, std::string(data)});
    } else {
      if (!IsValidUtf8(data)) {
        error = "Invalid text";
        return false;
      }
      form.m_fields.emplace(*name, std::string(data));
    }
    // Steps over the line break (2) and the delimiter, restoring the position the loop expects.
    pos = next + 2 + delimiter.size();
  }
  error = "Malformed multipart body";
  return false;
}

std::optional<Form> Form::From(const Request& request, std::string& error) {
  Form form;
  if (!ParseUrlEncoded(request.query, form, Escaping::Query)) {
    error = "Invalid text";
    return std::nullopt;
  }
  // A body sent with another method is ignored.
  if (request.method != "POST" || request.body.empty()) return form;
  const std::string type = request.Header("content-type");
  const std::string lowerType = Lower(type);
  if (lowerType.rfind("multipart/form-data", 0) == 0) {
    // Reads the original header, not the lowered copy, because boundaries are case-sensitive and
    // must match the body exactly.
    auto boundary = HeaderParameter(type, "boundary");
    if (!boundary) {
      error = "Malformed multipart body";
      return std::nullopt;
    }
    if (!ParseMultipart(request.body, *boundary, form, error)) return std::nullopt;
    return form;
  }
  // Any other content type, or none, is read as URL-encoded.
  if (!ParseUrlEncoded(request.body, form, Escaping::Form)) {
    error = "Invalid text";
    return std::nullopt;
  }
  return form;
}

std::optional<std::string> Form::Get(const std::string& name) const {
  auto it = m_fields.find(name);
  if (it == m_fields.end()) return std::nullopt;
  return it->second;
}

// The pointer refers into this form, so it must not be used after the form is gone; null means no
// such file.
const FilePart* Form::File(const std::string& name) const {
  auto it = m_files.find(name);
  return it == m_files.end() ? nullptr : &it->second;
}

}  // namespace Quillmark::Server
