#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/story/PunchlineText.h"

namespace Quillmark {

class IFictionObject;
class IStory;

// Finds the text of a saved line again in a freshly loaded story file, for one kind of text record.
class TextGetter {
 public:
  virtual ~TextGetter() = default;

  const std::string& type() const { return m_type; }
  // Placeholders found in `kept` read as kept there, the others against `story`.
  std::string Get(const IFictionObject& obj, const std::optional<std::string>& additionnalData,
                  const PlaceholderValues& kept = {}, const IStory* story = nullptr) const {
    return GetText(obj, additionnalData, kept, story);
  }

 protected:
  explicit TextGetter(std::string_view type) : m_type(type) {}
  virtual std::string GetText(const IFictionObject& obj, const std::optional<std::string>& additionnalData,
                              const PlaceholderValues& kept, const IStory* story) const = 0;

 private:
  std::string m_type;
};

// "Text": the line of a punchline.
class MainTextGetter final : public TextGetter {
 public:
  MainTextGetter();

 protected:
  std::string GetText(const IFictionObject& obj, const std::optional<std::string>& additionnalData,
                      const PlaceholderValues& kept, const IStory* story) const override;
};

// "EffectText": the text of the neutral-message effect at the position additionnalData names.
class EffectTextGetter final : public TextGetter {
 public:
  EffectTextGetter();

 protected:
  std::string GetText(const IFictionObject& obj, const std::optional<std::string>& additionnalData,
                      const PlaceholderValues& kept, const IStory* story) const override;
};

}  // namespace Quillmark
