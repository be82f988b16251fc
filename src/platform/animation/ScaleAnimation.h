#pragma once

#include "platform/animation/ShowHideAnimation.h"
#include "platform/layout/Geometry.h"

namespace Platform {

template <class T>
class FieldList;

// Scales the layout box of its object from its local scale when the animation first ran (the origin)
// to `target`. Settings: "Target" (a 3-D vector) besides the common ones.
class ScaleAnimation final : public ShowHideAnimation {
 public:
  static void Fields(FieldList<ScaleAnimation>& fields);  // authored fields of templates

  Vector3 target{1, 1, 1};

 protected:
  void Begin() override;
  void Apply(float eased) override;
  void ReadSettings(const AnimationSettings& settings) override;

 private:
  Vector3 m_origin{1, 1, 1};
};

}  // namespace Platform
