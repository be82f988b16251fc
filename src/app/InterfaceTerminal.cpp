/*
 * Turns the interface on screen into numbered text lines and typed answers back into operations on
 * its controls. Refresh reads the enabled root canvases into m_entries, renders them as lines and
 * prints them once two readings in a row agree. Answer looks a typed number up among the available
 * entries and operates that control, or first asks for a value when the control needs one. That
 * open question lives in m_asking, and while it is set the screen is not read again and the next
 * input counts as its value.
 */
#include "app/InterfaceTerminal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "app/TerminalText.h"
#include "app/TerminalTexts.h"
#include "flow/popup/Popup.h"
#include "flow/scenes/ApplicationManager.h"
#include "flow/scenes/PlaneFader.h"
#include "online/menus/Pullers.h"
#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "toolkit/settings/SettingActions.h"

namespace Quillmark::App {

namespace {

using TerminalTexts::Say;

// The words of the menus in the terminal, by message key.
namespace MenuKey {
constexpr std::string_view Unavailable = "Terminal unavailable";
constexpr std::string_view Change = "Terminal change";
constexpr std::string_view Type = "Terminal type";
constexpr std::string_view Value = "Terminal value";
constexpr std::string_view Option = "Terminal option";
constexpr std::string_view OptionOnly = "Terminal option only";
constexpr std::string_view Text = "Terminal text";
constexpr std::string_view NotNow = "Terminal not now";
constexpr std::string_view NotANumber = "Terminal not a number";
constexpr std::string_view NoOption = "Terminal no option";
constexpr std::string_view On = "Terminal on";
constexpr std::string_view Off = "Terminal off";
}  // namespace MenuKey

// Accepts a number only if it fills the whole text: "12" parses, while "12a" stops early and is
// refused, as is an empty text. from_chars ignores the locale, so the decimal sign is a point
// everywhere.
std::optional<float> ParseNumber(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

// A slider from 0 to 1 is read and typed as a percentage.
bool IsUnitSlider(const Platform::Slider& slider) { return slider.minValue() == 0 && slider.maxValue() == 1; }

// A unit slider at 0.333 reads as "33%", rounded to the nearest whole percent. Other sliders show
// their raw value.
std::string SliderValue(const Platform::Slider& slider) {
  std::ostringstream text;
  if (IsUnitSlider(slider))
    text << std::lround(slider.value() * 100) << "%";
  else
    text << slider.value();
  return text.str();
}

// Must use the same scale that Operate expects: 0-100 for a unit slider, the slider's own limits
// otherwise.
std::string SliderRange(const Platform::Slider& slider) {
  if (IsUnitSlider(slider)) return "0-100";
  std::ostringstream text;
  text << slider.minValue() << "-" << slider.maxValue();
  return text.str();
}

// Every shown text under `object`, joined by spaces: a control's label.
std::string Label(const Platform::GameObject& object) {
  std::string label;
  for (const Platform::Text* text : object.GetComponentsInChildren<Platform::Text>()) {
    if (!text->enabled()) continue;
    const std::string shown = StripMarkup(text->text());
    if (shown.empty()) continue;
    label += (label.empty() ? "" : " ") + shown;
  }
  return label;
}

// A fully transparent group hides its object together with everything below it, since ReadObject
// returns before reaching the children. A disabled group hides nothing.
bool Hidden(const Platform::GameObject& object) {
  const auto* group = object.GetComponent<Platform::CanvasGroup>();
  return group && group->enabled() && group->alpha <= 0;
}

}  // namespace

InterfaceTerminal::InterfaceTerminal(LineOut line, PromptOut prompt, size_t width)
    : m_line(std::move(line)), m_prompt(std::move(prompt)), m_width(width) {}

// Forgetting the printed lines makes an unchanged screen print again. m_candidate is kept, so if
// the next reading still matches it, that very Refresh prints.
void InterfaceTerminal::Reset() {
  m_printed.clear();
  m_asking.reset();
}

std::vector<InterfaceTerminal::Entry> InterfaceTerminal::Read() const {
  std::vector<Platform::Canvas*> roots;
  // Nested canvases are left out here because ReadObject reaches them through their root; listing
  // them too would show their controls twice.
  for (Platform::Canvas* canvas : Platform::Canvas::Enabled())
    if (canvas->isRootCanvas()) roots.push_back(canvas);
  // Entries, and with them the numbers, follow the drawing order. Canvases that tie keep the order
  // in which they were listed.
  std::stable_sort(roots.begin(), roots.end(), [](const Platform::Canvas* a, const Platform::Canvas* b) {
    return Platform::Canvas::DrawsBefore(*a, *b);
  });
  std::vector<Entry> entries;
  const Popup* popup = Popup::TryInstance();
  const PlaneFader* fader = PlaneFader::TryInstance();
  for (const Platform::Canvas* canvas : roots) {
    const Platform::GameObject& object = canvas->gameObject();
    if (popup && &object == &popup->gameObject().root()) continue;
    if (fader && &object == &fader->gameObject()) continue;
    ReadObject(object, entries);
  }
  return entries;
}

// Walks depth first, an object before its children. Once an object is recorded as a control the
// walk stops there, so the texts that form its label are not listed again as plain text.
void InterfaceTerminal::ReadObject(const Platform::GameObject& object, std::vector<Entry>& entries) const {
  if (!object.activeInHierarchy() || Hidden(object)) return;
  // The terminal has no window to size: the window-mode toggle would only reload the menu.
  if (object.GetComponent<WindowedSetting>()) return;
  // Carries no text and no control; it only marks the screen as still loading, which keeps Refresh
  // from printing it. The object itself is read on as usual.
  if (const auto* puller = object.GetComponent<Helper::UI::NetworkPuller>(); puller && puller->fetching())
    entries.push_back({Kind::Pending, {}, {}, false});
  // Returns false for a disabled component, so the object is tried as the next kind and its
  // children are still read. A control that is enabled but not interactable is recorded as
  // unavailable.
  const auto control = [&](Kind kind, Platform::Selectable& selectable, std::string text) {
    if (!selectable.enabled()) return false;
    entries.push_back(
        {kind, std::move(text), Platform::Ref<Platform::Selectable>(&selectable), selectable.IsInteractable()});
    return true;
  };
  if (auto* button = object.GetComponent<Platform::Button>(); button && control(Kind::Button, *button, Label(object)))
    return;
  if (auto* toggle = object.GetComponent<Platform::Toggle>();
      toggle && control(Kind::Toggle, *toggle, Label(object) + ": " + Say(toggle->isOn() ? MenuKey::On : MenuKey::Off)))
    return;
  // The colon appears only with a label: "Music: 80%", but just "80%" for a slider without text of
  // its own.
  if (auto* slider = object.GetComponent<Platform::Slider>();
      slider &&
      control(Kind::Slider, *slider, Label(object) + (Label(object).empty() ? "" : ": ") + SliderValue(*slider)))
    return;
  if (auto* dropdown = object.GetComponent<Platform::Dropdown>(); dropdown) {
    const int value = dropdown->value();
    // The value can lie outside the options, for example when the list is empty; a dash then
    // stands in for the choice.
    const std::string chosen =
        value >= 0 && value < static_cast<int>(dropdown->options().size()) ? dropdown->options()[value].text : "-";
    if (control(Kind::Dropdown, *dropdown, StripMarkup(chosen) + " " + Say(MenuKey::Change))) return;
  }
  if (auto* field = object.GetComponent<Platform::InputField>(); field) {
    // Stars replace the password, so its characters never enter the printed lines.
    std::string shown = field->contentType == Platform::InputContentType::Password
                            ? std::string(field->text().size(), '*')
                            : field->text();
    if (control(Kind::InputField, *field, "[" + shown + "] " + Say(MenuKey::Type))) return;
  }
  if (const auto* text = object.GetComponent<Platform::Text>(); text && text->enabled()) {
    const std::string shown = StripMarkup(text->text());
    if (!shown.empty()) entries.push_back({Kind::Text, shown, {}, true});
  }
  for (size_t i = 0; i < object.childCount(); ++i) ReadObject(object.GetChild(i), entries);
}

std::vector<std::string> InterfaceTerminal::Lines(const std::vector<Entry>& entries) const {
  std::vector<std::string> lines;
  int number = 0;
  for (const Entry& entry : entries) {
    if (entry.kind == Kind::Pending) continue;
    if (entry.kind == Kind::Text) {
      for (const std::string& line : Wrap(entry.text, m_width)) lines.push_back(line);
      continue;
    }
    // Only available controls use up a number: available, unavailable, available gives "1)", "-)",
    // "2)". Controls() must filter the same way, or a typed number would reach a different control
    // than the one shown.
    const std::string mark = entry.available ? std::to_string(++number) + ") " : "-) ";
    std::string text = entry.text;
    if (!entry.available) text += " " + Say(MenuKey::Unavailable);
    for (std::string& line : WrapAfter("  " + mark, text, m_width)) lines.push_back(std::move(line));
  }
  return lines;
}

bool InterfaceTerminal::Changing() {
  const ApplicationManager* manager = ApplicationManager::TryInstance();
  return manager && manager->isChanging();
}

void InterfaceTerminal::Refresh() {
  // Nothing is read while the screen fades: the scene it shows is changing.
  if (Changing()) return;
  // The open question is dropped if its control has been destroyed meanwhile; otherwise the screen
  // stays unread until the answer comes.
  if (m_asking) {
    if (!m_asking->control) m_asking.reset();
    return;
  }
  std::vector<Entry> entries = Read();
  std::vector<std::string> lines = Lines(entries);
  m_entries = std::move(entries);
  // Printed once it held for two frames: a scene's first frame often still sets itself up.
  const bool pending =
      std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.kind == Kind::Pending; });
  // Compared before m_candidate is overwritten, so this sets the current frame against the
  // previous one. A screen that changes in frame 5 and holds is printed in frame 6.
  const bool steady = lines == m_candidate && !pending;
  m_candidate = lines;
  if (steady && lines != m_printed) {
    m_line("", false);
    // The flag is true for lines that do not begin with two spaces, which tells screen text from
    // the indented control lines.
    for (const std::string& line : lines) m_line(line, line.rfind("  ", 0) != 0);
    m_printed = std::move(lines);
    m_promptDue = true;
  }
  // The prompt waits while the current reading differs from the printed one. After a toggle is
  // switched, for example, it follows the reprinted screen instead of preceding it.
  if (m_promptDue && m_candidate == m_printed) PromptForChoice();
}

void InterfaceTerminal::PromptForChoice() {
  m_promptDue = false;
  const auto count = Controls().size();
  if (count == 0) return;
  m_prompt(TerminalTexts::ChoosePrompt(count));
}

// An open question takes input even while scenes change. Otherwise the printed screen must match
// the latest reading, so that the numbers the player sees are those Answer will use.
bool InterfaceTerminal::Awaiting() const {
  if (m_asking) return true;
  if (Changing()) return false;
  // Typed-ahead answers wait until the screen they answer has been printed.
  return !m_printed.empty() && m_printed == m_candidate && !Controls().empty();
}

// The pointers lead into m_entries and hold only until Refresh replaces it. Index i here is the
// control printed as number i + 1.
std::vector<const InterfaceTerminal::Entry*> InterfaceTerminal::Controls() const {
  std::vector<const Entry*> controls;
  for (const Entry& entry : m_entries)
    if (entry.kind != Kind::Text && entry.available) controls.push_back(&entry);
  return controls;
}

void InterfaceTerminal::Answer(const std::string& input) {
  if (m_asking) {
    // Copied first, because the reset on the next line destroys the stored entry.
    const Entry entry = *m_asking;
    m_asking.reset();
    if (entry.control) Operate(entry, input);
    m_promptDue = true;
    return;
  }
  // Splits at the first space only: "2 Anna Lee" selects control 2 with the value "Anna Lee".
  const size_t space = input.find(' ');
  const std::string number = input.substr(0, space);
  const std::string value = space == std::string::npos ? "" : input.substr(space + 1);
  const std::vector<const Entry*> controls = Controls();
  const auto index = ParseNumber(number);
  m_promptDue = true;
  // The floor test refuses fractions such as 1.5, and also "nan", which passes both range
  // comparisons but is unequal to itself.
  if (!index || *index < 1 || *index > controls.size() || std::floor(*index) != *index) {
    if (!controls.empty()) m_prompt(TerminalTexts::NotOfferedPrompt(controls.size()));
    m_promptDue = false;
    return;
  }
  const Entry& entry = *controls[static_cast<size_t>(*index) - 1];
  // The entry dates from the last reading; its control may have been destroyed or disabled since.
  if (!entry.control || !entry.control->IsInteractable()) {
    m_prompt(Say(MenuKey::NotNow));
    m_promptDue = false;
    return;
  }
  // Tests for the space, not for an empty value: "4" asks for the text, while "4 " goes straight
  // on with an empty one and so clears an input field.
  if ((entry.kind == Kind::Slider || entry.kind == Kind::Dropdown || entry.kind == Kind::InputField) &&
      space == std::string::npos) {
    Ask(entry);
    return;
  }
  Operate(entry, value);
}

// False without an open question, and also when its control is gone, since casting a null pointer
// gives null.
bool InterfaceTerminal::AskingForSecret() const {
  const auto* field = m_asking ? dynamic_cast<const Platform::InputField*>(m_asking->control.Get()) : nullptr;
  return field && field->contentType == Platform::InputContentType::Password;
}

// Keeps a copy of the entry for the next Answer. The prompt for a screen choice is cancelled
// because this question takes its place.
void InterfaceTerminal::Ask(const Entry& entry) {
  m_asking = entry;
  m_promptDue = false;
  Platform::Selectable* control = entry.control.Get();
  if (auto* slider = dynamic_cast<Platform::Slider*>(control)) {
    m_prompt(Say(MenuKey::Value, {SliderRange(*slider), SliderValue(*slider)}));
  } else if (auto* dropdown = dynamic_cast<Platform::Dropdown*>(control)) {
    const auto& options = dropdown->options();
    for (size_t i = 0; i < options.size(); ++i)
      m_line("    " + std::to_string(i + 1) + ") " + StripMarkup(options[i].text), false);
    m_prompt(options.size() == 1 ? Say(MenuKey::OptionOnly) : Say(MenuKey::Option, {std::to_string(options.size())}));
  } else {
    m_prompt(Say(MenuKey::Text));
  }
}

// Checks the control again, since an answer to a question can arrive many frames after it was
// asked. A refused value only prints a message; the question is not reopened, and the caller's
// pending prompt leads back to the choice of a control.
void InterfaceTerminal::Operate(const Entry& entry, const std::string& value) {
  Platform::Selectable* control = entry.control.Get();
  if (!control || !control->IsInteractable()) return;
  if (auto* button = dynamic_cast<Platform::Button*>(control)) {
    button->onClick.Invoke();
  } else if (auto* toggle = dynamic_cast<Platform::Toggle*>(control)) {
    toggle->SetIsOn(!toggle->isOn());
  } else if (auto* slider = dynamic_cast<Platform::Slider*>(control)) {
    const auto number = ParseNumber(value);
    if (!number) {
      m_line("    " + Say(MenuKey::NotANumber, {value}), false);
      return;
    }
    // Undoes the percentage: typing 80 sets a unit slider to 0.8.
    slider->SetValue(IsUnitSlider(*slider) ? *number / 100 : *number);
  } else if (auto* dropdown = dynamic_cast<Platform::Dropdown*>(control)) {
    const auto number = ParseNumber(value);
    const auto count = dropdown->options().size();
    if (!number || *number < 1 || *number > count || std::floor(*number) != *number) {
      m_line("    " + Say(MenuKey::NoOption, {value}), false);
      return;
    }
    // Options are printed from 1 but stored from 0, so answer 3 selects index 2.
    dropdown->SetValue(static_cast<int>(*number) - 1);
  } else if (auto* field = dynamic_cast<Platform::InputField*>(control)) {
    field->SetText(value);
    // Listeners receive the text the field holds after the change, not the typed value.
    field->onEndEdit.Invoke(field->text());
  }
}

}  // namespace Quillmark::App
