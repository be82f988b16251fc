#include "tools/story/TextMarkup.h"

#include <algorithm>
#include <array>
#include <regex>
#include <stdexcept>

#include "platform/Hash.h"

namespace Quillmark::StoryTool {
namespace {

constexpr std::array<const char*, 3> kKinds = {"coded", "counter", "name"};

// The engine's placeholder pattern; a literal text that matches it would be resolved at run time.
const std::regex& EnginePattern() {
  static const std::regex s_pattern("< ?(-?[0-9]+ [^>]*) ?>");
  return s_pattern;
}

std::string KindHash(const std::string& kind) {
  if (!kind.empty() && kind[0] == '#') return kind.substr(1);
  return std::to_string(Platform::StringToHash(kind));
}

Placeholder ParsePlaceholder(const std::string& body, size_t offset) {
  Placeholder placeholder;
  size_t start = 0;
  std::vector<std::string> pieces;
  while (true) {
    size_t colon = body.find(':', start);
    pieces.push_back(body.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  placeholder.kind = pieces[0];
  placeholder.params.assign(pieces.begin() + 1, pieces.end());
  const std::string where = " at character " + std::to_string(offset + 1);
  if (!TextMarkup::IsKnownKind(placeholder.kind)) {
    throw std::invalid_argument("unknown placeholder kind '" + placeholder.kind + "'" + where +
                                " (use counter, coded or name)");
  }
  if (placeholder.params.empty() || placeholder.params[0].empty()) {
    throw std::invalid_argument("placeholder '{" + body + "}'" + where + " has no parameter");
  }
  for (const std::string& param : placeholder.params) {
    if (param.find_first_of(" >") != std::string::npos) {
      throw std::invalid_argument("placeholder parameter '" + param + "'" + where + " may not contain a blank or '>'");
    }
  }
  if (placeholder.kind == "name") {
    const std::string& n = placeholder.params[0];
    if (n.find_first_not_of("0123456789") != std::string::npos) {
      throw std::invalid_argument("{name:" + n + "}" + where + " needs a player number (1 for the first player)");
    }
  }
  return placeholder;
}

}  // namespace

bool TextMarkup::IsKnownKind(const std::string& kind) {
  if (kind.size() > 1 && kind[0] == '#') {
    return kind.find_first_not_of("-0123456789", 1) == std::string::npos;
  }
  for (const char* known : kKinds) {
    if (kind == known) return true;
  }
  return false;
}

CompiledText TextMarkup::Compile(const std::string& source) {
  CompiledText out;
  std::string literal;
  for (size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    if (c == '{' && i + 1 < source.size() && source[i + 1] == '{') {
      out.text += '{';
      literal += '{';
      ++i;
    } else if (c == '}' && i + 1 < source.size() && source[i + 1] == '}') {
      out.text += '}';
      literal += '}';
      ++i;
    } else if (c == '{') {
      size_t close = source.find('}', i);
      if (close == std::string::npos) {
        throw std::invalid_argument("'{' at character " + std::to_string(i + 1) +
                                    " opens a placeholder that is never closed (write '{{' for a brace)");
      }
      Placeholder placeholder = ParsePlaceholder(source.substr(i + 1, close - i - 1), i);
      out.text += "<" + KindHash(placeholder.kind);
      for (const std::string& param : placeholder.params) out.text += " " + param;
      out.text += ">";
      literal += ' ';
      out.placeholders.push_back(std::move(placeholder));
      i = close;
    } else if (c == '}') {
      throw std::invalid_argument("'}' at character " + std::to_string(i + 1) +
                                  " closes nothing (write '}}' for a brace)");
    } else {
      out.text += c;
      literal += c;
    }
  }
  out.dynamic = !out.placeholders.empty();
  if (out.dynamic && std::regex_search(literal, EnginePattern())) {
    throw std::invalid_argument(
        "text mixes placeholders with literal '<number ...>' that the engine "
        "would also read as a placeholder");
  }
  return out;
}

std::vector<std::string> TextMarkup::PlaceholderSet(const std::string& source) {
  std::vector<std::string> all;
  for (const Placeholder& p : Compile(source).placeholders) {
    std::string written = "{" + p.kind;
    for (const std::string& param : p.params) written += ":" + param;
    all.push_back(written + "}");
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::string TextMarkup::JoinPlaceholders(const std::vector<std::string>& placeholders) {
  if (placeholders.empty()) return "none";
  std::string out;
  for (const std::string& p : placeholders) out += (out.empty() ? "" : " ") + p;
  return out;
}

std::string TextMarkup::Decompile(const std::string& stored, bool dynamic) {
  auto escape = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '{' || c == '}') out += c;
      out += c;
    }
    return out;
  };
  if (!dynamic) return escape(stored);
  std::string out;
  auto begin = std::sregex_iterator(stored.begin(), stored.end(), EnginePattern());
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& match = *it;
    out += escape(stored.substr(last, static_cast<size_t>(match.position(0)) - last));
    std::string body = match[1].str();
    while (!body.empty() && body.back() == ' ') body.pop_back();
    size_t blank = body.find(' ');
    std::string hash = body.substr(0, blank);
    std::string kind = "#" + hash;
    for (const char* known : kKinds) {
      if (std::to_string(Platform::StringToHash(known)) == hash) kind = known;
    }
    std::string params = blank == std::string::npos ? std::string() : body.substr(blank + 1);
    for (char& c : params) {
      if (c == ' ') c = ':';
    }
    out += "{" + kind + ":" + params + "}";
    last = static_cast<size_t>(match.position(0) + match.length(0));
  }
  out += escape(stored.substr(last));
  return out;
}

}  // namespace Quillmark::StoryTool
