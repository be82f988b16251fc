/*
 * Builds the list of effect classes and their fields once, on first use, and looks classes and
 * fields up in it. A collector walks the fields of a default-made effect and turns the C++ type of
 * each into a field kind; a small table then replaces the kinds a type cannot express. Callers get
 * references and pointers into that one static list, which nothing here changes after it is built.
 */
#include "tools/story/EffectCatalogue.h"

#include "tools/story/EffectFields.h"

namespace Quillmark::StoryTool {

// choices: "n=none l=loop c=clamp" -> the values before '=', shown with their meaning after it.
std::vector<std::string> EffectFieldInfo::Choices(bool described) const {
  std::vector<std::string> out;
  for (size_t start = 0; start < choices.size();) {
    size_t end = choices.find(' ', start);
    if (end == std::string_view::npos) end = choices.size();
    const std::string_view choice = choices.substr(start, end - start);
    // Searching from the second character keeps a choice that is itself "=": "+ - * =" gives four
    // values, while "n=none" gives "n", or "n (none)" when described.
    const size_t equals = choice.find('=', 1);
    if (equals == std::string_view::npos)
      out.emplace_back(choice);
    else if (described)
      out.push_back(std::string(choice.substr(0, equals)) + " (" + std::string(choice.substr(equals + 1)) + ")");
    else
      out.emplace_back(choice.substr(0, equals));
    start = end + 1;
  }
  return out;
}

// The pointer leads into this object's own vector, so it holds only as long as that vector is
// unchanged; null means the class has no such field.
const EffectFieldInfo* EffectInfo::Field(std::string_view name) const {
  for (const EffectFieldInfo& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

namespace {

constexpr AuthoringKind kAuthoringKinds[] = {
    {"ActivateCounter", "hash", FieldKind::Counter},
    {"ActivateCounter", "effectValue", FieldKind::CounterOrInt},
    {"ActivateCounter", "behavior", FieldKind::Char, "n=none l=loop c=clamp"},
    {"DeactivateCounters", "hashedCounters", FieldKind::Counters},
    {"UpdateCounter", "hash", FieldKind::Counter},
    {"UpdateCounter", "effectValue", FieldKind::CounterOrInt},
    {"UpdateCounter", "operatorToUse", FieldKind::Char, "+ - * = \xC3\xB7"},
    {"UpdateBotPriority", "targetPunchlineId", FieldKind::Object},
};

// Collects a class's fields in the catalogue's order, each with the kind its type gives.
class FieldCollector final : public EffectFieldVisitor {
 public:
  explicit FieldCollector(std::string_view className) : m_className(className) {}
  std::vector<EffectFieldInfo> fields;

  void Visit(std::string_view name, std::string&) override { Add(name, FieldKind::String); }
  void Visit(std::string_view name, std::optional<std::string>&) override { Add(name, FieldKind::String); }
  void Visit(std::string_view name, int32_t&) override { Add(name, FieldKind::Int); }
  void Visit(std::string_view name, uint8_t&) override { Add(name, FieldKind::Byte); }
  // A message's dynamic-text flag is not the author's to set: it travels with the text.
  void Visit(std::string_view name, bool&) override {
    if (name != "hasDynamicText") Add(name, FieldKind::Bool);
  }
  void Visit(std::string_view name, float&) override { Add(name, FieldKind::Float); }
  void Visit(std::string_view name, char16_t&) override { Add(name, FieldKind::Char); }
  void Visit(std::string_view name, std::vector<int32_t>&) override { Add(name, FieldKind::Tags); }
  void Visit(std::string_view name, PlayersMask&) override { Add(name, FieldKind::Mask); }
  void Visit(std::string_view name, std::optional<PlayersMask>&) override { Add(name, FieldKind::Mask); }
  void Visit(std::string_view name, Effects::MusicMode&) override { Add(name, FieldKind::MusicMode); }
  void VisitText(std::string_view name, Effects::AddNeutralMessage&) override { Add(name, FieldKind::Text); }

 private:
  // The type's kind is the default, and a row with the same class and field replaces it together
  // with the choices: "hash" of "UpdateCounter" ends as Counter, whatever kind its overload
  // passed. The name is kept as a view, so its characters must outlive the catalogue.
  void Add(std::string_view name, FieldKind kind) {
    EffectFieldInfo field{name, kind};
    for (const AuthoringKind& known : kAuthoringKinds)
      if (known.className == m_className && known.field == name) field = {name, known.kind, known.choices};
    fields.push_back(field);
  }

  std::string_view m_className;
};

}  // namespace

std::span<const AuthoringKind> AuthoringKinds() { return kAuthoringKinds; }

const std::vector<EffectInfo>& EffectCatalogue::All() {
  static const std::vector<EffectInfo> s_effects = [] {
    std::vector<EffectInfo> all;
    Effects::ForEachEffectClass([&]<class E>() {
      // The visitor takes references to fields, so it needs a real effect to walk; the collector
      // ignores the values.
      E effect;
      FieldCollector collector(E::Name);
      E::Fields(collector, effect);
      all.push_back({E::Name, E::Subtype, std::move(collector.fields)});
    });
    return all;
  }();
  return s_effects;
}

// Compares whole names, case included, and returns null for a class outside the catalogue.
const EffectInfo* EffectCatalogue::Find(std::string_view className) {
  for (const EffectInfo& info : All()) {
    if (info.className == className) return &info;
  }
  return nullptr;
}

}  // namespace Quillmark::StoryTool
