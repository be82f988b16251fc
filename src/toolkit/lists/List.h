#pragma once

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"
#include "platform/ui/ObjectPool.h"

namespace Platform {
class RectTransform;
}

namespace Helper::UI {

class List;

// One entry of a list, on the root of a pooled entry: it takes its data in Initialize, gives its
// value back in GetValue (none for an entry that cannot be selected, a separator) and is told when it
// or another entry becomes the selection. A tap on the entry's button selects it.
class ListItem : public Platform::Component {
 public:
  virtual void Initialize(const std::any& data) = 0;
  virtual std::optional<std::string> GetValue() const = 0;
  virtual void OnItemSelection() {}
  virtual void OnOtherItemSelection() {}

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Platform::ListenerId m_click = 0;
};

// Reacts to a list's selection: told OnSelection(item) whenever it changes (null when cleared).
class ListModule : public Platform::Component {
 public:
  Platform::Ref<List> list;

  virtual void OnSelection(ListItem* item) { (void)item; }

  template <class T>
  static void Fields(Platform::FieldList<T>& f) {
    f.Add("list", &ListModule::list);
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Platform::ListenerId m_listener = 0;
};

// A column of entries taken from `pool`, stacked from the top of `content` (this object when none)
// `spacing` apart. The selection's value is `m_value` (empty with no selection).
class List : public Platform::Component {
 public:
  Platform::Ref<Platform::ObjectPool> pool;
  Platform::Ref<Platform::RectTransform> content;
  float spacing = 8;
  std::string m_value;
  Platform::EventList<ListItem*> onSelection;

  // An entry of the pool's template `name`, placed after the others; null when the pool cannot make
  // one or it has no ListItem.
  ListItem* Add(std::string_view name);
  // Gives every entry back to the pool and clears the selection.
  void Clear();
  // Selects an entry of this list (null clears); an entry without value is not selectable.
  void Select(ListItem* item);

  const std::vector<Platform::Ref<ListItem>>& items() const { return m_items; }
  ListItem* selected() const { return m_selected.Get(); }

  static void Fields(Platform::FieldList<List>& f);

 private:
  void Place();

  std::vector<Platform::Ref<ListItem>> m_items;
  Platform::Ref<ListItem> m_selected;
};

}  // namespace Helper::UI
