/*
 * Recovers a line's text from a story object: one getter asks the punchline itself, the other
 * picks one of the object's effects by position. An object or position that does not fit gives an
 * empty string, not an error.
 */
#include <charconv>

#include "engine/effects/Catalogue.h"
#include "engine/story/Punchline.h"
#include "engine/texts/FictionRegex.h"
#include "engine/texts/TextGetter.h"

namespace Quillmark {

MainTextGetter::MainTextGetter() : TextGetter("Text") {}

std::string MainTextGetter::GetText(const IFictionObject& obj, const std::optional<std::string>&,
                                    const PlaceholderValues& kept, const IStory* story) const {
  const auto* punchline = dynamic_cast<const Punchline*>(&obj);
  return punchline ? punchline->GetText(kept, story) : std::string();
}

EffectTextGetter::EffectTextGetter() : TextGetter("EffectText") {}

std::string EffectTextGetter::GetText(const IFictionObject& obj, const std::optional<std::string>& additionnalData,
                                      const PlaceholderValues& kept, const IStory* story) const {
  if (!additionnalData) return {};
  size_t position = 0;
  const std::string& text = *additionnalData;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), position);
  // The whole string must be a number inside the effect list: with three effects "2" passes, while
  // "", "-1", "2x" and "3" give an empty text.
  if (ec != std::errc() || end != text.data() + text.size() || position >= obj.effects().size()) return {};
  const auto* message = dynamic_cast<const Effects::AddNeutralMessage*>(obj.effects()[position].get());
  if (!message || !message->text()) return {};
  return message->hasDynamicText ? FictionRegex::Substitute(*message->text(), story, &kept, nullptr) : *message->text();
}

}  // namespace Quillmark
