/*
 * Writes the YAML text of a random story source from a seed, an object count and a file name.
 * Source lays out the objects one by one and asks Writer for random numbers, names and effects;
 * Writer takes effect classes and fields from the catalogue. Every choice draws from the same
 * generator, so adding, removing or moving a draw changes everything written after it for the same
 * seed.
 */
#include "tools/story/StoryGenerator.h"

#include <random>
#include <sstream>

#include "tools/story/EffectCatalogue.h"

namespace Quillmark::StoryTool {
namespace {

class Writer {
 public:
  explicit Writer(uint32_t seed) : m_random(seed) {}

  // Gives 0 to n - 1, both included; n must be at least 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

  // Only twelve names exist per prefix, such as c0 to c11, so conditions and effects often meet on
  // the same counter or tag.
  std::string Name(const char* prefix) { return std::string(prefix) + std::to_string(Below(12)); }

  std::string Field(const EffectFieldInfo& field) {
    switch (field.kind) {
      case FieldKind::String:
        return "res_" + std::to_string(Below(50));
      case FieldKind::Text: {
        // Drawn once and reused, so that all three languages carry the same placeholder.
        const std::string counter = "{counter:" + Name("c") + "}";
        return "{English: \"Note " + counter + "\", French: \"Note fr " + counter + "\", German: \"Notiz " + counter +
               "\"}";
      }
      case FieldKind::Int:
        return std::to_string(Below(200) - 100);
      case FieldKind::Byte:
        return std::to_string(Below(256));
      case FieldKind::Bool:
        return Below(2) ? "true" : "false";
      case FieldKind::Char: {
        static const char* s_chars[] = {"\"+\"", "\"-\"", "\"=\"", "\"*\"", "\"\xC3\xB7\"", "l", "c", "n"};
        return s_chars[Below(8)];
      }
      case FieldKind::Float:
        // Steps of a hundredth from 0 to 1: a draw of 37 gives "0.370000".
        return std::to_string(Below(101) / 100.0);
      case FieldKind::Tags:
        return "[" + Name("t") + ", " + Name("t") + "]";
      case FieldKind::Counter:
        return Name("c");
      case FieldKind::Counters:
        return "[" + Name("c") + "]";
      case FieldKind::CounterOrInt:
        return std::to_string(Below(10));
      case FieldKind::Mask: {
        // Stays within players 0 and 1, matching the "players: 2" in the header.
        static const char* s_masks[] = {"all", "[0]", "[1]", "[0, 1]"};
        return s_masks[Below(4)];
      }
      case FieldKind::MusicMode:
        return Below(2) ? "Loop" : "Interlude";
      case FieldKind::Object:
        // Object o0 is present in every generated source, so the reference resolves.
        return "o0";
    }
    return "0";
  }

  // Uses e to pick a class, wrapping round the catalogue, and returns one flow-style mapping.
  std::string Effect(int e) {
    const auto& all = EffectCatalogue::All();
    const EffectInfo* info = nullptr;
    // Steps past entries with a negative subtype. With 10 entries, e = 12 starts at entry 2 and
    // moves to 3 if 2 is negative. The loop needs at least one entry with a subtype of 0 or more
    // to end.
    for (int tries = 0; !info || info->subtype < 0; ++tries)
      info = &all[static_cast<size_t>((e + tries) % static_cast<int>(all.size()))];
    std::string text = "{effect: " + std::string(info->className);
    if (Below(5) == 0) text += ", delayed: " + std::to_string(1 + Below(3));
    // Decided before the fields are walked, so the flag and the value agree whichever of them the
    // catalogue lists first.
    const bool fromCounter = Below(2) == 0;
    for (const EffectFieldInfo& field : info->fields) {
      // valueIsCounter decides what effectValue holds, so the two are written together.
      if (field.name == "valueIsCounter") {
        if (fromCounter) text += ", valueIsCounter: true";
        continue;
      }
      if (field.kind == FieldKind::CounterOrInt) {
        text += ", effectValue: " + (fromCounter ? Name("c") : std::to_string(Below(10)));
        continue;
      }
      // About one field in four is left out, which exercises the defaults; LoadFile keeps all of
      // its fields.
      if (Below(4) == 0 && info->className != "LoadFile") continue;
      text += ", " + std::string(field.name) + ": " + Field(field);
    }
    return text + "}";
  }

 private:
  std::mt19937 m_random;
};

}  // namespace

std::string StoryGenerator::Source(const Options& options) {
  Writer w(options.seed);
  std::ostringstream out;
  out << "file: " << options.file << "\nplayers: 2\nlanguages: [English, French, German]\nobjects:\n";
  // At least two objects, so that the chain below never links an object straight to itself.
  const int n = std::max(options.objects, 2);
  int effectCounter = 0;
  for (int i = 0; i < n; ++i) {
    out << "  - id: o" << i << "\n";
    // 0 is a node and is used for the first object only; 1 is a line; 2 and 3 write no type, and
    // only 3 adds the recipient, skin, appears and bot settings.
    const int kind = i == 0 ? 0 : 1 + w.Below(3);
    if (kind == 0) out << "    type: node\n";
    if (kind == 1) out << "    type: line\n";
    if (i == 0) {
      // The first object always gets the fixed tag Start in place of random ones, and never a
      // counter condition.
      out << "    tags: [Start]\n";
    } else if (w.Below(3) == 0) {
      // The negated tag is quoted because YAML would read a bare leading "!" as a type tag.
      out << "    tags: [" << w.Name("t") << ", \"!" << w.Name("t") << "\"]\n";
    }
    if (i > 0 && w.Below(4) == 0) out << "    counters: [\"" << w.Name("c") << " >= " << w.Below(5) << "\"]\n";
    if (w.Below(2)) out << "    input: true\n    players: [" << (i % 2) << "]\n";
    if (w.Below(4) == 0) out << "    priority: " << w.Below(256) << "\n";
    if (w.Below(6) == 0) out << "    once: true\n";
    if (kind != 0) {
      // Every language shows the same values, in an order of its own.
      const std::string counter = "{counter:" + w.Name("c") + "}";
      const std::string coded = "{coded:w" + std::to_string(w.Below(5)) + "}";
      const std::string name = "{name:" + std::to_string(1 + w.Below(2)) + "}";
      out << "    text: {English: \"Line " << i << " has " << counter << " and " << coded << ", " << name
          << "\", French: \"Ligne " << i << ", " << name << " : " << coded << " " << counter << "\", German: \"Zeile "
          << i << " " << counter << coded << name << "\"}\n";
      if (w.Below(3) == 0) out << "    button: \"Choice " << i << "\"\n";
      if (w.Below(5) == 0) out << "    neutral: true\n";
    }
    if (kind == 3) {
      if (w.Below(2)) out << "    recipient: " << w.Below(3) << "\n";
      if (w.Below(2)) out << "    skin: Skin" << w.Below(4) << "\n";
      if (w.Below(5) == 0) out << "    appears: false\n";
      if (w.Below(3) == 0) out << "    bot: " << 1 + w.Below(255) << "\n";
    }
    // A chain keeps every object reachable; a few links jump ahead or back.
    out << "    children: [o" << (i + 1) % n;
    // The modulo closes the chain into a ring: with three objects, o2 leads back to o0. This extra
    // link is drawn from all objects, so it may repeat the chain's own child or point at the
    // object itself.
    if (w.Below(3) == 0) out << ", o" << w.Below(n);
    out << "]\n";
    if (w.Below(2)) {
      out << "    effects:\n";
      // The counter runs on across objects, so successive effects move through the catalogue
      // instead of starting again at its first entry.
      for (int e = 0, count = 1 + w.Below(3); e < count; ++e) out << "      - " << w.Effect(effectCounter++) << "\n";
    }
  }
  return out.str();
}

}  // namespace Quillmark::StoryTool
