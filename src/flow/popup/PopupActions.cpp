/*
 * Connects menu actions to the shared popup: Execute looks up a message by key, opens the popup,
 * and the answer comes back later as a scene event. Two of the actions share one callback that
 * picks between onValidation and onCancel, while PopupAction has its own that ignores the answer.
 */
#include "flow/popup/PopupActions.h"

#include <filesystem>

#include "flow/popup/Popup.h"
#include "flow/texts/HardCodedMessages.h"
#include "platform/core/Ref.h"
#include "platform/system/DataFolders.h"

namespace Quillmark {

namespace {

// The answer may come after the action is gone (its scene unloaded): then nothing is raised.
template <class Action>
Popup::Callback Answering(Action& action) {
  // Holds a Ref instead of a plain pointer, since the popup and its callback survive scene loads.
  return [self = Platform::Ref<Action>(action)](bool confirmed) {
    Action* live = self.Get();
    if (!live) return;
    if (confirmed)
      live->onValidation.Invoke();
    else
      live->onCancel.Invoke();
  };
}

}  // namespace

void PopupAction::Fields(Platform::FieldList<PopupAction>& f) { QM_FIELD(f, hardCodedMessageID); }

void PopupAction::Execute() { ActivatePopup(HardCodedMessages::GetMessage(hardCodedMessageID)); }

void PopupAction::ActivatePopup(const std::string& message) {
  // The answer is ignored because a background click gives false even for a message box, and the
  // event must follow then as well.
  Popup::instance().Activate(message, Popup::Type::MessageBox, [self = Platform::Ref<PopupAction>(this)](bool) {
    if (PopupAction* live = self.Get()) live->onValidation.Invoke();
  });
}

void ConfirmationPopupAction::Fields(Platform::FieldList<ConfirmationPopupAction>& f) {
  QM_FIELD(f, hardCodedMessageType);
}

void ConfirmationPopupAction::Execute() {
  Popup::instance().Activate(HardCodedMessages::GetMessage(hardCodedMessageType), Popup::Type::ValidationBox,
                             Answering(*this));
}

void FileExistsConditionalPopupAction::Fields(Platform::FieldList<FileExistsConditionalPopupAction>& f) {
  QM_FIELD(f, hardCodedMessageID);
  QM_FIELD(f, persistentPath);
  QM_FIELD(f, file);
}

void FileExistsConditionalPopupAction::Execute() {
  // Without persistentPath a relative name is resolved against the process's working directory.
  const std::filesystem::path path =
      persistentPath ? Platform::DataFolders::PersistentPath() / file : std::filesystem::path(file);
  std::error_code error;
  // The error code keeps a failed check from throwing; it counts as no file, so onValidation is
  // raised without a question.
  if (!std::filesystem::exists(path, error)) {
    onValidation.Invoke();
    return;
  }
  Popup::instance().Activate(HardCodedMessages::GetMessage(hardCodedMessageID), Popup::Type::ValidationBox,
                             Answering(*this));
}

}  // namespace Quillmark
