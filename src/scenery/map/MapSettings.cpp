/*
 * Binds the authored field names of the map timings to the members of the MapTimings that
 * MapSettings holds. Fields that are not authored keep the defaults of that struct, and map
 * elements read the result through Item::settings().
 */
#include "scenery/map/MapSettings.h"

#include "platform/resources/Fields.h"
#include "platform/ui/FieldCodecs.h"

namespace Quillmark::Map {

namespace {

// Picks the codec from the type of the target, so one helper serves both the float durations and
// the animation curves.
template <class V>
void Read(const nlohmann::json& j, V& out) {
  Platform::FieldContext context;
  Platform::FieldCodec<V>::Read(j, out, context);
}

}  // namespace

void MapSettings::Fields(Platform::FieldList<MapSettings>& fields) {
  // Setters are used because the values sit inside m_timings, and a C++ member pointer cannot name
  // a member of a nested object.
  fields.Add("popDuration", [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.popDuration); });
  fields.Add("popMaxDelay", [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.popMaxDelay); });
  fields.Add("popCurve", [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.popCurve); });
  fields.Add("depopDuration", [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.depopDuration); });
  fields.Add("depopMaxDelay", [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.depopMaxDelay); });
  fields.Add("depopCurve", [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.depopCurve); });
  // The authored key is shorter than the member's name; renaming either side must keep this
  // pairing.
  fields.Add("zoomedDistrictAnimDuration",
             [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.zoomedDistrictAnimationDuration); });
  fields.Add("zoomedDistrictAnimCurve",
             [](MapSettings& s, const nlohmann::json& j) { Read(j, s.m_timings.zoomedDisctrictAnimationCurve); });
}

}  // namespace Quillmark::Map
