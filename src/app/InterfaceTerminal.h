#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Platform {
class GameObject;
}

namespace Quillmark::App {

// Any interface scene as text, read from its interface tree: the visible texts as lines, in drawing
// order, and the controls (buttons, toggles, sliders, drop-downs, text fields) numbered. Typing a
// number operates a control (controls that cannot be used now are listed unnumbered): a button is pressed, a toggle
// flipped; a slider, a drop-down or a text field asks for its value on the next line (or takes it after the number: "3
// 50"). It has no knowledge of any menu: what a control does is the scene's business. The popup is not part of it (the
// terminal asks it as a prompt).
class InterfaceTerminal {
 public:
  using LineOut = std::function<void(const std::string& text, bool emphasised)>;
  using PromptOut = std::function<void(const std::string& text)>;

  InterfaceTerminal(LineOut line, PromptOut prompt, size_t width);

  // Prints the interface again when what it shows has changed, and the prompt when it is due.
  void Refresh();
  // Something on screen can be operated, or a value is being asked for.
  bool Awaiting() const;
  // The scene is being changed (the screen fades): nothing can be answered.
  static bool Changing();
  void Answer(const std::string& input);
  // The value being asked for is a password: what is typed must not show.
  bool AskingForSecret() const;
  // Forgets what was printed: the next Refresh prints the interface whole.
  void Reset();

 private:
  // Pending: a list still being fetched from the server; the screen is not printed until it is in.
  enum class Kind { Text, Button, Toggle, Slider, Dropdown, InputField, Pending };
  struct Entry {
    Kind kind = Kind::Text;
    std::string text;
    Platform::Ref<Platform::Selectable> control;
    bool available = true;
  };

  std::vector<Entry> Read() const;
  void ReadObject(const Platform::GameObject& object, std::vector<Entry>& entries) const;
  std::vector<std::string> Lines(const std::vector<Entry>& entries) const;
  // The controls that can be operated now, in their numbering order.
  std::vector<const Entry*> Controls() const;
  void Operate(const Entry& entry, const std::string& value);
  void Ask(const Entry& entry);
  void PromptForChoice();

  LineOut m_line;
  PromptOut m_prompt;
  size_t m_width;
  std::vector<Entry> m_entries;
  std::vector<std::string> m_printed;
  std::vector<std::string> m_candidate;
  bool m_promptDue = false;
  // The control that asked for its value, while the answer is awaited.
  std::optional<Entry> m_asking;
};

}  // namespace Quillmark::App
