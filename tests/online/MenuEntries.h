#pragma once
// List entries made in code for the online menus' lists: an entry of the item type with a label.
#include <string>

#include "platform/core/GameObject.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/ObjectPool.h"
#include "platform/ui/Text.h"

namespace Quillmark::Testing {

template <class Item>
void AddEntryTemplate(Platform::ObjectPool& pool, const std::string& name) {
  pool.AddTemplate(name, [name]() -> Platform::GameObject& {
    Platform::GameObject& entry = Platform::GameObject::Create(name);
    entry.AddComponent<Platform::RectTransform>().SetSizeDelta({0, 40});
    entry.AddComponent<Item>();
    Platform::GameObject& label = Platform::GameObject::Create("Label", &entry);
    label.AddComponent<Platform::RectTransform>();
    label.AddComponent<Platform::Text>();
    return entry;
  });
}

}  // namespace Quillmark::Testing
