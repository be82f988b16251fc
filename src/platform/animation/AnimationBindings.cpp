/*
 * Holds two process-wide tables that turn names from animation data into calls on game objects.
 * One maps a property name to a setter taking the object and a float; the other maps an operation
 * name, then a component type, to a handler. Both live in function-local statics, so they are
 * built on first use and may be filled from another file's static initialisers. Nothing here locks
 * them.
 */
#include "platform/animation/AnimationBindings.h"

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/layout/RectTransform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {

namespace {

using Setter = AnimatedProperties::Setter;

// Adapts a setter for one component type to the table's object-level form. The component is looked
// up on every call, and false reports that the object has none, which lets the caller tell a
// missing component from a value that was set.
template <class T, class F>
Setter On(F set) {
  return [set](GameObject& object, float value) {
    T* target = object.GetComponent<T>();
    if (target) set(*target, value);
    return target != nullptr;
  };
}

template <class T>
void AddColorChannels(std::map<std::string, Setter, std::less<>>& table, const std::string& type) {
  table[type + ".color.r"] = On<T>([](T& g, float v) { g.color.r = v; });
  table[type + ".color.g"] = On<T>([](T& g, float v) { g.color.g = v; });
  table[type + ".color.b"] = On<T>([](T& g, float v) { g.color.b = v; });
  table[type + ".color.a"] = On<T>([](T& g, float v) { g.color.a = v; });
  // A curve yields floats, so switches turn on from one half upwards: 0.49 disables, 0.5 enables.
  table[type + ".enabled"] = On<T>([](T& g, float v) { g.SetEnabled(v >= 0.5f); });
}

std::map<std::string, Setter, std::less<>>& Properties() {
  static std::map<std::string, Setter, std::less<>> table = [] {
    std::map<std::string, Setter, std::less<>> t;
    t["GameObject.active"] = [](GameObject& o, float v) {
      o.SetActive(v >= 0.5f);
      return true;
    };
    using R = RectTransform;
    // Two-part values are set one axis at a time, with the other read back from the object, so
    // separate x and y tracks combine instead of overwriting each other.
    t["RectTransform.anchoredPosition.x"] = On<R>([](R& r, float v) {
      r.SetAnchoredPosition({v, r.anchoredPosition().y});
    });
    t["RectTransform.anchoredPosition.y"] = On<R>([](R& r, float v) {
      r.SetAnchoredPosition({r.anchoredPosition().x, v});
    });
    t["RectTransform.sizeDelta.x"] = On<R>([](R& r, float v) { r.SetSizeDelta({v, r.sizeDelta().y}); });
    t["RectTransform.sizeDelta.y"] = On<R>([](R& r, float v) { r.SetSizeDelta({r.sizeDelta().x, v}); });
    t["RectTransform.localScale.x"] = On<R>([](R& r, float v) {
      r.SetLocalScale({v, r.localScale().y, r.localScale().z});
    });
    t["RectTransform.localScale.y"] = On<R>([](R& r, float v) {
      r.SetLocalScale({r.localScale().x, v, r.localScale().z});
    });
    t["RectTransform.localRotation"] = On<R>([](R& r, float v) { r.SetLocalRotation(v); });
    t["CanvasGroup.alpha"] = On<CanvasGroup>([](CanvasGroup& g, float v) { g.alpha = v; });
    AddColorChannels<Image>(t, "Image");
    AddColorChannels<Text>(t, "Text");
    return t;
  }();
  return table;
}

using HandlerTable =
    std::map<std::string, std::map<std::type_index, std::function<bool(Component&, const AnimationEvent&)>>,
             std::less<>>;

HandlerTable& Handlers() {
  static HandlerTable handlers;
  return handlers;
}

}  // namespace

// An existing name is replaced, including a built-in one.
void AnimatedProperties::Register(std::string property, Setter setter) {
  Properties()[std::move(property)] = std::move(setter);
}

// The pointer leads into a map node, so it stays valid when further properties are registered;
// registering the same name changes the setter behind it.
const AnimatedProperties::Setter* AnimatedProperties::Find(std::string_view property) {
  const auto& table = Properties();
  const auto it = table.find(property);
  return it == table.end() ? nullptr : &it->second;
}

void AnimationEvents::Add(std::string function, std::type_index type, Handler handler) {
  Handlers()[std::move(function)].insert_or_assign(type, std::move(handler));
}

bool AnimationEvents::Send(GameObject& object, const AnimationEvent& event) {
  const auto found = Handlers().find(event.function);
  if (found == Handlers().end()) return false;
  bool received = false;
  // Components are collected first: an operation may add or remove components.
  std::vector<Ref<Component>> components;
  for (size_t i = 0; i < object.componentCount(); ++i) components.emplace_back(&object.GetComponentAt(i));
  for (const Ref<Component>& ref : components) {
    // Handlers are tried by dynamic_cast, not by exact type: if a base and a derived class both
    // register the name, a derived component runs both.
    for (const auto& [type, handler] : found->second) {
      Component* c = ref.Get();
      // Checked before each handler, because an earlier one may have destroyed this component.
      if (c && !c->IsDestroying() && handler(*c, event)) received = true;
    }
  }
  return received;
}

}  // namespace Platform
