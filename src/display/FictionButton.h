#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/layout/Geometry.h"
#include "platform/ui/EventList.h"

namespace Platform {
template <class T>
class FieldList;
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace Platform

namespace Quillmark {

class CustomPunchline;
class GameSystem;
class Recipients;

// One choice button: shows a line's button text (and the addressee's picture when the line has
// one), sizes itself to the text, and on a tap asks the game system to select the line; once every
// participant accepted, the line is posted as the local player's message, unless it does not appear.
class FictionButton : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<FictionButton>& fields);

  Platform::EventList<const CustomPunchline&> onSet;
  Platform::EventList<> onClick;
  // Text box offsets while the addressee picture shows; the maximum is authored as a positive inset.
  Platform::Vector2 textRecipientOffsetMin;
  Platform::Vector2 textRecipientOffsetMax;

  void Initialize(int32_t topPadding, int32_t bottomPadding);
  void Set(CustomPunchline& obj);
  // Shows `markup` as the button's text, its coloured words made legible on the button.
  void ShowText(const std::string& markup);
  void Resize();
  void Resize(float textHeight);
  void OnClick();
  void SetActive(bool value);
  // Posts "AddPlayerMessage" with the line shown.
  void DisplayMessage();

  Platform::RectTransform& rectTransform() const { return *m_rectTransform; }
  Platform::Button* button() const { return m_button; }
  Platform::Text* textComponent() const { return m_text; }
  Platform::Image* recipient() const { return m_recipient; }
  // The line shown; valid until the story's next selection, null before the first Set.
  CustomPunchline* current() const { return m_current; }

 protected:
  void Awake() override;

 private:
  Platform::RectTransform* m_rectTransform = nullptr;
  Platform::Button* m_button = nullptr;
  Platform::Text* m_text = nullptr;
  Platform::Image* m_recipient = nullptr;
  Platform::Ref<GameSystem> m_system;
  Platform::Ref<Recipients> m_recipients;
  CustomPunchline* m_current = nullptr;
  int32_t m_top = 0;
  int32_t m_bottom = 0;
  Platform::Vector2 m_textOriginOffsetMin;
  Platform::Vector2 m_textOriginOffsetMax;
};

}  // namespace Quillmark
