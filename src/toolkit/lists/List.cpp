/*
 * Keeps a column of pooled entries with at most one of them selected. A tap travels from the
 * entry's button up to the list above it, whose Select stores the choice, tells the entries, and
 * then raises onSelection for the modules. Adding an entry lays the whole column out again, and
 * clearing hands the entries back to the pool.
 */
#include "toolkit/lists/List.h"

#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/Button.h"

namespace Helper::UI {

void ListItem::Start() {
  if (auto* button = GetComponent<Platform::Button>())
    m_click = button->onClick.Add([this] {
      // The list is looked up at each tap, not stored, so the entry answers to the list it sits
      // under at that moment.
      if (List* list = GetComponentInParent<List>()) list->Select(this);
    });
}

void ListItem::OnDestroy() {
  if (auto* button = GetComponent<Platform::Button>()) button->onClick.Remove(m_click);
}

void ListModule::Awake() {
  // A list set beforehand wins; the search through the parents is only the fallback.
  if (!list) list = Platform::Ref<List>(GetComponentInParent<List>(true));
  if (list) m_listener = list->onSelection.Add([this](ListItem* item) { OnSelection(item); });
}

void ListModule::OnDestroy() {
  if (list) list->onSelection.Remove(m_listener);
}

void List::Fields(Platform::FieldList<List>& f) {
  QM_FIELD(f, pool);
  QM_FIELD(f, content);
  QM_FIELD(f, spacing);
}

ListItem* List::Add(std::string_view name) {
  if (!pool) return nullptr;
  Platform::GameObject* entry = pool->Instantiate(name);
  if (!entry) return nullptr;
  Platform::GameObject& parent = content ? content->gameObject() : gameObject();
  entry->SetParent(&parent);
  auto* item = entry->GetComponent<ListItem>();
  if (!item) {
    pool->Destroy(entry);
    return nullptr;
  }
  m_items.emplace_back(item);
  Place();
  return item;
}

void List::Clear() {
  // Read before the reset, so listeners hear of a cleared selection only if a live one existed.
  const bool hadSelection = m_selected.IsAlive();
  m_selected.Reset();
  m_value.clear();
  for (auto& item : m_items)
    if (item && pool) pool->Destroy(&item->gameObject());
  m_items.clear();
  if (hadSelection) onSelection.Invoke(nullptr);
}

void List::Select(ListItem* item) {
  // An entry without a value leaves the present selection as it is, whereas null goes on and
  // clears it. With null no entry matches below, so each live one gets OnOtherItemSelection.
  if (item && !item->GetValue()) return;
  m_selected = Platform::Ref<ListItem>(item);
  m_value = item ? *item->GetValue() : std::string();
  for (auto& entry : m_items) {
    if (!entry) continue;
    if (entry.Get() == item)
      entry->OnItemSelection();
    else
      entry->OnOtherItemSelection();
  }
  onSelection.Invoke(item);
}

// Heights 40 and 60 with spacing 8 put the entries at 0 and -48, and a third at -116. An entry
// without a RectTransform takes up no room.
void List::Place() {
  float y = 0;
  for (auto& item : m_items) {
    auto* rect = item ? item->GetComponent<Platform::RectTransform>() : nullptr;
    if (!rect) continue;
    const float height = rect->sizeDelta().y;
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetAnchoredPosition({0, -y});
    // The anchors span the parent's width, so a size delta of 0 in x means exactly that width.
    rect->SetSizeDelta({0, height});
    y += height + spacing;
  }
}

}  // namespace Helper::UI
