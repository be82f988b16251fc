#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/Skins.h"
#include "platform/core/Component.h"

namespace Platform {
template <class T>
class FieldList;
class GameObject;
class RectTransform;
}  // namespace Platform

namespace Quillmark {

// The message factory: holds the scene's skins and turns a pooled view plus a text or a picture
// into a styled, sized view, returning the margins the flow leaves around it. The light forms
// measure without building anything else. Skins are fixed for the scene.
class MessagesCreator : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<MessagesCreator>& fields);

  std::vector<Skin>& messageSkins() { return m_messageSkins; }
  const std::vector<Skin>& messageSkins() const { return m_messageSkins; }
  std::vector<PictureSkin>& pictureSkins() { return m_pictureSkins; }
  const std::vector<PictureSkin>& pictureSkins() const { return m_pictureSkins; }

  // A text message view. Returns the view's box; null when it has none. An unknown skin leaves
  // the view untouched with a zero margin.
  Platform::RectTransform* Create(Platform::GameObject& obj, const std::string& content, const std::string& skinName,
                                  int32_t parentWidth, Margin& margin, bool animate) const;
  // A picture view from a sprite; skin names are used as given.
  Platform::RectTransform* Create(Platform::GameObject& obj, const std::shared_ptr<const Platform::Sprite>& picture,
                                  const std::string& skinName, int32_t parentWidth, Margin& margin, bool animate) const;
  // Styles and sizes only the text and the box of `obj`, for measuring; the view's height, 0 after
  // a warning. The decoration never changes the margin here.
  float LightCreate(Platform::GameObject& obj, const std::string& content, const std::string& skinName,
                    int32_t parentWidth, Margin& margin) const;
  // A picture's height without any view (a frame's borders are not counted).
  float LightCreate(const Platform::Sprite& picture, const std::string& skinName, int32_t parentWidth,
                    Margin& margin) const;

  bool Exists(std::string_view skin) const { return LoadTextSkin(skin) != nullptr; }
  // A skin drawn in the middle of the screen is narration: nobody types it, nobody says it. The
  // players' skins are pairs ("Recruit1", "Recruit2"): "Recruit" alone is not found, and is somebody.
  static bool IsNarration(std::string_view skin);
  const Skin* LoadTextSkin(std::string_view name) const;
  const PictureSkin* LoadPictureSkin(std::string_view name) const;
  // Side of the screen, and the entry animations when `animate`.
  void CoreSetup(Platform::RectTransform& box, const CoreSkin& skin, bool animate) const;

 private:
  std::vector<Skin> m_messageSkins;
  std::vector<PictureSkin> m_pictureSkins;
};

}  // namespace Quillmark
