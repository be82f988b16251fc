/*
 * Lends instances by name, reusing a free one before making another. Each loan is recorded by
 * address, so that Destroy can tell which kind an object belongs to and put it back on that kind's
 * free list.
 */
#include "platform/ui/ObjectPool.h"

#include "platform/Log.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Resources.h"

namespace Platform {

void ObjectPool::Awake() {
  for (const Entry& entry : templates) {
    // The maker keeps its own copy of the path, so later changes to templates do not affect it.
    const std::string path = entry.templatePath;
    AddTemplate(
        entry.name, [path]() -> GameObject& { return Resources::Instantiate(path); }, entry.count);
  }
}

GameObject* ObjectPool::Make(const std::string& name, Kind& kind) {
  // A failure while making is logged and becomes null, so one bad template does not stop the
  // others from being filled.
  try {
    GameObject& made = kind.make();
    made.SetActive(false);
    made.SetParent(&gameObject());
    return &made;
  } catch (const std::exception& error) {
    Log::Warning("the pool cannot make \"" + name + "\": " + error.what(), gameObject().name);
    return nullptr;
  }
}

void ObjectPool::AddTemplate(std::string name, std::function<GameObject&()> make, int count) {
  Kind& kind = m_kinds[name];
  kind.make = std::move(make);
  for (int i = 0; i < count; ++i)
    if (GameObject* made = Make(name, kind)) kind.free.emplace_back(made);
}

GameObject* ObjectPool::Instantiate(std::string_view name) {
  const auto it = m_kinds.find(name);
  if (it == m_kinds.end()) {
    Log::Warning("the pool has no template named \"" + std::string(name) + "\"", gameObject().name);
    return nullptr;
  }
  Kind& kind = it->second;
  GameObject* object = nullptr;
  // Instances destroyed while free read as null and are passed over; a new one is made when no
  // live one is left.
  while (!object && !kind.free.empty()) {
    object = kind.free.back().Get();
    kind.free.pop_back();
  }
  if (!object) object = Make(it->first, kind);
  if (!object) return nullptr;
  object->SetParent(nullptr);
  object->SetActive(true);
  m_handedOut[object] = {it->first, Ref<GameObject>(object)};
  return object;
}

void ObjectPool::Destroy(GameObject* object) {
  if (!object) return;
  auto it = m_handedOut.find(object);
  // A lent object can be destroyed elsewhere and its address reused. The reference then no longer
  // yields this object, so the stale record is dropped.
  if (it != m_handedOut.end() && it->second.object.Get() != object) {
    m_handedOut.erase(it);
    it = m_handedOut.end();
  }
  if (it == m_handedOut.end()) {
    Log::Warning("\"" + object->name + "\" did not come from the pool; destroying it", gameObject().name);
    Object::Destroy(object);
    return;
  }
  // The name is read before the record holding it is erased.
  Kind& kind = m_kinds[it->second.name];
  m_handedOut.erase(it);
  object->SetActive(false);
  object->SetParent(&gameObject());
  kind.free.emplace_back(object);
}

size_t ObjectPool::FreeCount(std::string_view name) const {
  const auto it = m_kinds.find(name);
  if (it == m_kinds.end()) return 0;
  size_t n = 0;
  for (const auto& ref : it->second.free) n += ref ? 1 : 0;
  return n;
}

}  // namespace Platform
