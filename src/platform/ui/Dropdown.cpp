/*
 * Keeps a list of options with a chosen index, and builds the open list out of game objects on
 * demand. Show creates the blocker and one item per option, each with a DropdownEntry that leads a
 * tap back to Hide or Choose. Changes of the value go through Set, which clamps, updates the
 * caption and then notifies. The references to the list and the blocker are the only record of the
 * open state.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/layout/Canvas.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

// Sorting order of the open list; the blocker gets one less, so it lies behind the items but over
// lower orders in the same layer.
constexpr int kListOrder = 30000;

// An entry of the open list, or the blocker behind it (index −1).
class DropdownEntry final : public Component, public IPointerClickHandler {
 public:
  DropdownEntry(Dropdown& owner, int index) : m_owner(owner), m_index(index) {}

  void OnPointerClick(const PointerEventData&) override {
    // The entry holds a Ref rather than a plain reference, and a tap does nothing once the
    // dropdown is gone.
    Dropdown* owner = m_owner.Get();
    if (!owner) return;
    if (m_index < 0)
      owner->Hide();
    else
      owner->Choose(m_index);
  }

 private:
  Ref<Dropdown> m_owner;
  int m_index;
};

Canvas& SortOnTop(GameObject& object, int order) {
  auto& canvas = object.AddComponent<Canvas>();
  canvas.overrideSorting = true;
  canvas.sortingLayerName = "Top";
  canvas.sortingOrder = order;
  return canvas;
}

}  // namespace

void Dropdown::SetOptions(std::vector<OptionData> options) {
  m_options = std::move(options);
  // Clamps the old index to the new options: with value 4 and three new options it becomes 2, and
  // listeners are told.
  Set(m_value, true);
  RefreshShownValue();
}

// Leaves the value alone, so after ClearOptions has set it to −1 the new options appear with none
// chosen.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) m_options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  m_options.clear();
  Set(m_value, true);
  RefreshShownValue();
}

void Dropdown::SetValue(int value) { Set(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { Set(value, false); }

void Dropdown::Set(int value, bool notify) {
  // The size is cast before subtracting, so an empty list gives an upper bound of −1, and with it
  // the value −1, instead of wrapping around.
  value = std::clamp(value, -1, static_cast<int>(m_options.size()) - 1);
  const bool changed = value != m_value;
  m_value = value;
  RefreshShownValue();
  // Comes last, so listeners find the value and the caption already up to date.
  if (changed && notify) onValueChanged.Invoke(value);
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  captionText->SetText(m_value >= 0 && m_value < static_cast<int>(m_options.size())
                           ? m_options[static_cast<size_t>(m_value)].text
                           : std::string());
}

void Dropdown::Show() {
  if (isExpanded() || !IsInteractable() || m_options.empty()) return;
  auto* box = GetComponent<RectTransform>();
  if (!box) return;
  Canvas* canvas = GetComponentInParent<Canvas>();
  // The blocker hangs on the root canvas, because a nested one may cover only part of the screen.
  if (canvas) canvas = canvas->rootCanvas();

  if (canvas) {
    GameObject& blocker = GameObject::Create("Blocker", &canvas->gameObject());
    SortOnTop(blocker, kListOrder - 1);
    auto& blockerBox = *blocker.GetComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the blocker over the whole canvas.
    blockerBox.SetAnchors({0, 0}, {1, 1});
    blockerBox.SetSizeDelta({0, 0});
    // Invisible, but it gives the blocker an image for taps to land on.
    blocker.AddComponent<Image>().color = Color::Clear();
    blocker.AddComponent<DropdownEntry>(*this, -1);
    m_blocker = blocker;
  }

  GameObject& list = GameObject::Create("Dropdown List", &gameObject());
  SortOnTop(list, kListOrder);
  auto& listBox = *list.GetComponent<RectTransform>();
  // Anchored along the control's bottom edge with the pivot at its own top, the list hangs below
  // the control at the same width.
  listBox.SetAnchors({0, 0}, {1, 0});
  listBox.SetPivot({0.5f, 1});
  listBox.SetAnchoredPosition({0, 0});
  listBox.SetSizeDelta({0, itemHeight * static_cast<float>(m_options.size())});
  list.AddComponent<Image>();
  for (size_t i = 0; i < m_options.size(); ++i) {
    GameObject& item = GameObject::Create("Item " + std::to_string(i) + ": " + m_options[i].text, &list);
    auto& itemBox = item.AddComponent<RectTransform>();
    itemBox.SetAnchors({0, 1}, {1, 1});
    itemBox.SetPivot({0.5f, 1});
    // Items stack downwards from the list's top: at height 40, item 2 sits at −80, and three items
    // fill the list's 120.
    itemBox.SetAnchoredPosition({0, -itemHeight * static_cast<float>(i)});
    itemBox.SetSizeDelta({0, itemHeight});
    auto& background = item.AddComponent<Image>();
    background.color = static_cast<int>(i) == m_value ? Color{0.85f, 0.85f, 0.85f, 1} : Color::White();
    item.AddComponent<DropdownEntry>(*this, static_cast<int>(i));
    GameObject& label = GameObject::Create("Item Label", &item);
    auto& labelBox = label.AddComponent<RectTransform>();
    labelBox.SetAnchors({0, 0}, {1, 1});
    labelBox.SetSizeDelta({-20, 0});
    auto& text = label.AddComponent<Text>();
    text.SetText(m_options[i].text);
    text.color = Color::Black();
    text.alignment = TextAnchor::MiddleLeft;
    // Lets a tap on the text reach the item, which carries the DropdownEntry.
    text.raycastTarget = false;
    if (captionText) {
      text.font = captionText->font;
      text.fontSize = captionText->fontSize;
    }
  }
  m_list = list;
}

void Dropdown::Hide() {
  if (GameObject* list = m_list.Get()) Object::Destroy(list);
  if (GameObject* blocker = m_blocker.Get()) Object::Destroy(blocker);
  // Resetting the references makes isExpanded() false at once, whenever the destruction takes
  // effect. With nothing open, the whole method does nothing.
  m_list.Reset();
  m_blocker.Reset();
}

void Dropdown::Choose(int index) {
  // Closed before the value is set, so a listener of onValueChanged finds the dropdown collapsed.
  Hide();
  SetValue(index);
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (isExpanded())
    Hide();
  else
    Show();
}

}  // namespace Platform
