/*
 * Builds engine objects from a story source for one language at a time. The constructor resolves
 * ids and child links once, since they are the same in every language; Build then makes one object
 * per source entry and places it at its index. BuildObject fills in texts, conditions, links and
 * effects, and BuildEffect copies written field values into a new engine effect through the
 * FromSource visitor. Translate takes objects that Build made from the same source and replaces
 * only what depends on language. The builder keeps a reference to the source, which must outlive
 * it and keep its objects unchanged and in order.
 */
#include "tools/story/StoryBuilder.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "engine/effects/Catalogue.h"
#include "engine/story/CustomPunchline.h"
#include "tools/story/EffectFields.h"
#include "tools/story/TextMarkup.h"

namespace Quillmark::StoryTool {
namespace {

using namespace Quillmark::Effects;

// Sets an effect's fields from the values written in the source; unwritten fields keep the
// engine's construction defaults.
class FromSource final : public EffectFieldVisitor {
 public:
  // Holds references only, so the effect, the language and the index must outlive the visitor;
  // BuildEffect uses it within a single call.
  FromSource(const SourceEffect& effect, const std::string& language, const IdIndex& indices)
      : m_effect(effect), m_language(language), m_indices(indices) {}

  void Visit(std::string_view name, std::string& value) override {
    if (const FieldValue* v = Get(name)) value = v->text;
  }
  void Visit(std::string_view name, std::optional<std::string>& value) override {
    if (const FieldValue* v = Get(name)) value = v->text;
  }
  // One engine integer can come from several source kinds. A counter is stored as its name's hash,
  // an object as its index, and anything else as the number written: a CounterOrInt holding 7
  // gives 7, but one whose text is "counter" gives the symbol's hash.
  void Visit(std::string_view name, int32_t& value) override {
    const FieldValue* v = Get(name);
    if (!v) return;
    if (v->kind == FieldKind::Counter) {
      value = v->symbol.hash;
    } else if (v->kind == FieldKind::CounterOrInt && v->text == "counter") {
      value = v->symbol.hash;
    } else if (v->kind == FieldKind::Object) {
      const int32_t* found = m_indices.Find(v->text);
      // An id without an index throws here, which ends the whole Build or Translate call.
      if (!found) throw std::invalid_argument("no object has the id '" + v->text + "'");
      value = *found;
    } else {
      value = static_cast<int32_t>(v->integer);
    }
  }
  void Visit(std::string_view name, uint8_t& value) override {
    if (const FieldValue* v = Get(name)) value = static_cast<uint8_t>(v->integer);
  }
  void Visit(std::string_view name, bool& value) override {
    if (const FieldValue* v = Get(name)) value = v->boolean;
  }
  void Visit(std::string_view name, float& value) override {
    if (const FieldValue* v = Get(name)) value = v->real;
  }
  void Visit(std::string_view name, char16_t& value) override {
    if (const FieldValue* v = Get(name)) value = v->character;
  }
  void Visit(std::string_view name, std::vector<int32_t>& value) override {
    if (const FieldValue* v = Get(name)) {
      // A written list replaces the engine's default list rather than adding to it.
      value.clear();
      for (const Symbol& symbol : v->symbols) value.push_back(symbol.hash);
    }
  }
  void Visit(std::string_view name, PlayersMask& value) override {
    if (const FieldValue* v = Get(name)) value.SetValue(v->mask);
  }
  void Visit(std::string_view name, std::optional<PlayersMask>& value) override {
    if (const FieldValue* v = Get(name)) value = PlayersMask(v->mask);
  }
  void Visit(std::string_view name, MusicMode& value) override {
    if (const FieldValue* v = Get(name)) value = static_cast<MusicMode>(v->integer);
  }
  void VisitText(std::string_view name, AddNeutralMessage& effect) override {
    const FieldValue* v = Get(name);
    if (!v) return;
    // With no text for this language, the effect keeps the text and dynamic flag it was
    // constructed with.
    if (const std::string* text = v->localized.For(m_language)) {
      StoredText compiled = TextMarkup::Store(*text, m_language);
      effect.SetText(std::move(compiled.text));
      // The flag comes from the same compilation as the text and has to be set along with it.
      effect.hasDynamicText = compiled.dynamic;
    }
  }

 private:
  // Null means the source did not write the field; every Visit above then leaves the engine's
  // value alone.
  const FieldValue* Get(std::string_view name) const {
    auto found = m_effect.fields.find(name);
    return found == m_effect.fields.end() ? nullptr : &found->second;
  }

  const SourceEffect& m_effect;
  const std::string& m_language;
  const IdIndex& m_indices;
};

// Whether the effect holds a text shown to players, which differs from one language to another.
bool ShowsText(const SourceEffect& effect) {
  return std::any_of(effect.fields.begin(), effect.fields.end(),
                     [](const auto& field) { return field.second.kind == FieldKind::Text; });
}

}  // namespace

StoryBuilder::StoryBuilder(const StorySource& source, int slotCount)
    : m_source(source), m_slotCount(slotCount), m_indices(source.objects.size()) {
  // All ids go in before any child is looked up, because a child may be declared later in the
  // source than its parent.
  for (const SourceObject& object : source.objects) {
    if (object.index >= 0) m_indices.Insert(object.id, object.index);
  }
  m_childrenAt.reserve(source.objects.size());
  // Lays the child lists end to end. Lists of [1, 2], none and [0] give m_children 1, 2, 0 and
  // starts 0, 2, 2. Every object adds exactly one start, so m_childrenAt runs parallel to the
  // source's objects.
  for (const SourceObject& object : source.objects) {
    const size_t start = m_children.size();
    for (const std::string& child : object.children) {
      const int32_t* found = m_indices.Find(child);
      if (!found) break;
      m_children.push_back(*found);
    }
    if (m_children.size() - start == object.children.size()) {
      m_childrenAt.push_back(static_cast<std::ptrdiff_t>(start));
    } else {
      // Takes back the children found before the missing one, so that the next object's list
      // starts where this one did.
      m_children.resize(start);
      m_childrenAt.push_back(-1);
    }
  }
}

int32_t StoryBuilder::IndexOf(const std::string& id) const {
  const int32_t* found = m_indices.Find(id);
  if (!found) throw std::invalid_argument("no object has the id '" + id + "'");
  return *found;
}

// Slots follow the object's index, not its place in the source: with three slots and objects at 0
// and 2, slot 1 gets a plain Node.
IStory::ObjectList StoryBuilder::Build(const std::string& language) const {
  IStory::ObjectList objects(static_cast<size_t>(m_slotCount));
  for (size_t position = 0; position < m_source.objects.size(); ++position) {
    const SourceObject& object = m_source.objects[position];
    // Checked before the index is used, as it would otherwise address a slot outside the list.
    if (object.index < 0 || object.index >= m_slotCount) {
      throw std::invalid_argument("object '" + object.id + "' has no index");
    }
    // The position is passed rather than the object because the child starts are looked up by
    // position.
    objects[static_cast<size_t>(object.index)] = BuildObject(position, language);
  }
  // A removed object's index: an inert node that nothing leads to and that offers nothing.
  for (auto& slot : objects) {
    if (!slot) slot = std::make_unique<Node>();
  }
  return objects;
}

// Expects a list from Build over the same source, since it trusts that each index holds the
// matching object and that its effects stand in source order.
void StoryBuilder::Translate(IStory::ObjectList& objects, const std::string& language) const {
  for (const SourceObject& source : m_source.objects) {
    IFictionObject& object = *objects.at(static_cast<size_t>(source.index));
    // The downcast holds because BuildObject makes a Punchline, or a CustomPunchline, for every
    // type except Node.
    if (source.type != ObjectType::Node) SetTexts(static_cast<Punchline&>(object), source, language);
    if (std::none_of(source.effects.begin(), source.effects.end(), ShowsText)) continue;
    // Works on a copy of the list: effects without a text keep their existing pointers, and those
    // with one are replaced at the same position.
    IFictionObject::EffectList effects(object.effects().begin(), object.effects().end());
    for (size_t e = 0; e < source.effects.size(); ++e) {
      if (ShowsText(source.effects[e])) effects[e] = BuildEffect(source.effects[e], language);
    }
    object.SetEffects(std::move(effects));
  }
}

void StoryBuilder::SetTexts(Punchline& line, const SourceObject& source, const std::string& language) {
  bool dynamic = false;
  if (const std::string* text = source.text.For(language)) {
    StoredText compiled = TextMarkup::Store(*text, language);
    line.SetText(std::move(compiled.text));
    dynamic = compiled.dynamic;
  } else {
    // Cleared explicitly, as Translate passes lines that still hold another language's text; the
    // missing button below is reset for the same reason.
    line.SetText({});
  }
  if (const std::string* button = source.button.For(language)) {
    StoredText compiled = TextMarkup::Store(*button, language);
    line.SetButtonText(std::move(compiled.text));
    // One flag covers both texts, so a dynamic button alone is enough to set it.
    dynamic = dynamic || compiled.dynamic;
  } else {
    line.SetButtonText(std::nullopt);
  }
  line.SetHasDynamicText(dynamic);
}

std::unique_ptr<IFictionObject> StoryBuilder::BuildObject(size_t position, const std::string& language) const {
  const SourceObject& source = m_source.objects[position];
  std::unique_ptr<FictionObject> object;
  if (source.type == ObjectType::Node) {
    object = std::make_unique<Node>();
  } else {
    std::unique_ptr<Punchline> line;
    if (source.type == ObjectType::Custom) {
      auto custom = std::make_unique<CustomPunchline>();
      // The engine's value is shifted by one to leave 0 for no recipient: unset gives 0, recipient
      // 0 gives 1 and recipient 1 gives 2.
      custom->recipient = static_cast<int8_t>(source.recipient ? *source.recipient + 1 : 0);
      // An unwritten skin leaves the engine's own default in place.
      if (!source.skin.empty()) custom->skin = source.skin;
      custom->appears = source.appears;
      custom->botPriority = source.bot;
      line = std::move(custom);
    } else {
      line = std::make_unique<Punchline>();
    }
    line->neutral = source.neutral;
    SetTexts(*line, source, language);
    object = std::move(line);
  }
  std::span<const int32_t> children;
  if (const std::ptrdiff_t at = m_childrenAt[position]; at >= 0) {
    // The run's length is not stored; it equals the number of child ids in the source, which the
    // constructor checked before recording a start.
    children = std::span<const int32_t>(m_children).subspan(static_cast<size_t>(at), source.children.size());
  } else {
    for (const std::string& child : source.children) IndexOf(child);  // throws for the missing one
  }
  std::vector<Tag> tags;
  tags.reserve(source.tags.size());
  for (const TagCondition& tag : source.tags) tags.push_back(Tag{tag.tag.hash, tag.inverse});
  std::vector<Counter> counters;
  counters.reserve(source.counters.size());
  for (const CounterCondition& c : source.counters) counters.push_back(Counter{c.counter.hash, c.symbol, c.value});
  IFictionObject::EffectList effects;
  effects.reserve(source.effects.size());
  for (const SourceEffect& effect : source.effects) effects.push_back(BuildEffect(effect, language));
  // The object's four arrays in its one block at once.
  object->SetArrays(ObjectArrays(children, tags, counters, effects));
  object->SetIsPlayerInput(source.input);
  object->SetPriority(source.priority);
  object->SetOnlyOnce(source.once);
  object->mask().SetValue(source.players);
  return object;
}

std::shared_ptr<Effect> StoryBuilder::BuildEffect(const SourceEffect& source, const std::string& language) const {
  std::shared_ptr<Effect> effect = EffectFields::Create(source.className);
  // Creation yields null for a class name it does not know; this must be caught before the visitor
  // dereferences the effect.
  if (!effect) throw std::invalid_argument("unknown effect '" + source.className + "'");
  FromSource visitor(source, language, m_indices);
  EffectFields::Visit(*effect, visitor);
  // The delay sits on the source effect itself, outside its field map, so the visitor does not
  // carry it.
  effect->delayed = source.delayed;
  return effect;
}

}  // namespace Quillmark::StoryTool
