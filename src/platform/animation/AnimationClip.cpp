/*
 * Turns clip JSON into a shared, read-only AnimationClip, checking structure and types on the way.
 * AssetLoader reads and parses the file, then FromJson reads the length first, since event times
 * are checked against it, followed by tracks and events. The first bad entry throws a
 * ResourceError and no partial clip is returned. Each layer puts its own place in front of the
 * message: file, clip, entry, field.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/Errors.h"

namespace Platform {

namespace {

// A missing key gives an empty string, while a value of the wrong type throws. Callers that
// require the text therefore test for empty, which rejects a missing and an empty entry alike.
std::string Text(const nlohmann::json& j, const char* key, const std::string& where) {
  if (!j.contains(key)) return {};
  if (!j.at(key).is_string()) throw ResourceError(where + "." + key + " is not a string");
  return j.at(key).get<std::string>();
}

float Number(const nlohmann::json& j, const char* key, const std::string& where, float fallback = 0) {
  if (!j.contains(key)) return fallback;
  if (!j.at(key).is_number()) throw ResourceError(where + "." + key + " is not a number");
  return j.at(key).get<float>();
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, std::string name) {
  // Built before the name is moved into the clip, because every later message needs it.
  const std::string where = "animation clip " + name;
  if (!json.is_object()) throw ResourceError(where + ": expected an object");
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = Number(json, "length", where);
  // Written as a negated comparison so that NaN, which fails every comparison, is rejected too.
  if (!(clip->length >= 0)) throw ResourceError(where + ": length must not be negative");
  if (json.contains("loop")) {
    if (!json.at("loop").is_boolean()) throw ResourceError(where + ".loop is not true or false");
    clip->loop = json.at("loop").get<bool>();
  }
  for (const char* list : {"tracks", "events"})
    if (json.contains(list) && !json.at(list).is_array()) throw ResourceError(where + "." + list + " is not a list");
  if (json.contains("tracks")) {
    const auto& tracks = json.at("tracks");
    for (size_t i = 0; i < tracks.size(); ++i) {
      const std::string at = where + ": tracks[" + std::to_string(i) + "]";
      if (!tracks[i].is_object() || !tracks[i].contains("curve")) throw ResourceError(at + " needs a curve");
      // A missing path stays empty, which means the animated object itself.
      AnimationTrack track{Text(tracks[i], "path", at), Text(tracks[i], "property", at), {}};
      if (track.property.empty()) throw ResourceError(at + " needs a property");
      // The curve parser throws std::invalid_argument and knows nothing of clips, so its error is
      // rethrown with the track in front, as in "animation clip X: tracks[2]: animation curve:
      // keys[0].time is not a number".
      try {
        track.curve = AnimationCurve::FromJson(tracks[i].at("curve"));
      } catch (const std::invalid_argument& error) {
        throw ResourceError(at + ": " + error.what());
      }
      clip->tracks.push_back(std::move(track));
    }
  }
  if (json.contains("events")) {
    const auto& events = json.at("events");
    for (size_t i = 0; i < events.size(); ++i) {
      const std::string at = where + ": events[" + std::to_string(i) + "]";
      if (!events[i].is_object()) throw ResourceError(at + " is not an object");
      AnimationEvent event;
      event.time = Number(events[i], "time", at);
      event.function = Text(events[i], "function", at);
      if (event.function.empty()) throw ResourceError(at + " needs a function");
      // Both ends are allowed: in a clip of length 12, marks at 0 and 12 pass and 12.5 throws. A
      // missing time counts as 0.
      if (event.time < 0 || event.time > clip->length) throw ResourceError(at + ": time lies outside the clip");
      event.stringParameter = Text(events[i], "string", at);
      event.floatParameter = Number(events[i], "float", at);
      if (events[i].contains("int")) {
        // A number written with a fraction part, even 3.0, is stored as a float by the JSON
        // library and refused here.
        if (!events[i].at("int").is_number_integer()) throw ResourceError(at + ".int is not a whole number");
        event.intParameter = events[i].at("int").get<int>();
      }
      clip->events.push_back(std::move(event));
    }
    // Animator walks the events with a single forward index, so they must be in time order. The
    // stable sort keeps events with equal times in the order of the file.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  return clip;
}

std::shared_ptr<const AnimationClip> AssetLoader<AnimationClip>::Read(const std::filesystem::path& file,
                                                                      std::string_view name) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(ReadWholeFile(file));
  } catch (const nlohmann::json::parse_error& error) {
    throw ResourceError(file.string() + ": " + error.what());
  }
  // FromJson knows only the clip's name, so the file is added here.
  try {
    return AnimationClip::FromJson(json, std::string(name));
  } catch (const ResourceError& error) {
    throw ResourceError(file.string() + ": " + error.what());
  }
}

}  // namespace Platform
