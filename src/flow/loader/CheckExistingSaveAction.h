#pragma once

#include "platform/ui/EventList.h"
#include "platform/ui/MenuAction.h"

namespace Quillmark {

// Raises onSave when the persistent folder holds "save.bytes", else onNoSave.
class CheckExistingSaveAction : public Platform::MenuAction {
 public:
  static constexpr const char* s_fileName = "save.bytes";

  Platform::EventList<> onSave;
  Platform::EventList<> onNoSave;

  void Execute() override;
};

}  // namespace Quillmark
