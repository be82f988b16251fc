#pragma once

#include <optional>
#include <string>

#include "engine/story/Node.h"
#include "engine/story/PunchlineText.h"

namespace Quillmark {

// A line of text, said by the system or chosen by a player.
class Punchline : public Node {
 public:
  Punchline() = default;

  // Stored in story files; nothing reads it.
  bool neutral = false;

  // The line, resolved by the text substitution each time when the line has dynamic text, against
  // the story the line belongs to.
  std::string GetText() const;
  // The line with the placeholders found in `kept` reading as kept there, the others against
  // `story` (a line read again from its file belongs to no story).
  std::string GetText(const PlaceholderValues& kept, const IStory* story) const;
  // The button text when there is one, else the line.
  std::string GetButtonText() const;
  bool HasCustomButtonText() const { return m_hasButtonText; }
  const std::string& GetRawText() const { return m_text; }
  std::optional<std::string> GetRawButtonText() const {
    return m_hasButtonText ? std::optional(m_buttonText) : std::nullopt;
  }
  bool hasDynamicText() const { return m_hasDynamicText; }

  void SetText(std::string text) { m_text = std::move(text); }
  void SetButtonText(std::optional<std::string> text) {
    m_hasButtonText = text.has_value();
    m_buttonText = text ? std::move(*text) : std::string();
  }
  void SetHasDynamicText(bool value) { m_hasDynamicText = value; }

  // The record the display and saves keep: this line in the story's current file.
  PunchlineText GetTextData() const;
  std::string ToString() const { return GetButtonText(); }

  std::string_view TypeName() const override { return "Punchline"; }

 protected:
  bool ContainsText() const override { return true; }

 private:
  // The flags first, into the padding the base class leaves; the button text kept without an
  // optional wrapper, so that a line takes one allocator size class less.
  bool m_hasDynamicText = false;
  bool m_hasButtonText = false;
  std::string m_text;
  std::string m_buttonText;
};

}  // namespace Quillmark
