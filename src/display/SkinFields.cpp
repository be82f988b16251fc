/*
 * Turns the JSON of template files into skin structs, one key per field. Reads go through
 * Optional, which skips missing keys, so a field not given keeps the value the struct came with;
 * keys that are not asked for are ignored. Both skin kinds first read their shared part with
 * ReadCore, and each animation entry picks its settings class by a kind name. Wrong values throw a
 * FieldError that gains the key's name on the way up.
 */
#include "display/SkinFields.h"

#include <string>

#include "platform/ui/FieldCodecs.h"

namespace Platform {

namespace {

// Reads j[key] into out when present, naming the key in the error.
template <class V>
void Optional(const nlohmann::json& j, const char* key, V& out, FieldContext& context) {
  const auto it = j.find(key);
  if (it == j.end()) return;
  try {
    FieldCodec<V>::Read(*it, out, context);
  } catch (const FieldError& e) {
    // A number given as the material of a skin ends up as: field "material" expects a material
    // name, or null. Each Optional call around it puts its own key in front.
    throw FieldError(std::string("field \"") + key + "\" " + e.what());
  }
}

void ReadCore(const nlohmann::json& j, Quillmark::CoreSkin& out, FieldContext& context) {
  // Calling find on a JSON value that is not an object just reports the key as missing, so without
  // this check a string or number would pass as a skin of defaults.
  if (!j.is_object()) throw FieldError("expects a skin object");
  Optional(j, "name", out.name, context);
  Optional(j, "anchor", out.anchor, context);
  Optional(j, "widthFactor", out.widthFactor, context);
  Optional(j, "topMargin", out.topMargin, context);
  Optional(j, "bottomMargin", out.bottomMargin, context);
  Optional(j, "horizontalMargin", out.horizontalMargin, context);
  Optional(j, "animations", out.animations, context);
}

// Works for the settings classes that have both an origin and a target; the types of those members
// pick the codec.
template <class Data>
std::shared_ptr<Data> ReadValues(const nlohmann::json& j, FieldContext& context) {
  auto data = std::make_shared<Data>();
  Optional(j, "origin", data->origin, context);
  Optional(j, "target", data->target, context);
  return data;
}

}  // namespace

void FieldCodec<std::shared_ptr<Platform::Material>>::Read(const nlohmann::json& j,
                                                           std::shared_ptr<Platform::Material>& out, FieldContext&) {
  // Cleared first so that null removes a material set earlier. A name makes a new white Material
  // on each read, so two skins naming the same one do not share an object.
  out.reset();
  if (j.is_null()) return;
  if (!j.is_string()) throw FieldError("expects a material name, or null");
  out = std::make_shared<Platform::Material>(Platform::Material{j.get<std::string>(), Color::White()});
}

void FieldCodec<Quillmark::CoreSkin::Animation>::Read(const nlohmann::json& j, Quillmark::CoreSkin::Animation& out,
                                                      FieldContext& context) {
  if (!j.is_object()) throw FieldError("expects an animation object");
  Optional(j, "type", out.type, context);
  // Stays empty when a later read throws, since the new settings are stored at the very end.
  out.settings.reset();
  const auto settings = j.find("settings");
  if (settings == j.end() || settings->is_null()) return;
  if (!settings->is_object()) throw FieldError("field \"settings\" expects an object, or null");
  // Settings without a kind are allowed and carry just the shared values, such as a duration.
  std::string kind = "EmptyData";
  Optional(*settings, "kind", kind, context);
  std::shared_ptr<Quillmark::SkinAnimationData> data;
  // The kind has to be known before the values are read: origin is a colour, a number or a vector
  // depending on it.
  if (kind == "ColorData")
    data = ReadValues<Quillmark::SkAnimation::ColorData>(*settings, context);
  else if (kind == "FloatData")
    data = ReadValues<Quillmark::SkAnimation::FloatData>(*settings, context);
  else if (kind == "Vector3Data")
    data = ReadValues<Quillmark::SkAnimation::Vector3Data>(*settings, context);
  else if (kind == "EmptyData")
    data = std::make_shared<Quillmark::SkAnimation::EmptyData>();
  else
    throw FieldError("field \"settings\" names the unknown kind \"" + kind + "\"");
  Optional(*settings, "tapRewind", data->tapRewind, context);
  Optional(*settings, "duration", data->duration, context);
  Optional(*settings, "curve", data->curve, context);
  Optional(*settings, "delay", data->delay, context);
  out.settings = std::move(data);
}

void FieldCodec<Quillmark::Skin>::Read(const nlohmann::json& j, Quillmark::Skin& out, FieldContext& context) {
  // Also holds the check that j is an object, which is why none is made here.
  ReadCore(j, out, context);
  Optional(j, "sprite", out.sprite, context);
  Optional(j, "backgroundColor", out.backgroundColor, context);
  Optional(j, "material", out.material, context);
  Optional(j, "font", out.font, context);
  Optional(j, "textMaterial", out.textMaterial, context);
  Optional(j, "style", out.style, context);
  Optional(j, "size", out.size, context);
  Optional(j, "lineSpacing", out.lineSpacing, context);
  Optional(j, "textAnchor", out.textAnchor, context);
  Optional(j, "textColor", out.textColor, context);
  Optional(j, "leftPadding", out.leftPadding, context);
  Optional(j, "rightPadding", out.rightPadding, context);
  Optional(j, "topPadding", out.topPadding, context);
  Optional(j, "bottomPadding", out.bottomPadding, context);
  Optional(j, "extraHeight", out.extraHeight, context);
  Optional(j, "extra", out.extra, context);
  Optional(j, "extraMaterial", out.extraMaterial, context);
  Optional(j, "extraAnchor", out.extraAnchor, context);
  Optional(j, "extraSize", out.extraSize, context);
  Optional(j, "extraColor", out.extraColor, context);
  Optional(j, "xPadding", out.xPadding, context);
  Optional(j, "yPadding", out.yPadding, context);
  Optional(j, "zRotation", out.zRotation, context);
  Optional(j, "affectMargin", out.affectMargin, context);
  Optional(j, "fitToText", out.fitToText, context);
}

void FieldCodec<Quillmark::PictureSkin>::Read(const nlohmann::json& j, Quillmark::PictureSkin& out,
                                              FieldContext& context) {
  ReadCore(j, out, context);
  Optional(j, "material", out.material, context);
  Optional(j, "image", out.image, context);
  Optional(j, "frameMaterial", out.frameMaterial, context);
}

}  // namespace Platform
