#pragma once

#include <string>

#include "flow/menus/MenuEvent.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace Helper::UI {

// An event with a value: the listeners added in code take the value, then the menu actions of the
// authored targets run (as a MenuEvent's do). Authored as a MenuEvent: a list of object paths.
template <class T>
class ValueEvent {
 public:
  Quillmark::MenuEvent targets;

  Platform::ListenerId Add(typename Platform::EventList<const T&>::Listener listener) {
    return m_listeners.Add(std::move(listener));
  }
  bool Remove(Platform::ListenerId id) { return m_listeners.Remove(id); }
  void Invoke(const T& value) {
    m_listeners.Invoke(value);
    targets.Invoke();
  }

 private:
  Platform::EventList<const T&> m_listeners;
};

using StringEvent = ValueEvent<std::string>;

}  // namespace Helper::UI

template <class T>
struct Platform::FieldCodec<Helper::UI::ValueEvent<T>> {
  static void Read(const nlohmann::json& j, Helper::UI::ValueEvent<T>& out, FieldContext& context) {
    FieldCodec<Quillmark::MenuEvent>::Read(j, out.targets, context);
  }
};
