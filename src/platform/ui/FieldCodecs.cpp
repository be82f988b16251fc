/*
 * Reads vectors, colours and animation curves from JSON values. The vector codecs and the array
 * form of a colour share Numbers, which checks length and element types. Bad input is reported as
 * a FieldError saying what was expected, and the vector and colour codecs assign `out` only after
 * the whole value has been read.
 */
#include "platform/ui/FieldCodecs.h"

namespace Platform {

namespace {

// `out` must have room for max floats. Elements past the end of a shorter array keep what the
// caller put there.
void Numbers(const nlohmann::json& j, float* out, size_t min, size_t max, const char* expected) {
  if (!j.is_array() || j.size() < min || j.size() > max) throw FieldError(std::string("expects ") + expected);
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) throw FieldError(std::string("expects ") + expected);
    out[i] = j[i].get<float>();
  }
}

}  // namespace

void FieldCodec<Vector2>::Read(const nlohmann::json& j, Vector2& out, FieldContext&) {
  float v[2];
  Numbers(j, v, 2, 2, "[x, y]");
  out = {v[0], v[1]};
}

void FieldCodec<Vector3>::Read(const nlohmann::json& j, Vector3& out, FieldContext&) {
  float v[3];
  Numbers(j, v, 3, 3, "[x, y, z]");
  out = {v[0], v[1], v[2]};
}

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, FieldContext&) {
  if (j.is_string()) {
    const auto parsed = Color::Parse(j.get<std::string>());
    if (!parsed) throw FieldError("expects a colour: \"#RRGGBB\", \"#RRGGBBAA\" or a colour name");
    out = *parsed;
    return;
  }
  // Preset so that a three-number array keeps opacity 1: [1, 0, 0] becomes opaque red. Array
  // values are not clamped.
  float v[4] = {1, 1, 1, 1};
  Numbers(j, v, 3, 4, "a colour [r, g, b, a]");
  out = {v[0], v[1], v[2], v[3]};
}

void FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& out, FieldContext&) {
  try {
    out = AnimationCurve::FromJson(j);
  } catch (const std::invalid_argument& e) {
    // Only std::invalid_argument is turned into a FieldError; other exceptions pass through
    // unchanged.
    throw FieldError(std::string("expects ") + e.what());
  }
}

}  // namespace Platform
