/*
 * Stores the state before raising events, so listeners already read the new value.
 */
#include "platform/ui/OnOffEvent.h"

namespace Platform {

void OnOffEvent::Execute(bool value) {
  on = value;
  onExecute.Invoke(value);
  if (value)
    onOn.Invoke();
  else
    onOff.Invoke();
}

}  // namespace Platform
