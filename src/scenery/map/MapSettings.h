#pragma once

#include "platform/animation/AnimationCurve.h"
#include "platform/core/Component.h"

namespace Platform {
template <class T>
class FieldList;
}

namespace Quillmark::Map {

// The timings of the map, in seconds: places pop in and out one after another, each after a random
// delay up to the maximum; zoomed views slide in and out.
struct MapTimings {
  float popDuration = 0.2f;
  float popMaxDelay = 0.3f;
  Platform::AnimationCurve popCurve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
  float depopDuration = 0.2f;
  float depopMaxDelay = 0.3f;
  Platform::AnimationCurve depopCurve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
  float zoomedDistrictAnimationDuration = 0.5f;
  Platform::AnimationCurve zoomedDisctrictAnimationCurve = Platform::AnimationCurve::Linear(0, 0, 1, 1);
};

// The scene's map timings, authored; a scene without one uses the defaults of MapTimings.
class MapSettings : public Platform::Component {
 public:
  static void Fields(Platform::FieldList<MapSettings>& fields);  // authored fields of templates

  const MapTimings& timings() const { return m_timings; }

 private:
  MapTimings m_timings;
};

}  // namespace Quillmark::Map
