/*
 * Edits one line of UTF-8 text, with the caret counted in characters and the edits made at byte
 * offsets that ByteOf works out. Typed or assigned text passes through Sanitize; Change then
 * stores it, places the caret, refreshes the display and notifies. Focus and selection can call
 * each other, so the focus flag changes before the selection is touched.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

#include "platform/input/EventSystem.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

// In UTF-8 every byte after the first of a character has the form 10xxxxxx, so counting the other
// bytes counts characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CountChars(const std::string& s) {
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// Byte offset of the character at `index` (the end when beyond).
size_t ByteOf(const std::string& s, int index) {
  // In "aéb" the character at index 2 starts at byte 3, since é takes bytes 1 and 2.
  size_t i = 0;
  for (int n = 0; i < s.size(); ++i) {
    if (IsContinuation(s[i])) continue;
    if (n++ == index) return i;
  }
  return s.size();
}

}  // namespace

std::string InputField::Sanitize(std::string value) const {
  // A one-line field keeps no line breaks or control characters.
  std::erase_if(value, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (contentType == InputContentType::IntegerNumber) {
    std::string digits;
    // A minus is kept only while nothing is kept before it: "-12-3a" becomes "-123".
    for (size_t i = 0; i < value.size(); ++i)
      if ((value[i] >= '0' && value[i] <= '9') || (value[i] == '-' && digits.empty())) digits += value[i];
    value = std::move(digits);
  }
  // Cutting at a character's first byte keeps multi-byte characters whole.
  if (characterLimit > 0 && CountChars(value) > characterLimit) value.resize(ByteOf(value, characterLimit));
  return value;
}

void InputField::SetText(std::string value) { Change(Sanitize(std::move(value)), -1, true); }
void InputField::SetTextWithoutNotify(std::string value) { Change(Sanitize(std::move(value)), -1, false); }

void InputField::Change(std::string value, int caret, bool notify) {
  const bool changed = value != m_text;
  m_text = std::move(value);
  // A negative caret stands for the end of the new text. Text and caret are both settled before
  // listeners run.
  m_caret = std::clamp(caret < 0 ? CountChars(m_text) : caret, 0, CountChars(m_text));
  Refresh();
  if (changed && notify) onValueChanged.Invoke(m_text);
}

void InputField::SetCaretPosition(int position) { m_caret = std::clamp(position, 0, CountChars(m_text)); }

void InputField::Refresh() {
  if (textComponent)
    textComponent->SetText(contentType == InputContentType::Password ? std::string(CountChars(m_text), '*') : m_text);
  if (placeholder) placeholder->SetEnabled(m_text.empty());
}

void InputField::ActivateInputField() {
  if (m_focused || !IsInteractable()) return;
  // Set before selecting, so that an OnSelect raised by the selection returns at the guard above.
  m_focused = true;
  m_textAtFocus = m_text;
  m_caret = CountChars(m_text);
  if (EventSystem::currentSelectedGameObject() != &gameObject()) EventSystem::SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
  if (!m_focused) return;
  // Cleared first, so that a nested call through OnDeselect returns early and onEndEdit is raised
  // once.
  m_focused = false;
  if (EventSystem::currentSelectedGameObject() == &gameObject()) EventSystem::SetSelectedGameObject(nullptr);
  onEndEdit.Invoke(m_text);
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

void InputField::OnTextInput(std::string_view utf8) {
  if (!m_focused) return;
  const size_t at = ByteOf(m_text, m_caret);
  // The insertion is cleaned alone, then again within the whole text, where a minus allowed at its
  // start is dropped if digits precede it.
  const std::string inserted = Sanitize(std::string(utf8));
  std::string value = m_text.substr(0, at) + inserted + m_text.substr(at);
  const std::string kept = Sanitize(value);
  // Whatever the limit cut off came from the insertion: the caret moves past what was kept of it.
  const int caret = m_caret + std::max(0, CountChars(kept) - CountChars(m_text));
  Change(kept, caret, true);
}

void InputField::OnKey(KeyCode key) {
  if (!m_focused) return;
  const int count = CountChars(m_text);
  switch (key) {
    case KeyCode::Backspace:
      if (m_caret > 0) {
        std::string value = m_text;
        // The span runs between two character starts, so a two-byte character is removed whole.
        value.erase(ByteOf(value, m_caret - 1), ByteOf(value, m_caret) - ByteOf(value, m_caret - 1));
        Change(std::move(value), m_caret - 1, true);
      }
      break;
    case KeyCode::Delete:
      if (m_caret < count) {
        std::string value = m_text;
        value.erase(ByteOf(value, m_caret), ByteOf(value, m_caret + 1) - ByteOf(value, m_caret));
        Change(std::move(value), m_caret, true);
      }
      break;
    case KeyCode::LeftArrow:
      SetCaretPosition(m_caret - 1);
      break;
    case KeyCode::RightArrow:
      SetCaretPosition(m_caret + 1);
      break;
    case KeyCode::Home:
      SetCaretPosition(0);
      break;
    case KeyCode::End:
      SetCaretPosition(count);
      break;
    case KeyCode::Return:
    case KeyCode::KeypadEnter:
      DeactivateInputField();
      break;
    case KeyCode::Escape:
      // Restoring first lets onEndEdit deliver the restored text.
      Change(m_textAtFocus, -1, true);
      DeactivateInputField();
      break;
    default:
      break;
  }
}

}  // namespace Platform
