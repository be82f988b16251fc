#pragma once

#include <string>

#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"
#include "platform/ui/MenuAction.h"

// Menu actions that ask the player through the popup and raise scene events from the answer.
namespace Quillmark {

// A message box with the text of a message key; raises onValidation whatever the answer.
class PopupAction : public Platform::MenuAction {
 public:
  std::string hardCodedMessageID;
  Platform::EventList<> onValidation;

  void Execute() override;
  // Shows a given message the same way.
  void ActivatePopup(const std::string& message);

  static void Fields(Platform::FieldList<PopupAction>& f);
};

// A validation box with the text of a message key: confirm raises onValidation, cancel onCancel.
class ConfirmationPopupAction : public Platform::MenuAction {
 public:
  std::string hardCodedMessageType;
  Platform::EventList<> onValidation;
  Platform::EventList<> onCancel;

  void Execute() override;

  static void Fields(Platform::FieldList<ConfirmationPopupAction>& f);
};

// As the confirmation, but only when a file exists: without it, onValidation is raised at once.
class FileExistsConditionalPopupAction : public Platform::MenuAction {
 public:
  std::string hardCodedMessageID;
  bool persistentPath = false;  // `file` is relative to the persistent folder
  std::string file;
  Platform::EventList<> onValidation;
  Platform::EventList<> onCancel;

  void Execute() override;

  static void Fields(Platform::FieldList<FileExistsConditionalPopupAction>& f);
};

}  // namespace Quillmark
