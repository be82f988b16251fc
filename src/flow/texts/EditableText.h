#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/resources/Fields.h"
#include "platform/ui/EventList.h"

namespace Platform {
class Text;
}

namespace Quillmark {

// A placeholder of a label's text that code fills in at run time ("{name}" → "Sam").
struct EditablePart {
  std::string key;
  std::string target;         // the placeholder as written in the label's template
  std::string currentTarget;  // what stands in the label in its place now
};

// Replaces parts of the label beside it. When the label follows the language, a language change
// resets it to its template, and the parts with it, until they are updated again.
class EditableText : public Platform::Component {
 public:
  std::vector<EditablePart> parts;

  void UpdatePart(const std::string& key, const std::string& text);

  static void Fields(Platform::FieldList<EditableText>& f);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void ResetParts();

  Platform::Ref<Platform::Text> m_text;
  Platform::ListenerId m_subscription = 0;
};

// Keeps editable labels up to date from some source; subclasses say which.
class EditableTextUpdater : public Platform::Component {
 public:
  std::vector<Platform::Ref<EditableText>> texts;

 protected:
  void UpdateAll(const std::string& key, const std::string& text);
};

}  // namespace Quillmark
