#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"
#include "platform/ui/InputField.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// One choice of a menu (the player index, a character name, a friend's name) that the start actions
// read. Its value is set by SetItemAction, or follows the text of `input` when one is given.
class MenuItem : public Platform::Component {
 public:
  std::string m_value;
  Platform::Ref<Platform::InputField> input;
  Platform::EventList<const std::string&> onChanged;

  void SetValue(std::string value);
  // The value as a whole number; `fallback` when it is not one.
  int32_t AsInt(int32_t fallback = 0) const;

  static void Fields(Platform::FieldList<MenuItem>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Platform::ListenerId m_inputListener = 0;
};

// Sets `item` to `value`.
class SetItemAction : public Platform::MenuAction {
 public:
  Platform::Ref<MenuItem> item;
  std::string value;

  void Execute() override;

  static void Fields(Platform::FieldList<SetItemAction>& f);
};

}  // namespace Quillmark
