#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// An event that scenes wire: raising it calls the listeners added in code, then executes the enabled
// menu actions of each target object in order (the object's component order), whether or not the
// object is shown. Authored as a list of object paths of the same file: ["Panel/Load Game"].
class MenuEvent {
 public:
  std::vector<Platform::Ref<Platform::GameObject>> targets;

  Platform::ListenerId Add(Platform::EventList<>::Listener listener) { return m_listeners.Add(std::move(listener)); }
  bool Remove(Platform::ListenerId id) { return m_listeners.Remove(id); }
  void Invoke();

 private:
  Platform::EventList<> m_listeners;
};

}  // namespace Quillmark

template <>
struct Platform::FieldCodec<Quillmark::MenuEvent> {
  static void Read(const nlohmann::json& j, Quillmark::MenuEvent& out, FieldContext& context) {
    FieldCodec<std::vector<Ref<GameObject>>>::Read(j, out.targets, context);
  }
};
