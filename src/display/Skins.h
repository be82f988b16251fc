#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/layout/Geometry.h"
#include "platform/render/Material.h"
#include "platform/resources/Assets.h"
#include "platform/ui/Color.h"
#include "platform/ui/FontFace.h"
#include "platform/ui/TextLayout.h"

namespace Quillmark {

// The side of the screen a message sits on.
enum class Anchor : int32_t { Center = 0, Right = 1, Left = 2 };

// The corner of the bubble that holds the decoration.
enum class ExtraAnchor : int32_t { BottomRight = 0, BottomLeft = 1, TopRight = 2, TopLeft = 3 };

// Settings of one entry animation. The kinds with their own values derive from it; a kind given
// settings of another kind keeps its own defaults for those values.
class SkinAnimationData {
 public:
  virtual ~SkinAnimationData() = default;

  bool tapRewind = false;
  float duration = 1;
  Platform::AnimationCurve curve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
  float delay = 0;
};

namespace SkAnimation {

class ColorData : public SkinAnimationData {
 public:
  Platform::Color origin = Platform::Color::Black();
  Platform::Color target = Platform::Color::Black();
};

class FloatData : public SkinAnimationData {
 public:
  float origin = 0;
  float target = 0;
};

class Vector3Data : public SkinAnimationData {
 public:
  Platform::Vector3 origin;
  Platform::Vector3 target;
};

class EmptyData : public SkinAnimationData {};

}  // namespace SkAnimation

// What both skin kinds share: name, side, width and margins, entry animations.
struct CoreSkin {
  struct Animation {
    std::string type;                                   // a skin animation kind's name
    std::shared_ptr<const SkinAnimationData> settings;  // none: the entry is skipped
  };

  std::string name;
  Anchor anchor = Anchor::Center;
  float widthFactor = 0.8f;
  int32_t topMargin = 0;
  int32_t bottomMargin = 10;
  int32_t horizontalMargin = 0;
  std::vector<Animation> animations;
};

// The look of a text message: bubble, text, paddings and the optional decoration.
struct Skin : CoreSkin {
  std::shared_ptr<const Platform::Sprite> sprite;
  Platform::Color backgroundColor = Platform::Color::White();
  std::shared_ptr<Platform::Material> material;
  std::shared_ptr<const Platform::Font> font;
  std::shared_ptr<Platform::Material> textMaterial;
  Platform::FontStyle style = Platform::FontStyle::Normal;
  int32_t size = 14;
  float lineSpacing = 1;
  Platform::TextAnchor textAnchor = Platform::TextAnchor::MiddleLeft;
  Platform::Color textColor = Platform::Color::White();
  int32_t leftPadding = 10;
  int32_t rightPadding = 10;
  int32_t topPadding = 10;
  int32_t bottomPadding = 10;
  int32_t extraHeight = 5;
  std::shared_ptr<const Platform::Sprite> extra;
  std::shared_ptr<Platform::Material> extraMaterial;
  ExtraAnchor extraAnchor = ExtraAnchor::BottomLeft;
  Platform::Vector2 extraSize{32, 32};
  Platform::Color extraColor = Platform::Color::White();
  int32_t xPadding = 0;
  int32_t yPadding = 0;
  int32_t zRotation = 0;
  bool affectMargin = false;
  // The bubble is only as wide as its text needs, up to widthFactor of the width offered.
  bool fitToText = false;
};

// The look of a picture: width, side and an optional nine-slice frame.
struct PictureSkin : CoreSkin {
  std::shared_ptr<Platform::Material> material;
  std::shared_ptr<const Platform::Sprite> image;
  std::shared_ptr<Platform::Material> frameMaterial;
};

// Space the flow leaves around a view, in pixels.
struct Margin {
  float top = 0;
  float bottom = 0;
  float side = 0;

  friend bool operator==(const Margin&, const Margin&) = default;
};

}  // namespace Quillmark
