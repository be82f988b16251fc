#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace pugi {
class xml_document;
}

namespace Quillmark {

// A label whose text is the interface text at `index` in the current language, updated whenever the
// language changes. Sits beside the label's Platform::Text on the same object.
class MultilangText : public Platform::Component {
 public:
  // Loads "Data/Text/" + language; a missing file is logged and keeps the previous texts.
  static void ChangeLanguage(std::string_view language);
  // From now on every language change loads that language's texts; the current language, when one
  // is chosen, is loaded at once. Later calls change nothing.
  static void FollowLanguage();
  // The text at a position of the current language, or empty text.
  static std::string GetTextAtIndex(int32_t index);
  // Raised after each language load.
  static Platform::EventList<>& onLangChange();
  // Drops the loaded language (tests, and the end of the run).
  static void Unload();

  int32_t index = 0;
  // Receives the label's new text after each update.
  Platform::EventList<const std::string&> onLangChanged;

  static void Fields(Platform::FieldList<MultilangText>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void UpdateText();

  static std::unique_ptr<pugi::xml_document> s_document;
  Platform::ListenerId m_subscription = 0;
};

}  // namespace Quillmark
