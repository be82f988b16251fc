#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Image;
class ShowHideAnimation;
class Text;
}  // namespace Platform

namespace Quillmark {

// The subtitle box of a cutscene: hides, changes its text, and shows again with its background
// fitted to the text. An empty text leaves it hidden.
class KinematicText : public Platform::Component {
 public:
  int32_t padding = 0;  // added to the text's height for the background

  void ChangeText(const std::string& text);
  void Switch();
  void Hide();

  const std::string& currentText() const { return m_currentText; }

 protected:
  void Awake() override;

 private:
  Platform::Ref<Platform::ShowHideAnimation> m_animation;
  Platform::Ref<Platform::Image> m_background;
  Platform::Ref<Platform::Text> m_text;
  std::string m_currentText;
};

}  // namespace Quillmark
