/*
 * Turns loaded story objects back into an editable StorySource. The first language's list supplies
 * the structure (tags, counters, children, effects), while the other lists are read only for their
 * texts, matched by object and effect position. Stored hashes become names again through the index
 * lock where it knows them, and object indices become ids. Each effect is visited twice, once as
 * loaded and once as a fresh default, so that only the fields that differ reach the source.
 */
#include "tools/story/Decompiler.h"

#include <stdexcept>
#include <unordered_map>

#include "engine/effects/Catalogue.h"
#include "engine/story/CustomPunchline.h"
#include "platform/Hash.h"
#include "tools/story/EffectCatalogue.h"
#include "tools/story/EffectFields.h"
#include "tools/story/TextMarkup.h"
#include "tools/story/Utf.h"

namespace Quillmark::StoryTool {
namespace {

using namespace Quillmark::Effects;

class Names {
 public:
  explicit Names(const IndexLock* lock) {
    if (!lock) return;
    // If two names share a hash, emplace keeps the first one in the lock's order.
    for (const std::string& name : lock->names()) m_byHash.emplace(Platform::StringToHash(name), name);
  }
  Symbol Of(int32_t hash) const {
    auto found = m_byHash.find(hash);
    // An unknown hash, or any hash when there is no lock, stays a bare hash symbol, so the value
    // itself is not lost.
    return found == m_byHash.end() ? Symbol::FromHash(hash) : Symbol::FromName(found->second);
  }

 private:
  std::unordered_map<int32_t, std::string> m_byHash;
};

// Reads an effect's fields into source values, keyed by field name.
class ToSource final : public EffectFieldVisitor {
 public:
  ToSource(const EffectInfo& info, const Names& names, const std::vector<std::string>& ids)
      : m_info(info), m_names(names), m_ids(ids) {}

  std::map<std::string, FieldValue, std::less<>> values;
  // The text of an AddNeutralMessage, in the engine's form, and whether it is dynamic.
  std::optional<std::string> text;
  bool dynamic = false;

  void Visit(std::string_view name, std::string& value) override { Put(name).text = value; }
  void Visit(std::string_view name, std::optional<std::string>& value) override {
    // An unset optional makes no entry in values, so the field is left out of the source.
    if (value) Put(name).text = *value;
  }
  void Visit(std::string_view name, int32_t& value) override {
    FieldValue& v = Put(name);
    switch (v.kind) {
      case FieldKind::Counter:
        v.symbol = m_names.Of(value);
        break;
      case FieldKind::CounterOrInt:
        // A counter when valueIsCounter says so, whichever of the two is visited first.
        v.integer = value;
        // The number may turn out to be a counter hash, but the flag that says so can come later
        // in the visit. The name is remembered so that either order ends the same: flag first
        // converts here, number first converts when the flag arrives.
        m_counterOrInt.push_back(std::string(name));
        if (m_valueIsCounter) ReadCountersOrInts();
        break;
      case FieldKind::Object:
        // Object fields hold an index. With ids {intro, end}, 1 becomes end, while 5 or -1 falls
        // outside the list and becomes o5 or o-1.
        v.text = value >= 0 && static_cast<size_t>(value) < m_ids.size() ? m_ids[static_cast<size_t>(value)]
                                                                         : "o" + std::to_string(value);
        break;
      default:
        v.integer = value;
        break;
    }
  }
  void Visit(std::string_view name, uint8_t& value) override { Put(name).integer = value; }
  void Visit(std::string_view name, bool& value) override {
    // An AddNeutralMessage's flag is not written: its text's markup says it (VisitText).
    if (name == "hasDynamicText") return;
    Put(name).boolean = value;
    if (name == "valueIsCounter" && value) {
      m_valueIsCounter = true;
      ReadCountersOrInts();
    }
  }
  void Visit(std::string_view name, float& value) override { Put(name).real = value; }
  void Visit(std::string_view name, char16_t& value) override { Put(name).character = value; }
  void Visit(std::string_view name, std::vector<int32_t>& value) override {
    FieldValue& v = Put(name);
    for (int32_t hash : value) v.symbols.push_back(m_names.Of(hash));
  }
  void Visit(std::string_view name, PlayersMask& value) override { Put(name).mask = value.value(); }
  void Visit(std::string_view name, std::optional<PlayersMask>& value) override {
    if (value) Put(name).mask = value->value();
  }
  void Visit(std::string_view name, MusicMode& value) override { Put(name).integer = static_cast<int64_t>(value); }
  void VisitText(std::string_view, AddNeutralMessage& effect) override {
    text = effect.text();
    dynamic = effect.hasDynamicText;
  }

 private:
  // Moves each remembered number into a symbol. A value of 77 becomes the symbol for hash 77, the
  // text "counter" and the integer 0.
  void ReadCountersOrInts() {
    for (const std::string& name : m_counterOrInt) {
      FieldValue& v = values[name];
      // The text marks a field already converted. This method can run more than once, and a second
      // pass would read the zeroed integer and overwrite the symbol with the one for hash 0.
      if (v.text == "counter") continue;
      v.symbol = m_names.Of(static_cast<int32_t>(v.integer));
      v.text = "counter";
      v.integer = 0;
    }
  }

  FieldValue& Put(std::string_view name) {
    FieldValue& v = values[std::string(name)];
    const EffectFieldInfo* field = m_info.Field(name);
    // A field the catalogue does not list is treated as a plain integer kind. The kind must be set
    // before the caller goes on, because the int32_t visit switches on it.
    v.kind = field ? field->kind : FieldKind::Int;
    return v;
  }

  const EffectInfo& m_info;
  const Names& m_names;
  const std::vector<std::string>& m_ids;
  bool m_valueIsCounter = false;
  std::vector<std::string> m_counterOrInt;
};

// The kind is not compared, since both sides were visited with the same EffectInfo. Symbols are
// compared by hash, so a known name makes no difference.
bool SameValue(const FieldValue& a, const FieldValue& b) {
  return a.boolean == b.boolean && a.integer == b.integer && a.real == b.real && a.text == b.text &&
         a.character == b.character && a.symbol.hash == b.symbol.hash && a.symbols == b.symbols && a.mask == b.mask;
}

void AddText(LocalizedText& into, const std::string& language, const std::string& stored, bool dynamic) {
  into.byLanguage[language] = TextMarkup::Decompile(stored, dynamic);
}

// A text identical in every language is written once.
void Fold(LocalizedText& text, size_t languages) {
  // A text missing in some language keeps its per-language entries, as folding it would give that
  // language a text it never had.
  if (text.byLanguage.size() != languages || languages == 0) return;
  const std::string& first = text.byLanguage.begin()->second;
  for (const auto& [language, value] : text.byLanguage) {
    if (value != first) return;
  }
  // Copied because first refers into the map that the next line clears.
  std::string shared = first;
  text.byLanguage.clear();
  text.byLanguage[""] = shared;
}

}  // namespace

StorySource Decompiler::Decompile(const Input& input) {
  if (input.objectsByLanguage.empty()) throw std::invalid_argument("no language file to decompile");
  StorySource source;
  source.file = input.file;
  source.players = input.players;
  source.languages = input.languages;
  const IStory::ObjectList& base = *input.objectsByLanguage[0];
  for (const IStory::ObjectList* objects : input.objectsByLanguage) {
    // Objects are matched by position across languages, so unequal sizes would pair the wrong ones
    // or read past an end.
    if (objects->size() != base.size()) {
      throw std::invalid_argument("the language files of " + input.file + " hold different numbers of objects");
    }
  }
  std::vector<std::string> ids(base.size());
  std::vector<bool> hole(base.size(), false);
  for (size_t i = 0; i < base.size(); ++i) {
    const bool locked = input.lock && i < input.lock->ids().size();
    ids[i] = locked ? input.lock->ids()[i] : "o" + std::to_string(i);
    // An empty id in the lock marks a retired index. With lock ids {a, empty, c} and four objects,
    // slot 1 is a hole and slot 3, beyond the lock, is named o3.
    hole[i] = locked && ids[i].empty();
  }
  const Names names(input.lock);
  for (size_t i = 0; i < base.size(); ++i) {
    if (hole[i]) continue;
    const IFictionObject& object = *base[i];
    SourceObject out;
    out.id = ids[i];
    // Holes are skipped in the output, so an object's place in source.objects can be lower than
    // its index; the index is kept explicitly.
    out.index = static_cast<int>(i);
    out.input = object.isPlayerInput();
    out.players = object.mask().value();
    out.priority = object.priority();
    out.once = object.onlyOnce();
    for (const Tag& tag : object.hashedTags()) out.tags.push_back({names.Of(tag.hash), tag.inverse});
    for (const Counter& counter : object.counters()) {
      out.counters.push_back({names.Of(counter.hash), counter.symbol, counter.value, {}});
    }
    for (int32_t child : object.children()) {
      out.children.push_back(child >= 0 && static_cast<size_t>(child) < ids.size() ? ids[static_cast<size_t>(child)]
                                                                                   : "o" + std::to_string(child));
    }
    out.type = ObjectType::Node;
    // Tested before Punchline, because the text block below treats a custom line as a Punchline
    // too and the more specific type has to win.
    if (auto* custom = dynamic_cast<const CustomPunchline*>(&object)) {
      out.type = ObjectType::Custom;
      // The recipient is stored one higher than in the source: 3 becomes 2, and 0 or less leaves
      // the field at its default.
      if (custom->recipient > 0) out.recipient = custom->recipient - 1;
      out.skin = custom->skin.value_or("");
      out.appears = custom->appears;
      out.bot = custom->botPriority;
    } else if (dynamic_cast<const Punchline*>(&object)) {
      out.type = ObjectType::Line;
    }
    if (auto* line = dynamic_cast<const Punchline*>(&object)) {
      out.neutral = line->neutral;
      for (size_t l = 0; l < input.languages.size() && l < input.objectsByLanguage.size(); ++l) {
        auto* localized = dynamic_cast<const Punchline*>((*input.objectsByLanguage[l])[i].get());
        // A null cast means that this language holds another kind of object at the same index.
        if (!localized) throw std::invalid_argument("object " + std::to_string(i) + " differs between languages");
        AddText(out.text, input.languages[l], localized->GetRawText(), localized->hasDynamicText());
        if (localized->GetRawButtonText()) {
          AddText(out.button, input.languages[l], *localized->GetRawButtonText(), localized->hasDynamicText());
        }
      }
      Fold(out.text, input.languages.size());
      Fold(out.button, input.languages.size());
    }
    for (size_t e = 0; e < object.effects().size(); ++e) {
      Effect& effect = *object.effects()[e];
      const EffectInfo* info = EffectCatalogue::Find(effect.TypeName());
      // A fresh effect of the same class supplies the default values to compare with.
      std::shared_ptr<Effect> defaults = EffectFields::Create(effect.TypeName());
      if (!info || !defaults) throw std::invalid_argument("unknown effect class " + std::string(effect.TypeName()));
      SourceEffect outEffect;
      outEffect.className = std::string(effect.TypeName());
      outEffect.delayed = effect.delayed;
      ToSource actual(*info, names, ids);
      EffectFields::Visit(effect, actual);
      ToSource initial(*info, names, ids);
      EffectFields::Visit(*defaults, initial);
      for (auto& [name, value] : actual.values) {
        auto d = initial.values.find(name);
        // A field is written when it differs from the default or has no default entry, as with an
        // optional that only the loaded effect sets.
        if (d == initial.values.end() || !SameValue(d->second, value)) outEffect.fields[name] = value;
      }
      if (actual.text) {
        FieldValue text;
        text.kind = FieldKind::Text;
        for (size_t l = 0; l < input.languages.size() && l < input.objectsByLanguage.size(); ++l) {
          const IFictionObject& localized = *(*input.objectsByLanguage[l])[i];
          // A language whose effect is absent or of another class adds no text. The count then
          // falls short and Fold keeps the entries apart.
          auto* message = e < localized.effects().size()
                              ? dynamic_cast<const AddNeutralMessage*>(localized.effects()[e].get())
                              : nullptr;
          if (message && message->text())
            AddText(text.localized, input.languages[l], *message->text(), message->hasDynamicText);
        }
        Fold(text.localized, input.languages.size());
        // The text is written whenever VisitText found one, without a comparison with the default.
        outEffect.fields["m_text"] = text;
      }
      out.effects.push_back(std::move(outEffect));
    }
    source.objects.push_back(std::move(out));
  }
  return source;
}

}  // namespace Quillmark::StoryTool
