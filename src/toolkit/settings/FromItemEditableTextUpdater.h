#pragma once

#include <string>

#include "flow/texts/EditableText.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

class Setting;

// Writes the value of a settings control into editable labels whenever it changes ("Volume: {v}").
class FromItemEditableTextUpdater : public EditableTextUpdater {
 public:
  Platform::Ref<Setting> item;
  std::string keyToEdit;

  static void Fields(Platform::FieldList<FromItemEditableTextUpdater>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Platform::ListenerId m_subscription = 0;
};

}  // namespace Quillmark
