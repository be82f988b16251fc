#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/resources/Assets.h"
#include "platform/resources/Template.h"

namespace Quillmark {

// What a background layer shows: a sprite, or a template instantiated for animated scenery.
// Shared with the resource cache; cheap to copy.
struct SceneryResource {
  std::string name;  // the last part of its resource path
  std::shared_ptr<const Platform::Sprite> sprite;
  std::shared_ptr<const Platform::Template> prefab;

  bool IsSprite() const { return sprite != nullptr; }
  bool IsEmpty() const { return !sprite && !prefab; }
  // A resource named "None" stands for an empty layer: switched in, never played in.
  bool IsNone() const { return name == "None"; }

  static std::string NameOf(std::string_view path);
};

}  // namespace Quillmark
