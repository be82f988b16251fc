/*
 * Turns two YAML sources into encoded binary object graphs, or into reported errors and no result.
 * Load parses the text, GraphReader walks the node tree by recursion and pairs each value with its
 * type, and Write encodes the finished root. Faults are gathered in the shared Diagnostics, so one
 * pass can report several, and both Compile methods check it before they encode. Engine settings
 * go through GraphReader; achievements have a fixed shape and are built directly.
 */
#include "tools/story/SettingsSource.h"

#include <yaml-cpp/yaml.h>

#include <memory>
#include <regex>

#include "engine/settings/EngineSettingsContainer.h"
#include "formats/nrbf/Collections.h"
#include "formats/nrbf/Writer.h"

namespace Quillmark::StoryTool {
namespace {

using Nrbf::ElementType;
using Nrbf::PrimitiveType;
using Nrbf::TypeRef;
using Nrbf::Value;

enum class Kind { Null, Bool, Int, Float, String, Record, List };

// What the recursion hands upwards: a value with enough of its type for the parent to declare a
// member or choose a list's element type.
struct Typed {
  Kind kind = Kind::Null;
  Value value;
  std::string className;  // Record: the class; List: the element class when the items are records
};

class GraphReader {
 public:
  GraphReader(std::string path, Diagnostics& diagnostics) : m_path(std::move(path)), m_diagnostics(diagnostics) {}

  // Dispatches on the node's shape; List and Record call it again for their children. An empty
  // result means the error is already reported, so callers just pass it on.
  std::optional<Typed> Node(const YAML::Node& node) {
    if (node.IsNull()) return Typed{Kind::Null, nullptr, {}};
    if (node.IsScalar()) return Scalar(node);
    if (node.IsSequence()) return List(node);
    if (node.IsMap()) return Record(node);
    m_diagnostics.Error(At(node), "a value here must be a text, a number, true/false, a list or a record");
    return std::nullopt;
  }

  SourceLocation At(const YAML::Node& node) const { return {m_path, node.Mark().line + 1, node.Mark().column + 1}; }

 private:
  // Decides the type from the spelling. 12 is an Int, 12.0 and 1.5e3 are Floats, while 1e3 and .5
  // match neither pattern and stay text, since a Float needs a digit before the point and the
  // point itself.
  Typed Scalar(const YAML::Node& node) {
    static const std::regex s_int(R"(^-?[0-9]+$)");
    static const std::regex s_float(R"(^-?[0-9]+\.[0-9]*([eE][-+]?[0-9]+)?$)");
    const std::string& text = node.Scalar();
    // yaml-cpp tags quoted scalars "!", which is how a quoted "true" or "12" stays a String.
    const bool quoted = node.Tag() == "!";
    if (!quoted && (text == "true" || text == "false")) return {Kind::Bool, Value(text == "true"), {}};
    if (!quoted && std::regex_match(text, s_int)) {
      try {
        return {Kind::Int, Value(static_cast<int32_t>(std::stol(text))), {}};
      } catch (const std::exception&) {
        m_diagnostics.Error(At(node), "'" + text + "' does not fit in 32 bits");
      }
    }
    if (!quoted && std::regex_match(text, s_float)) return {Kind::Float, Value(std::stof(text)), {}};
    return {Kind::String, Value::String(text), {}};
  }

  // The type a record states for a member has to agree with the value stored for it. A null has no
  // type of its own and is declared as Object; a list's name is read back from the built value.
  static TypeRef Declared(const Typed& typed) {
    switch (typed.kind) {
      case Kind::Bool:
        return TypeRef::Primitive(PrimitiveType::Boolean);
      case Kind::Int:
        return TypeRef::Primitive(PrimitiveType::Int32);
      case Kind::Float:
        return TypeRef::Primitive(PrimitiveType::Single);
      case Kind::String:
        return TypeRef::String();
      case Kind::Record:
        return TypeRef::Class(typed.className, std::string(Nrbf::kGameLibrary));
      case Kind::List:
        return TypeRef::SystemClass(typed.value.AsClass().typeName());
      case Kind::Null:
        return TypeRef::Object();
    }
    return TypeRef::Object();
  }

  // Takes the class layout from the map itself. The type's members and the values grow in step,
  // because position alone links the two. One member that fails to read drops the whole record.
  std::optional<Typed> Record(const YAML::Node& node) {
    const YAML::Node name = node["$record"];
    if (!name || !name.IsScalar()) {
      m_diagnostics.Error(At(node), "a record needs '$record: Quillmark.ClassName'");
      return std::nullopt;
    }
    auto type = std::make_shared<Nrbf::ClassType>();
    type->name = name.Scalar();
    type->library = std::string(Nrbf::kGameLibrary);
    std::vector<Value> members;
    for (const auto& entry : node) {
      const std::string member = entry.first.Scalar();
      // Keeping this key would add a member called $record to the class.
      if (member == "$record") continue;
      std::optional<Typed> value = Node(entry.second);
      if (!value) return std::nullopt;
      type->members.push_back({member, Declared(*value)});
      members.push_back(value->value);
    }
    return Typed{Kind::Record, std::make_shared<Nrbf::ClassObject>(type, std::move(members)), type->name};
  }

  std::optional<Typed> List(const YAML::Node& node) {
    std::vector<Typed> items;
    for (const YAML::Node& item : node) {
      std::optional<Typed> typed = Node(item);
      if (!typed) return std::nullopt;
      items.push_back(std::move(*typed));
    }
    // A narrow element type needs one kind throughout, and for records one class too. [1, 2]
    // becomes a list of Int32; [1, 2.5], [1, null] and lists of lists fall back to Object, as does
    // an empty list, which has no item to take a type from.
    bool same = !items.empty();
    for (const Typed& item : items) {
      same = same && item.kind == items[0].kind && item.className == items[0].className && item.kind != Kind::List &&
             item.kind != Kind::Null;
    }
    ElementType element = ElementType::Object();
    if (same) {
      switch (items[0].kind) {
        case Kind::Bool:
          element = ElementType::Primitive(PrimitiveType::Boolean);
          break;
        case Kind::Int:
          element = ElementType::Primitive(PrimitiveType::Int32);
          break;
        case Kind::Float:
          element = ElementType::Primitive(PrimitiveType::Single);
          break;
        case Kind::String:
          element = ElementType::String();
          break;
        case Kind::Record:
          element = ElementType::GameClass(items[0].className);
          break;
        default:
          break;
      }
    }
    std::vector<Value> values;
    for (Typed& item : items) values.push_back(std::move(item.value));
    return Typed{Kind::List, Nrbf::MakeList(element, std::move(values)), same ? items[0].className : ""};
  }

  std::string m_path;
  Diagnostics& m_diagnostics;
};

// BadFile derives from YAML::Exception, so it has to be caught first. It concerns the whole file
// and gets the place 0, 0; other faults carry a mark.
std::optional<YAML::Node> Load(const std::string& path, Diagnostics& diagnostics) {
  try {
    return YAML::LoadFile(path);
  } catch (const YAML::BadFile&) {
    diagnostics.Error({path, 0, 0}, "cannot read the file");
  } catch (const YAML::Exception& fault) {
    diagnostics.Error({path, fault.mark.line + 1, fault.mark.column + 1}, "YAML: " + fault.msg);
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> Write(const Value& root, const std::string& path, Diagnostics& diagnostics) {
  try {
    return Nrbf::Write(root);
  } catch (const std::exception& fault) {
    diagnostics.Error({path, 0, 0}, std::string("cannot encode: ") + fault.what());
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> SettingsSource::Compile(const std::string& path, Diagnostics& diagnostics) {
  std::optional<YAML::Node> root = Load(path, diagnostics);
  if (!root) return std::nullopt;
  if (!root->IsMap()) {
    diagnostics.Error({path, 1, 1}, "the engine settings are a map from setting name to value");
    return std::nullopt;
  }
  GraphReader reader(path, diagnostics);
  EngineSettingsContainer container;
  for (const auto& entry : *root) {
    std::optional<Typed> value = reader.Node(entry.second);
    // The error is already reported, and going on lets later settings report theirs. A required
    // setting skipped here is also named as missing below.
    if (!value) continue;
    // emplace leaves an existing entry alone, so a duplicate key keeps its first value and is
    // reported.
    if (!container.fields().emplace(entry.first.Scalar(), value->value).second) {
      diagnostics.Error(reader.At(entry.first), "the setting \"" + entry.first.Scalar() + "\" appears twice");
    }
  }
  for (const char* required : {"Serialization Mode", "Languages", "Verbose", "Servers"}) {
    if (!container.fields().count(required))
      diagnostics.Error({path, 1, 1}, std::string("missing the setting \"") + required + "\"");
  }
  // Checked only when present, so that a missing mode gives one error and not two.
  if (auto mode = container.fields().find("Serialization Mode"); mode != container.fields().end()) {
    const bool known =
        mode->second.IsString() && (mode->second.AsString() == "Protobuf" || mode->second.AsString() == "NETBinary");
    if (!known) diagnostics.Error({path, 1, 1}, "\"Serialization Mode\" is Protobuf or NETBinary");
  }
  if (diagnostics.HasErrors()) return std::nullopt;
  return Write(container.ToValue(), path, diagnostics);
}

// Takes names and identifiers as text without GraphReader's typing, so an identifier written as 12
// stays the string "12".
std::optional<std::vector<uint8_t>> AchievementsSource::Compile(const std::string& path, Diagnostics& diagnostics) {
  std::optional<YAML::Node> root = Load(path, diagnostics);
  if (!root) return std::nullopt;
  const YAML::Node list = (*root)["achievements"];
  if (!list || !list.IsSequence()) {
    diagnostics.Error({path, 1, 1}, "expected 'achievements': a list of {name, ids: {Platform: identifier}}");
    return std::nullopt;
  }
  // One type object is shared by all the achievement records. The value vectors below must keep
  // its member order: name, then ids.
  auto achievementType = std::make_shared<Nrbf::ClassType>();
  achievementType->name = "Quillmark.Achievement";
  achievementType->library = std::string(Nrbf::kGameLibrary);
  // Stays empty: it only supplies the type name, so that the declared type equals that of the ids
  // dictionaries built in the loop.
  Nrbf::Dictionary sample(ElementType::String(), ElementType::String());
  achievementType->members = {{"name", TypeRef::String()},
                              {"ids", TypeRef::SystemClass(sample.ToValue().AsClass().typeName())}};
  std::vector<Value> values;
  for (const YAML::Node& item : list) {
    if (!item["name"] || !item["ids"] || !item["ids"].IsMap()) {
      diagnostics.Error({path, item.Mark().line + 1, item.Mark().column + 1}, "an achievement needs a name and ids");
      continue;
    }
    Nrbf::Dictionary ids(ElementType::String(), ElementType::String());
    for (const auto& id : item["ids"]) ids.Set(Value::String(id.first.Scalar()), Value::String(id.second.Scalar()));
    values.push_back(std::make_shared<Nrbf::ClassObject>(
        achievementType, std::vector<Value>{Value::String(item["name"].Scalar()), ids.ToValue()}));
  }
  if (diagnostics.HasErrors()) return std::nullopt;
  // The game's objects container, as its persistent-data files use it: an Object[] of records.
  auto containerType = std::make_shared<Nrbf::ClassType>();
  containerType->name = "Quillmark.ObjectsContainer";
  containerType->library = std::string(Nrbf::kGameLibrary);
  containerType->members = {{"objects", TypeRef::ObjectArray()}};
  Value objects = Nrbf::ArrayObject::Single(TypeRef::Object(), std::move(values));
  return Write(std::make_shared<Nrbf::ClassObject>(containerType, std::vector<Value>{std::move(objects)}), path,
               diagnostics);
}

}  // namespace Quillmark::StoryTool
