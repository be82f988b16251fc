#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"

namespace Platform {

class GameObject;

// What a track's property name sets. The interface's own properties are known from the start:
// "GameObject.active", "RectTransform.anchoredPosition.x|y", "RectTransform.sizeDelta.x|y",
// "RectTransform.localScale.x|y", "RectTransform.localRotation", "CanvasGroup.alpha",
// "Image.color.r|g|b|a", "Text.color.r|g|b|a", "Image.enabled", "Text.enabled".
// A setter returns false when the object lacks what the property needs. Main thread only.
class AnimatedProperties {
 public:
  using Setter = std::function<bool(GameObject&, float)>;
  static void Register(std::string property, Setter setter);
  // Null for an unknown property.
  static const Setter* Find(std::string_view property);
};

// The component operations an animation event may call by name, per component type:
//   AnimationEvents::Register<Kinematic>("Pause", [](Kinematic& k, const AnimationEvent&) { k.Pause(); });
// An event calls the operation on every component of the animated object that has one of that name.
// Registering a name again for the same type replaces the earlier operation.
class AnimationEvents {
 public:
  template <class T>
  requires std::is_base_of_v<Component, T>
  static void Register(std::string function, std::function<void(T&, const AnimationEvent&)> handler) {
    Add(std::move(function), std::type_index(typeid(T)),
        [handler = std::move(handler)](Component& c, const AnimationEvent& e) {
          auto* target = dynamic_cast<T*>(&c);
          if (target) handler(*target, e);
          return target != nullptr;
        });
  }

  // Calls every registered operation named event.function on the components of `object`; false
  // when none of them has one.
  static bool Send(GameObject& object, const AnimationEvent& event);

 private:
  using Handler = std::function<bool(Component&, const AnimationEvent&)>;
  static void Add(std::string function, std::type_index type, Handler handler);
};

}  // namespace Platform
