#pragma once

#include "platform/core/Component.h"
#include "platform/ui/EventList.h"

namespace Platform {

template <class T>
class FieldList;

// A switch other components listen to: Execute(on) stores the state, raises onExecute(on), then
// onOn or onOff; Execute() flips it.
class OnOffEvent final : public Component {
 public:
  static void Fields(FieldList<OnOffEvent>& fields);  // authored fields of templates

  bool on = true;
  EventList<bool> onExecute;
  EventList<> onOn;
  EventList<> onOff;

  void Execute() { Execute(!on); }
  void Execute(bool value);
};

}  // namespace Platform
