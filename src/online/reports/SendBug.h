#pragma once

#include "online/reports/BugReport.h"
#include "online/ui/NetworkAction.h"
#include "platform/ui/InputField.h"

namespace Helper::UI {

// Sends a bug report from the form: the typed title and text, the player's user name (or
// "Offline"), the account's e-mail when the server can tell it, and the current game's save.
// onResponse gets the collector's reply text, onError its error. A report needs a title.
class SendBug : public NetworkAction {
 public:
  static constexpr const char* s_noTitle = "Bug title missing";
  Platform::Ref<Platform::InputField> title;
  Platform::Ref<Platform::InputField> content;

  void Execute() override;
  // The report the form makes now, without e-mail.
  Quillmark::BugReport::Bug MakeBug() const;
  static void Fields(Platform::FieldList<SendBug>& f);

 private:
  void Post(Quillmark::BugReport::Bug bug);
};

}  // namespace Helper::UI
