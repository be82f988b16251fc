#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace Quillmark {

// A label whose text is the interface message `key` (the system file's message keys, so a scene
// names its texts by key rather than by position) in the current language, kept up to date when the
// language changes. Sits beside the label's Platform::Text.
class MessageText : public Platform::Component {
 public:
  std::string key;
  // Receives the label's new text after each update.
  Platform::EventList<const std::string&> onLangChanged;

  static void Fields(Platform::FieldList<MessageText>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void UpdateText();

  Platform::ListenerId m_subscription = 0;
};

}  // namespace Quillmark
