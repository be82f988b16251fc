#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/Errors.h"
#include "platform/core/Life.h"

namespace Platform {

// A non-owning handle to an Object (or anything with Life()) that knows whether it still lives.
// Hold one across a suspension instead of a raw pointer: Get() returns null once the object is freed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : m_object(object), m_life(object ? object->Life() : nullptr) {}
  Ref(T& object) : Ref(&object) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : m_object(other.m_object), m_life(other.m_life) {}

  // The object, or null when it was never set or has been destroyed.
  T* Get() const noexcept { return m_life && m_life->alive ? m_object : nullptr; }
  bool IsAlive() const noexcept { return Get() != nullptr; }
  explicit operator bool() const noexcept { return IsAlive(); }

  // Throws DestroyedObjectError instead of touching a freed object.
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }

  void Reset() noexcept {
    m_object = nullptr;
    m_life.reset();
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.Get() == nullptr; }

 private:
  template <class>
  friend class Ref;

  T& Checked() const {
    T* object = Get();
    if (!object) throw DestroyedObjectError("the referenced object has been destroyed");
    return *object;
  }

  T* m_object = nullptr;
  std::shared_ptr<const LifeState> m_life;
};

}  // namespace Platform
