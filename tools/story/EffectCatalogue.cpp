/*
 * Answers lookups in a fixed table of effect classes. Find goes from a class name to its entry,
 * Field goes from there to one field, and Choices unpacks the values that field allows. The table
 * is built on the first call of All and is not changed afterwards, so the pointers handed out stay
 * valid until the program shuts down. The linter reads an entry's subtype to tell which effects
 * Protobuf files cannot hold.
 */
#include "tools/story/EffectCatalogue.h"

namespace Quillmark::StoryTool {

// choices: "n=none l=loop c=clamp" -> the values before '=', shown with their meaning after it.
std::vector<std::string> EffectFieldInfo::Choices(bool described) const {
  std::vector<std::string> out;
  // Walks from space to space. The last choice has no space after it, so the end of the text
  // stands in; start then becomes size + 1, which ends the loop. An empty list gives no choices.
  for (size_t start = 0; start < choices.size();) {
    size_t end = choices.find(' ', start);
    if (end == std::string_view::npos) end = choices.size();
    const std::string_view choice = choices.substr(start, end - start);
    // The search skips the first character because '=' can itself be a choice, as in "+ - * =".
    // "n=none" splits at position 1 into "n" or, described, "n (none)", while a lone "=" has no
    // separator and is taken whole.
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

// Names are compared exactly, case included. The result points into this entry's own list, and is
// null when the class has no such field.
const EffectFieldInfo* EffectInfo::Field(std::string_view name) const {
  for (const EffectFieldInfo& field : fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

const std::vector<EffectInfo>& EffectCatalogue::All() {
  using K = FieldKind;
  // An entry is the class name, its subtype and its fields; a field is its name, kind, default
  // and, where limited, its choices. Subtypes are looked at by the linter, which reports a
  // negative one when its protobuf option is set.
  static const std::vector<EffectInfo> s_effects = {
      {"MapDisableItem", 100, {{"id", K::String, ""}}},
      {"MapDisableZoomedItem", 101, {{"id", K::String, ""}}},
      {"MapEnableItem", 102, {{"id", K::String, ""}}},
      {"MapEnableZoomedItem", 103, {{"id", K::String, ""}}},
      {"MapSetActive", 104, {{"value", K::Bool, ""}}},
      {"MapSetLayer", 105, {{"layer", K::Int, ""}}},
      {"MapSetPlayerPos", 106, {{"id", K::String, ""}}},
      {"MapSetZoomActive", 107, {{"id", K::String, ""}, {"value", K::Bool, ""}}},
      {"ActivateCounter",
       108,
       {{"hash", K::Counter, ""},
        {"effectValue", K::CounterOrInt, ""},
        {"valueIsCounter", K::Bool, ""},
        {"behavior", K::Char, "n", "n=none l=loop c=clamp"},
        {"min", K::Int, ""},
        {"max", K::Int, ""}}},
      {"ActivateTags", 109, {{"hashedTags", K::Tags, ""}, {"mask", K::Mask, ""}}},
      {"ActivateTagsAmongst", 110, {{"hashedTags", K::Tags, ""}, {"number", K::Int, ""}, {"mask", K::Mask, ""}}},
      {"ActivateTagsRandom", 111, {{"hashedTags", K::Tags, ""}, {"percent", K::Float, ""}, {"mask", K::Mask, ""}}},
      {"BanishTags", 112, {{"hashedTags", K::Tags, ""}, {"mask", K::Mask, ""}}},
      {"DeactivateCounters", 113, {{"hashedCounters", K::Counters, ""}}},
      {"DeactivateTags", 114, {{"hashedTags", K::Tags, ""}, {"mask", K::Mask, ""}}},
      {"DeactivateTagsAmongst", 115, {{"hashedTags", K::Tags, ""}, {"number", K::Int, ""}, {"mask", K::Mask, ""}}},
      {"DeactivateTagsRandom", 116, {{"hashedTags", K::Tags, ""}, {"percent", K::Float, ""}, {"mask", K::Mask, ""}}},
      {"LoadFile", 117, {{"file", K::String, ""}}},
      {"PreventPlayerSwitch", 118, {}},
      {"SetMaxPunchlines", 119, {{"number", K::Int, "4"}}},
      {"UpdateCodedWord", 120, {{"key", K::String, ""}, {"index", K::Int, ""}}},
      {"UpdateCounter",
       121,
       {{"hash", K::Counter, ""},
        {"effectValue", K::CounterOrInt, ""},
        {"operatorToUse", K::Char, "", "+ - * = \xC3\xB7"},
        {"valueIsCounter", K::Bool, ""}}},
      {"AddNeutralMessage", 122, {{"skin", K::String, ""}, {"mask", K::Mask, ""}, {"m_text", K::Text, ""}}},
      {"AddPicture", 123, {{"picture", K::String, ""}, {"skin", K::String, ""}, {"mask", K::Mask, ""}}},
      {"ChangeBackground", 124, {{"background", K::String, ""}}},
      {"ChangeCharacter", 125, {{"character", K::String, ""}}},
      {"ChangeMusic", 126, {{"music", K::String, ""}, {"mode", K::MusicMode, "Loop"}}},
      {"CompleteAchievement", 127, {{"name", K::String, ""}, {"mask", K::Mask, ""}}},
      {"CreateCheckpoint", 128, {{"name", K::String, "Checkpoint"}}},
      {"EnableBackgroundPanel", 129, {{"id", K::Int, ""}, {"mask", K::Mask, ""}}},
      {"LaunchEnding", 130, {}},
      {"PlayKinematic", 131, {{"kinematic", K::String, ""}}},
      {"PlaySound", 132, {{"sound", K::String, ""}}},
      {"SetActiveCheckpoint", 133, {{"name", K::String, ""}}},
      {"SendEndId", -1, {{"id", K::String, ""}}},
      {"UpdateBotPriority", -1, {{"targetPunchlineId", K::Object, ""}, {"valueToAdd", K::Byte, ""}}},
  };
  return s_effects;
}

// Gives null for a class outside the table, so test the result first, as the linter does before it
// reads the subtype.
const EffectInfo* EffectCatalogue::Find(std::string_view className) {
  for (const EffectInfo& info : All()) {
    if (info.className == className) return &info;
  }
  return nullptr;
}

}  // namespace Quillmark::StoryTool
