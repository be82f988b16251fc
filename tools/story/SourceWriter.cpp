/*
 * Turns a story source model into YAML text, appending to one string stream from the file header
 * through the cast to each object in turn. Write drives the work and leaves out optional parts
 * that hold their default, so whatever reads the text must supply the same defaults. Ids, symbol
 * names and texts go through Scalar, which falls back on Quoted when a plain YAML word could be
 * misread. WriteEffect takes an effect's fields in catalogue order and changes layout when one of
 * them is a localized text.
 */
#include "tools/story/SourceWriter.h"

#include <cstdio>
#include <regex>
#include <sstream>

#include "tools/story/EffectCatalogue.h"
#include "tools/story/Utf.h"

namespace Quillmark::StoryTool {
namespace {

// A YAML scalar: plain when it reads back as the same string, else double-quoted.
std::string Scalar(const std::string& text) {
  // The first character must be a letter or underscore, so "12", "-3" and an empty string are
  // quoted and cannot come back as a number or null. Spaces, colons, commas and non-ASCII bytes
  // also force quotes.
  static const std::regex s_plain(R"(^[A-Za-z_][A-Za-z0-9_./\-]*$)");
  // YAML parsers may read these words as booleans or null, in any letter case: an id "No" has to
  // be written "\"No\"" to stay a string.
  static const std::regex s_reserved(R"(^(true|false|yes|no|null|on|off|y|n|~)$)", std::regex::icase);
  if (std::regex_match(text, s_plain) && !std::regex_match(text, s_reserved)) return text;
  return SourceWriter::Quoted(text);
}

// Bit p stands for player p: mask 5 gives "[0, 2]" and mask 0 gives "[]". Only -1, with all 32
// bits set, becomes "all".
std::string Players(int32_t mask) {
  if (mask == -1) return "all";
  std::string out = "[";
  for (int p = 0; p < 32; ++p) {
    // The size is 1 while only the bracket is there, so the comma starts with the second player.
    // The mask is tested as unsigned so that bit 31 is an ordinary bit.
    if (static_cast<uint32_t>(mask) & (1u << p)) out += (out.size() > 1 ? ", " : "") + std::to_string(p);
  }
  return out + "]";
}

std::string Symbols(const std::vector<Symbol>& symbols) {
  std::string out = "[";
  for (size_t i = 0; i < symbols.size(); ++i) out += (i ? ", " : "") + Scalar(symbols[i].name);
  return out + "]";
}

// The model holds the comparison as one UTF-16 character; the text spells the two non-ASCII ones
// in ASCII, so U+2265 with counter "gold" and value 3 gives "gold >= 3".
std::string Condition(const CounterCondition& c) {
  std::string symbol;
  switch (c.symbol) {
    case u'<':
      symbol = "<";
      break;
    case u'>':
      symbol = ">";
      break;
    case u'=':
      symbol = "=";
      break;
    case u'\u2264':
      symbol = "<=";
      break;
    case u'\u2265':
      symbol = ">=";
      break;
    default:
      symbol = "?";
      break;
  }
  // The spaces never match the plain form, so a condition always comes out double-quoted, which
  // also keeps it whole inside the flow list.
  return Scalar(c.counter.name + " " + symbol + " " + std::to_string(c.value));
}

// Writes nothing for an empty text. A text whose sole entry has the empty language key becomes one
// scalar after the key; otherwise each language gets its own line, two spaces deeper.
void WriteText(std::ostringstream& out, const std::string& indent, const std::string& key, const LocalizedText& text) {
  if (text.empty()) return;
  if (text.byLanguage.size() == 1 && text.byLanguage.count("")) {
    out << indent << key << ": " << Scalar(text.byLanguage.at("")) << "\n";
    return;
  }
  out << indent << key << ":\n";
  for (const auto& [language, value] : text.byLanguage) {
    // The empty key is spelled "all" when it stands beside other languages.
    out << indent << "  " << Scalar(language.empty() ? "all" : language) << ": " << Scalar(value) << "\n";
  }
}

std::string FieldText(const FieldValue& v) {
  switch (v.kind) {
    case FieldKind::String:
    case FieldKind::Object:
      return Scalar(v.text);
    case FieldKind::Int:
    case FieldKind::Byte:
      return std::to_string(v.integer);
    case FieldKind::Bool:
      return v.boolean ? "true" : "false";
    case FieldKind::Char:
      return Scalar(Utf16ToUtf8(std::u16string(1, v.character)));
    case FieldKind::Float: {
      std::ostringstream number;
      // Nine significant digits are enough for any finite 32-bit float to read back as the same
      // value.
      number.precision(9);
      number << v.real;
      return number.str();
    }
    case FieldKind::Tags:
    case FieldKind::Counters:
      return Symbols(v.symbols);
    case FieldKind::Counter:
      return Scalar(v.symbol.name);
    case FieldKind::CounterOrInt:
      // The text "counter" marks a value that names a counter; otherwise the integer is what
      // counts.
      return v.text == "counter" ? Scalar(v.symbol.name) : std::to_string(v.integer);
    case FieldKind::Mask:
      return Players(v.mask);
    case FieldKind::MusicMode:
      return v.integer == 1 ? "Interlude" : "Loop";
    // WriteEffect sends localized texts to WriteText, since they may take several lines and do not
    // fit this one-string form.
    case FieldKind::Text:
      return "";
  }
  return "";
}

// Builds the one-line flow form first and drops it if a text field turns up, then writes the same
// fields again in block form. An effect the catalogue does not know gets only its class name and
// delay, because fields are reached through the catalogue.
void WriteEffect(std::ostringstream& out, const SourceEffect& effect) {
  const EffectInfo* info = EffectCatalogue::Find(effect.className);
  std::string line = "      - {effect: " + effect.className;
  if (effect.delayed) line += ", delayed: " + std::to_string(effect.delayed);
  const FieldValue* text = nullptr;
  // Catalogue order keeps the output stable and readable.
  if (info) {
    for (const EffectFieldInfo& field : info->fields) {
      auto found = effect.fields.find(std::string(field.name));
      if (found == effect.fields.end()) continue;
      if (found->second.kind == FieldKind::Text) {
        text = &found->second;
        continue;
      }
      line += ", " + std::string(field.name) + ": " + FieldText(found->second);
    }
  }
  if (!text) {
    out << line << "}\n";
    return;
  }
  // A localized text needs block style.
  out << "      - effect: " << effect.className << "\n";
  if (effect.delayed) out << "        delayed: " << int(effect.delayed) << "\n";
  // A text was found, which can only happen through the catalogue entry, so info is not null here.
  for (const EffectFieldInfo& field : info->fields) {
    auto found = effect.fields.find(std::string(field.name));
    if (found == effect.fields.end()) continue;
    if (found->second.kind == FieldKind::Text) {
      WriteText(out, "        ", std::string(field.name), found->second.localized);
    } else {
      out << "        " << field.name << ": " << FieldText(found->second) << "\n";
    }
  }
}

}  // namespace

std::string SourceWriter::Quoted(const std::string& text) {
  std::string out = "\"";
  // Bytes are taken as unsigned: a signed char would make UTF-8 bytes from 0x80 up negative, and
  // they would fall into the control-character branch below instead of passing through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          char buffer[8];
          // Two hex digits, as YAML's \x escape requires: byte 0x1B becomes \x1B.
          std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string SourceWriter::Write(const StorySource& source) {
  std::ostringstream out;
  out << "file: " << Scalar(source.file) << "\n";
  out << "players: " << source.players << "\n";
  out << "languages: [";
  for (size_t i = 0; i < source.languages.size(); ++i) out << (i ? ", " : "") << Scalar(source.languages[i]);
  out << "]\n";
  if (source.cutscene) out << "cutscene: true\n";
  if (source.cast) {
    out << "cast:\n";
    if (!source.cast->players.empty()) out << "  players:\n";
    for (const CastPlayer& player : source.cast->players) {
      out << "    -\n";
      WriteText(out, "      ", "name", player.name);
      WriteText(out, "      ", "character", player.character);
    }
    if (!source.cast->speakers.empty()) out << "  speakers:\n";
    for (const CastSpeaker& speaker : source.cast->speakers) WriteText(out, "    ", Scalar(speaker.skin), speaker.name);
  }
  out << "objects:\n";
  for (const SourceObject& o : source.objects) {
    out << "  - id: " << Scalar(o.id) << "\n";
    // Custom is the type that goes unwritten, so an object without a type line stands for a Custom
    // one.
    if (o.type != ObjectType::Custom) out << "    type: " << ObjectTypeName(o.type) << "\n";
    if (o.input) out << "    input: true\n";
    if (o.players != -1) out << "    players: " << Players(o.players) << "\n";
    // The cast makes the stream print a number; a one-byte integer would come out as a character.
    if (o.priority) out << "    priority: " << int(o.priority) << "\n";
    if (o.once) out << "    once: true\n";
    if (!o.tags.empty()) {
      std::string line = "[";
      for (size_t i = 0; i < o.tags.size(); ++i) {
        // The "!" is joined on before Scalar sees the name, which forces quotes; a bare "!" at the
        // start of a YAML value would be taken as a type tag.
        line += (i ? ", " : "") + Scalar((o.tags[i].inverse ? "!" : "") + o.tags[i].tag.name);
      }
      out << "    tags: " << line << "]\n";
    }
    if (!o.counters.empty()) {
      out << "    counters: [";
      for (size_t i = 0; i < o.counters.size(); ++i) out << (i ? ", " : "") << Condition(o.counters[i]);
      out << "]\n";
    }
    WriteText(out, "    ", "text", o.text);
    WriteText(out, "    ", "button", o.button);
    if (o.neutral) out << "    neutral: true\n";
    // These four settings are written for Custom objects only; on other types their values are not
    // carried into the text.
    if (o.type == ObjectType::Custom) {
      if (o.recipient) out << "    recipient: " << *o.recipient << "\n";
      if (!o.skin.empty()) out << "    skin: " << Scalar(o.skin) << "\n";
      if (!o.appears) out << "    appears: false\n";
      if (o.bot != 128) out << "    bot: " << int(o.bot) << "\n";
    }
    if (!o.children.empty()) {
      out << "    children: [";
      for (size_t i = 0; i < o.children.size(); ++i) out << (i ? ", " : "") << Scalar(o.children[i]);
      out << "]\n";
    }
    if (!o.effects.empty()) {
      out << "    effects:\n";
      for (const SourceEffect& effect : o.effects) WriteEffect(out, effect);
    }
  }
  return out.str();
}

}  // namespace Quillmark::StoryTool
