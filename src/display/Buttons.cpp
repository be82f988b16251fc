/*
 * Builds a fixed set of choice buttons from a template, puts the story's offered lines on them and
 * turns a click or key press into a choice. Initialize must come before lines are offered, since
 * it makes the buttons and the animation. SetButtons stores the lines in m_waiting and
 * InternalSetButtons deals them out, at once or when a running animation completes. Clicks and
 * keys both hide the column before the tapped button reports its line. MobileButtons adds the
 * vertical stacking and sizes the column to fit.
 */
#include "display/Buttons.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "display/AnimationBase.h"
#include "display/DisplaySettings.h"
#include "display/FictionButton.h"
#include "engine/story/CustomPunchline.h"
#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/layout/RectTransform.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Text.h"

namespace Quillmark {

// The other methods dereference m_rectTransform unchecked, so a missing box is added here.
void Buttons::Awake() {
  m_rectTransform = GetComponent<Platform::RectTransform>();
  if (!m_rectTransform) m_rectTransform = &gameObject().AddComponent<Platform::RectTransform>();
}

void Buttons::Initialize(const AdjustableObjectData& data) {
  const auto* buttonsData = dynamic_cast<const ButtonsData*>(&data);
  if (!buttonsData) throw std::invalid_argument("The buttons of " + name() + " take a ButtonsData record");
  // This overload is virtual, so a MobileButtons given a plain record still runs its own setup.
  Initialize(*buttonsData);
}

void Buttons::Initialize(const ButtonsData& data) {
  animation = AddAnimation(gameObject(), data.animation);
  if (animation)
    animation->Initialize(data.duration, data.serializableCurve);
  else
    Platform::Log::Warning("There is no buttons animation named \"" + data.animation + "\"; the buttons pop at once",
                           name());
  auto buttonTemplate = Platform::Resources::Load<Platform::Template>(data.templatePath);
  if (!buttonTemplate) throw std::runtime_error("File is missing : " + data.templatePath);
  Platform::Ref<Buttons> self(*this);
  for (int32_t i = 0; i < data.buttonsNumber; ++i) {
    Platform::GameObject& object = buttonTemplate->Instantiate(&gameObject());
    auto* box = object.GetComponent<Platform::RectTransform>();
    if (box) {
      box->SetAnchoredPosition3D({0, 0, 0});
      box->SetLocalScale({1, 1, 1});
    }
    auto* button = object.GetComponent<FictionButton>();
    if (!button) button = &object.AddComponent<FictionButton>();
    // A button stays inactive until InternalSetButtons gives it a line.
    object.SetActive(false);
    if (auto* engineButton = object.GetComponent<Platform::Button>()) {
      engineButton->onClick.Add([self, target = Platform::Ref<FictionButton>(*button)] {
        Buttons* column = self.Get();
        // Checked before the column's OnClick, which hides the column and would make TakesClicks
        // false.
        if (column && !column->TakesClicks()) return;
        if (column) column->OnClick();
        if (FictionButton* tapped = target.Get()) tapped->OnClick();
      });
    }
    button->Initialize(data.topPadding, data.bottomPadding);
    m_buttons.emplace_back(*button);
  }
  Show(false);
}

// Keeps creation order and skips buttons that no longer exist, so an index here can differ from
// the one in m_buttons.
std::vector<FictionButton*> Buttons::buttons() const {
  std::vector<FictionButton*> live;
  for (const auto& ref : m_buttons)
    if (FictionButton* button = ref.Get()) live.push_back(button);
  return live;
}

void Buttons::SetButtons(const std::vector<IFictionObject*>& objs) {
  // A second offer made before the animation completes replaces the first.
  m_waiting = objs;
  if (animation && animation->running()) {
    Platform::Ref<Buttons> self(*this);
    animation->OnCompleteEvent = [self] {
      if (Buttons* column = self.Get()) column->InternalSetButtons();
    };
    return;
  }
  InternalSetButtons();
}

void Buttons::InternalSetButtons() {
  // OnCompleteEvent stays set after it has run, so later completions arrive here with nothing
  // waiting and must leave the buttons alone.
  if (!m_waiting) return;
  const std::vector<IFictionObject*> objs = std::move(*m_waiting);
  m_waiting.reset();
  size_t i = 0;
  for (FictionButton* button : buttons()) {
    // With four buttons and two lines, the first two are filled and the others deactivated.
    // Objects beyond the number of buttons are dropped without a warning.
    auto* line = i < objs.size() ? dynamic_cast<CustomPunchline*>(objs[i]) : nullptr;
    if (i < objs.size() && !line)
      Platform::Log::Warning("Object " + std::to_string(i) + " offered to the buttons is not a line", name());
    button->SetActive(line != nullptr);
    if (line) button->Set(*line);
    ++i;
  }
}

void Buttons::Show(bool value) {
  // Only the change from hidden to shown starts the click guard; showing a visible column again
  // does not extend it.
  if (value && !m_visible) m_shownAt = Platform::Time::time();
  m_visible = value;
  Focus(std::nullopt);
  for (FictionButton* button : buttons())
    if (Platform::Button* engineButton = button->button()) engineButton->interactable = value;
  if (animation)
    animation->Play({value});
  else
    gameObject().SetActive(value);
}

void Buttons::MoveTo(Platform::Vector2 position) { m_rectTransform->SetAnchoredPosition(position); }

// A hidden column counts as 0 high, even though its box keeps its size.
float Buttons::GetHeight() const { return m_visible ? m_rectTransform->rect().height : 0; }

void Buttons::SetButtonsActive(bool value) {
  for (FictionButton* button : buttons()) button->SetActive(value);
}

// Finds the button by the address of its line, not by its text, and returns false when no active
// button holds it. The click guard is not consulted on this path, which the keyboard also uses.
bool Buttons::Tap(const IFictionObject& obj) {
  for (FictionButton* button : buttons()) {
    if (!button->gameObject().activeSelf() || button->current() != &obj) continue;
    OnClick();
    button->OnClick();
    return true;
  }
  return false;
}

// Shown at 10.0 s, the column ignores a click at 10.2 s and takes one at 10.5 s.
bool Buttons::TakesClicks() const { return m_visible && Platform::Time::time() - m_shownAt >= s_clickGuard; }

void Buttons::Focus(std::optional<size_t> index) {
  m_focus = index;
  size_t place = 0;
  for (FictionButton* button : buttons()) {
    // The same filter as in ShownLines, so that a focus index and a line index mean the same
    // button.
    if (!button->gameObject().activeSelf() || !button->current()) continue;
    if (Platform::Button* engineButton = button->button()) engineButton->focused = index && *index == place;
    ++place;
  }
}

void Buttons::Update() {
  using Platform::Input;
  using Platform::KeyCode;
  if (!m_visible || Platform::Modal::open()) return;
  const std::vector<ShownLine> lines = ShownLines();
  if (lines.empty()) return;
  const std::string& typed = Input::inputString();
  if (typed.size() == 1 && typed[0] >= '1' && typed[0] <= '9') {
    const size_t number = static_cast<size_t>(typed[0] - '0');
    // A number beyond the offer, such as 5 with three lines, does nothing.
    if (number <= lines.size()) Tap(*lines[number - 1].line);
    return;
  }
  if (Input::GetKeyDown(KeyCode::UpArrow)) Focus(m_focus && *m_focus > 0 ? *m_focus - 1 : 0);
  // With three lines, Down goes from none to 0, then 1, then 2, and stays there. The early return
  // on an empty offer keeps size() - 1 from wrapping.
  if (Input::GetKeyDown(KeyCode::DownArrow)) Focus(m_focus ? std::min(*m_focus + 1, lines.size() - 1) : 0);
  // The offer may have shrunk since the focus was set, so the index is checked again.
  if (m_focus && *m_focus < lines.size() &&
      (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)))
    Tap(*lines[*m_focus].line);
}

std::vector<IChoiceButtons::ShownLine> Buttons::ShownLines() const {
  std::vector<ShownLine> lines;
  if (!m_visible) return lines;
  for (FictionButton* button : buttons()) {
    if (!button->gameObject().activeSelf() || !button->current()) continue;
    const Platform::Text* text = button->textComponent();
    lines.push_back({button->current(), text ? text->text() : button->current()->GetButtonText()});
  }
  return lines;
}

void MobileButtons::Initialize(const ButtonsData& data) {
  Buttons::Initialize(data);
  const auto* mobile = dynamic_cast<const MobileButtonsData*>(&data);
  // A plain ButtonsData record has no gap, so the buttons then touch.
  m_between = mobile ? mobile->betweenButtons : 0;
  const float width = m_rectTransform->rect().width;
  for (FictionButton* button : buttons()) {
    Platform::RectTransform& box = button->rectTransform();
    // With the pivot on the top edge, the offset set in ReplaceButtons is where the button's top
    // lies.
    box.SetPivot({0.5f, 1});
    box.SetAnchors({0, 1}, {1, 1});
    box.SetWidth(width);
  }
  // Pivoted on its bottom edge, the column grows upward as its height is set.
  m_rectTransform->SetPivot({0.5f, 0});
  m_rectTransform->SetHeight(0);
  m_rectTransform->SetAnchoredPosition({0, 0});
}

void MobileButtons::InternalSetButtons() {
  Buttons::InternalSetButtons();
  ReplaceButtons();
}

void MobileButtons::LateUpdate() {
  if (m_visible) ReplaceButtons();
}

// With a gap of 10 and heights of 50.6 and 40, the tops lie at 0 and -60 and the column becomes
// 110 high: fractions are cut off, and the last button's gap counts too. Inactive buttons take no
// room.
void MobileButtons::ReplaceButtons() {
  float offset = 0;
  for (FictionButton* button : buttons()) {
    if (!button->gameObject().activeSelf()) continue;
    Platform::RectTransform& box = button->rectTransform();
    box.SetAnchoredPosition({box.anchoredPosition().x, offset});
    offset -= static_cast<float>(m_between) + std::trunc(box.rect().height);
  }
  m_rectTransform->SetHeight(std::abs(offset));
}

}  // namespace Quillmark
