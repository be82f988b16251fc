/*
 * Converts names to hashed symbols and back, and answers lookups on a source, such as the text for
 * a language or the object with an id.
 */
#include "tools/story/SourceModel.h"

#include "platform/Hash.h"

namespace Quillmark::StoryTool {

Symbol Symbol::FromName(std::string name, SourceLocation where) {
  Symbol symbol;
  // "#123" is taken as the hash 123 itself. "#12a" has leftover characters and "#9999999999" does
  // not fit 32 bits, so both fall through and are hashed like ordinary names.
  if (name.size() > 1 && name[0] == '#') {
    try {
      size_t used = 0;
      long long value = std::stoll(name.substr(1), &used);
      if (used == name.size() - 1 && value >= INT32_MIN && value <= INT32_MAX) {
        symbol.hash = static_cast<int32_t>(value);
        symbol.name = std::move(name);
        symbol.where = std::move(where);
        return symbol;
      }
    } catch (const std::exception&) {
    }
  }
  symbol.hash = Platform::StringToHash(name);
  symbol.name = std::move(name);
  symbol.where = std::move(where);
  return symbol;
}

Symbol Symbol::FromHash(int32_t hash) {
  Symbol symbol;
  symbol.hash = hash;
  symbol.name = std::to_string(hash);
  // The leading '#' lets FromName read the same hash back: -5 becomes "#-5".
  symbol.name.insert(symbol.name.begin(), '#');
  return symbol;
}

const std::string* LocalizedText::For(const std::string& language) const {
  auto found = byLanguage.find(language);
  if (found != byLanguage.end()) return &found->second;
  found = byLanguage.find(std::string_view());
  return found == byLanguage.end() ? nullptr : &found->second;
}

const char* ObjectTypeName(ObjectType type) {
  switch (type) {
    case ObjectType::Node:
      return "node";
    case ObjectType::Line:
      return "line";
    case ObjectType::Custom:
      return "custom";
  }
  return "custom";
}

std::string StorySource::FileName() const {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// Returns the first match, or null; the pointer is into objects and does not survive a change to
// that vector.
const SourceObject* StorySource::Find(const std::string& id) const {
  for (const SourceObject& object : objects) {
    if (object.id == id) return &object;
  }
  return nullptr;
}

}  // namespace Quillmark::StoryTool
