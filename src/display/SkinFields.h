#pragma once

#include <memory>

#include "display/Skins.h"
#include "platform/resources/Fields.h"

// How skins are written in template files: one object per skin whose keys are the skin's field
// names; colours, vectors, curves and assets as the interface fields write them, materials by name,
// enumerations by number. Entry animations: {"type": "Fade", "settings": {"kind": "FloatData",
// "tapRewind": false, "duration": 1, "curve": ..., "delay": 0, "origin": 0, "target": 1}}, the kind
// being "ColorData", "FloatData", "Vector3Data" or "EmptyData".
namespace Platform {

template <>
struct FieldCodec<Quillmark::Skin> {
  static void Read(const nlohmann::json& j, Quillmark::Skin& out, FieldContext& context);
};

template <>
struct FieldCodec<Quillmark::PictureSkin> {
  static void Read(const nlohmann::json& j, Quillmark::PictureSkin& out, FieldContext& context);
};

template <>
struct FieldCodec<std::shared_ptr<Platform::Material>> {
  static void Read(const nlohmann::json& j, std::shared_ptr<Platform::Material>& out, FieldContext& context);
};

template <>
struct FieldCodec<Quillmark::CoreSkin::Animation> {
  static void Read(const nlohmann::json& j, Quillmark::CoreSkin::Animation& out, FieldContext& context);
};

}  // namespace Platform
