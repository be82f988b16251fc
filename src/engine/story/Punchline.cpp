/*
 * Produces a line's display, button and record texts, running the substitution only when the line
 * is flagged as dynamic.
 */
#include "engine/story/Punchline.h"

#include "engine/story/IStory.h"
#include "engine/texts/FictionRegex.h"

namespace Quillmark {

std::string Punchline::GetText() const { return m_hasDynamicText ? FictionRegex::Substitute(m_text, story()) : m_text; }

std::string Punchline::GetText(const PlaceholderValues& kept, const IStory* story) const {
  return m_hasDynamicText ? FictionRegex::Substitute(m_text, story, &kept, nullptr) : m_text;
}

std::string Punchline::GetButtonText() const {
  // The flag, not an empty string, decides, so an empty button text is still used.
  if (!m_hasButtonText) return GetText();
  return m_hasDynamicText ? FictionRegex::Substitute(m_buttonText, story()) : m_buttonText;
}

PunchlineText Punchline::GetTextData() const {
  // The record is built first so that Substitute can fill its resolved values directly.
  PunchlineText data(std::string(), story() ? story()->file() : std::string(), GetIdx(), PunchlineText::TextType);
  data.text = m_hasDynamicText ? FictionRegex::Substitute(m_text, story(), nullptr, &data.resolved) : m_text;
  return data;
}

}  // namespace Quillmark
