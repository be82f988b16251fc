#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/input/KeyboardHandler.h"
#include "platform/input/PointerHandlers.h"
#include "platform/ui/EventList.h"
#include "platform/ui/Selectable.h"

namespace Platform {

template <class T>
class FieldList;

class Graphic;
class Text;

enum class InputContentType { Standard = 0, Password = 1, IntegerNumber = 2, EmailAddress = 3 };

// A one-line text entry. A tap focuses it (it becomes the selection); typed text goes in at the caret,
// Backspace and Delete remove a character, the arrows, Home and End move the caret; Return ends the
// edit, Escape ends it and restores the text it had when it was focused; losing the selection ends it
// too. Every change raises onValueChanged, every end raises onEndEdit (both with the whole text).
// A password field shows one '*' per character and never its text.
class InputField final : public Selectable, public IPointerClickHandler, public IKeyboardHandler {
 public:
  static void Fields(FieldList<InputField>& fields);  // authored fields of templates

  Ref<Text> textComponent;   // shows the text (or its mask)
  Ref<Graphic> placeholder;  // shown only while the text is empty
  int characterLimit = 0;    // in characters; 0: none
  InputContentType contentType = InputContentType::Standard;
  EventList<const std::string&> onValueChanged;
  EventList<const std::string&> onEndEdit;

  const std::string& text() const { return m_text; }
  // Cut to the character limit (and to digits for an integer field); notifies when it changes.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);

  bool isFocused() const { return m_focused; }
  // Caret position in characters, 0 .. character count.
  int caretPosition() const { return m_caret; }
  void SetCaretPosition(int position);

  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(const PointerEventData& event) override;
  void OnSelect() override { ActivateInputField(); }
  void OnDeselect() override { DeactivateInputField(); }
  void OnTextInput(std::string_view utf8) override;
  void OnKey(KeyCode key) override;

 protected:
  void OnEnable() override { Refresh(); }
  void OnDisable() override { DeactivateInputField(); }

 private:
  std::string Sanitize(std::string value) const;
  void Change(std::string value, int caret, bool notify);
  void Refresh();

  std::string m_text;
  std::string m_textAtFocus;
  int m_caret = 0;
  bool m_focused = false;
};

}  // namespace Platform
