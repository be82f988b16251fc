#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/resources/Resources.h"

namespace Platform {

// One animated value: a property of the object at `path` (relative to the animated object, empty
// for itself), driven by a curve over the clip's time.
struct AnimationTrack {
  std::string path;
  std::string property;  // a name registered with AnimatedProperties, e.g. "CanvasGroup.alpha"
  AnimationCurve curve;
};

// A call made when the clip's time passes a mark: the named operation of the animated object's
// components (registered with AnimationEvents), with optional arguments.
struct AnimationEvent {
  float time = 0;
  std::string function;
  std::string stringParameter;
  float floatParameter = 0;
  int intParameter = 0;
};

// A keyframe animation, read from "<path>.anim.json" under the resource root:
//   { "length": 12, "loop": false,
//     "tracks": [ { "path": "Panel", "property": "CanvasGroup.alpha", "curve": { "keys": [...] } } ],
//     "events": [ { "time": 3, "function": "Pause" }, { "time": 5, "function": "PlaySound", "string": "boom" } ] }
// Immutable once read; shared by every player of it.
class AnimationClip {
 public:
  // Throws ResourceError naming the clip and the entry that is wrong.
  static std::shared_ptr<const AnimationClip> FromJson(const nlohmann::json& json, std::string name);

  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // sorted by time
};

template <>
struct AssetLoader<AnimationClip> {
  static constexpr std::string_view s_folder = "";
  static constexpr std::array<std::string_view, 1> s_extensions = {".anim.json"};
  static std::shared_ptr<const AnimationClip> Read(const std::filesystem::path& file, std::string_view name);
};

}  // namespace Platform
