#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
template <class T>
class FieldList;
class RectTransform;
class Text;
}  // namespace Platform

namespace Quillmark {

// The place-name label shown when the background changes: its width follows its text, keeping the
// margin it was authored with around it.
class BackgroundName : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<BackgroundName>& fields);  // authored fields of templates

  bool hideOnEmptyName = true;
  int32_t emptyWidth = 0;  // pixels added to an empty text's width unless hideOnEmptyName

  void Set(const std::string& name);

  float margin() const { return m_margin; }

 protected:
  void Awake() override;

 private:
  Platform::Ref<Platform::RectTransform> m_rectTransform;
  Platform::Ref<Platform::Text> m_text;
  float m_margin = 0;
};

}  // namespace Quillmark
