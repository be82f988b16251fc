#pragma once

#include "formats/nrbf/Value.h"
#include "platform/core/Component.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// One control of a settings screen: its value (a float for sliders, an integer for drop-downs),
// stored in the settings file under the name of its scene object.
class Setting : public Platform::Component {
 public:
  const Nrbf::Value& value() const { return m_value; }
  // Sets the value without notifying (values read back from the settings file).
  virtual void InitializeValue(Nrbf::Value value) { m_value = std::move(value); }
  virtual void OnChanged() { onChanged.Invoke(); }

  Platform::EventList<> onChanged;

 protected:
  Nrbf::Value m_value;
};

}  // namespace Quillmark
