#pragma once

#include <memory>
#include <string>

#include "platform/animation/AnimationCurve.h"
#include "platform/layout/Geometry.h"
#include "platform/resources/Fields.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Color.h"

// How the interface's value types are written in scene and template files.
namespace Platform {

// [x, y]
template <>
struct FieldCodec<Vector2> {
  static void Read(const nlohmann::json& j, Vector2& out, FieldContext&);
};

// [x, y, z]
template <>
struct FieldCodec<Vector3> {
  static void Read(const nlohmann::json& j, Vector3& out, FieldContext&);
};

// [r, g, b, a] in 0..1 (a may be left out), or "#RRGGBB[AA]", or a colour name.
template <>
struct FieldCodec<Color> {
  static void Read(const nlohmann::json& j, Color& out, FieldContext&);
};

template <>
struct FieldCodec<AnimationCurve> {
  static void Read(const nlohmann::json& j, AnimationCurve& out, FieldContext&);
};

// An asset by resource path (a sprite, font, audio clip or animation clip); null for none. A path
// that names no file is an error of the file that names it.
template <class T>
requires requires { AssetLoader<T>::s_extensions; }
struct FieldCodec<std::shared_ptr<const T>> {
  static void Read(const nlohmann::json& j, std::shared_ptr<const T>& out, FieldContext&) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) throw FieldError("expects a resource path, or null");
    try {
      out = Resources::Load<T>(j.get<std::string>());
    } catch (const std::exception& e) {
      throw FieldError("names a resource that cannot be read: " + std::string(e.what()));
    }
    if (!out) throw FieldError("names no resource: \"" + j.get<std::string>() + "\"");
  }
};

}  // namespace Platform
