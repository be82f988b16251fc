/*
 * Holds small, independent helpers of the conversation display: panels opened by id, a control
 * that hides the game text, a font style reset for chosen languages, insets for the screen's safe
 * area and a scroll reset. They share no state. Most look up their partners in Awake or Start,
 * keep them as references that are checked at each use, and do nothing when a partner is absent.
 */
#include "display/DisplayParts.h"

#include <algorithm>
#include <set>

#include "display/Buttons.h"
#include "display/MessagesCreator.h"
#include "display/UIManager.h"
#include "engine/settings/Language.h"
#include "platform/animation/ShowHideAnimation.h"
#include "platform/core/Awaitables.h"
#include "platform/core/Find.h"
#include "platform/core/GameObject.h"
#include "platform/layout/CanvasScaler.h"
#include "platform/layout/RectTransform.h"
#include "platform/layout/Screen.h"
#include "platform/resources/Fields.h"
#include "platform/ui/OnOffEvent.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace Quillmark {

void Panel::Fields(Platform::FieldList<Panel>& fields) { fields.Add("id", &Panel::m_id); }

// Gives the lowest unused id among direct children, so gaps are filled: 0, 1 and 3 give 2, and a
// parent without panels gives 0.
int32_t Panel::NextFreeId(const Platform::GameObject& parent) {
  std::set<int32_t> used;
  for (size_t i = 0; i < parent.childCount(); ++i)
    if (const Panel* panel = parent.GetChild(i).GetComponent<Panel>()) used.insert(panel->id());
  int32_t id = 0;
  while (used.count(id)) ++id;
  return id;
}

void Panels::Awake() {
  for (Panel* panel : GetComponentsInChildren<Panel>(true)) {
    // The search also covers this object itself; a Panel on it must not be switched off, or the
    // whole group would go with it.
    if (&panel->gameObject() == &gameObject()) continue;
    m_panels.emplace_back(*panel);
    panel->gameObject().SetActive(false);
  }
}

void Panels::EnablePanel(int32_t id) {
  // Panels that share the id all open, and those already open stay open.
  for (const auto& ref : m_panels)
    if (Panel* panel = ref.Get(); panel && panel->id() == id) panel->gameObject().SetActive(true);
}

void HideGameText::Fields(Platform::FieldList<HideGameText>& fields) { QM_FIELD(fields, blocker); }

void HideGameText::Awake() {
  MenuAction::Awake();
  m_animation = GetComponentInChildren<Platform::ShowHideAnimation>(true);
  // Optional: without a display manager only this control's own animation hides and shows.
  if (auto* manager = Platform::FindObjectOfType<UIManager>(true))
    m_event = manager->GetComponentInChildren<Platform::OnOffEvent>(true);
}

void HideGameText::Execute() {
  Platform::OnOffEvent* onOff = m_event.Get();
  if (!onOff) return;
  onOff->Execute();
  // `on` is read after Execute, so the blocker follows the new state: active while `on` is false.
  if (Platform::GameObject* block = blocker.Get()) block->SetActive(!onOff->on);
}

void HideGameText::Activate() {
  gameObject().SetActive(true);
  if (Platform::ShowHideAnimation* animation = m_animation.Get()) animation->Play();
}

void HideGameText::Deactivate() {
  if (!gameObject().activeSelf()) return;
  // An event left with `on` false is run once more before the control goes, since the player could
  // no longer switch it back here.
  if (Platform::OnOffEvent* onOff = m_event.Get(); onOff && !onOff->on) onOff->Execute(true);
  if (Platform::GameObject* block = blocker.Get()) block->SetActive(false);
  Platform::ShowHideAnimation* animation = m_animation.Get();
  if (!animation) {
    gameObject().SetActive(false);
    return;
  }
  // The callback may run after this control was destroyed, so it holds a checked reference instead
  // of `this`.
  animation->Rewind([self = Platform::Ref<HideGameText>(*this)] {
    if (HideGameText* control = self.Get()) control->gameObject().SetActive(false);
  });
}

void ItalicRemover::Fields(Platform::FieldList<ItalicRemover>& fields) { QM_FIELD(fields, affectedLanguages); }

void ItalicRemover::Start() {
  // The reference is a parameter, not a capture: parameters are copied into the coroutine's frame,
  // while the lambda and its captures are gone once this statement ends.
  StartTask([](Platform::Ref<ItalicRemover> self) -> Platform::Task {
    co_await Platform::NextFrame{};
    // Looked up again after the wait, as the component may have been destroyed during that frame.
    ItalicRemover* remover = self.Get();
    Language* language = Language::TryInstance();
    if (!remover || !language) co_return;
    const std::string name = language->lang(), code = language->langAbbreviation();
    const auto& affected = remover->affectedLanguages;
    // An entry may be the language's name or its abbreviation; either one is enough.
    if (std::find(affected.begin(), affected.end(), name) == affected.end() &&
        std::find(affected.begin(), affected.end(), code) == affected.end())
      co_return;
    if (auto* creator = Platform::FindObjectOfType<MessagesCreator>(true))
      for (Skin& skin : creator->messageSkins()) skin.style = Platform::FontStyle::Normal;
    if (auto* column = Platform::FindObjectOfType<Buttons>(true))
      for (Platform::Text* text : column->GetComponentsInChildren<Platform::Text>(true))
        text->fontStyle = Platform::FontStyle::Normal;
  }(Platform::Ref<ItalicRemover>(*this)));
}

void SafeAreaResize::Fields(Platform::FieldList<SafeAreaResize>& fields) {
  QM_FIELD(fields, top);
  QM_FIELD(fields, bottom);
}

void SafeAreaResize::Start() {
  auto* box = GetComponent<Platform::RectTransform>();
  if (!box) return;
  const float screenHeight = static_cast<float>(Platform::Screen::height());
  float scale = 1;
  if (auto* scaler = GetComponentInParent<Platform::CanvasScaler>(true); scaler && screenHeight > 0)
    scale = scaler->referenceResolution.y / screenHeight;
  const Platform::Rect safe = Platform::Screen::safeArea();
  // Screen coordinates grow upward: the bottom inset is the safe area's lower edge, the top inset
  // what lies above its upper edge (a notch), pulled in from the top.
  if (bottom) box->SetOffsetMin({box->offsetMin().x, scale * safe.y});
  if (top) box->SetOffsetMax({box->offsetMax().x, -scale * (screenHeight - safe.yMax())});
}

void ScrollRectUtilities::Awake() { m_scrollRect = GetComponent<Platform::ScrollRect>(); }

void ScrollRectUtilities::ResetValue() {
  Platform::ScrollRect* scroll = m_scrollRect.Get();
  if (Platform::RectTransform* content = scroll ? scroll->content.Get() : nullptr) content->SetAnchoredPosition({0, 0});
}

}  // namespace Quillmark
