#pragma once

#include "platform/animation/ShowHideAnimation.h"
#include "platform/layout/Geometry.h"

namespace Platform {

template <class T>
class FieldList;

// Slides the layout box of its object in from beyond the right edge of its parent: the target is the
// anchored position when the animation first runs; the start lies one parent width plus the box's
// pivot share of its own width further right, so the box is wholly outside. Play slides in, Rewind out.
class EnterFromRight final : public ShowHideAnimation {
 public:
  static void Fields(FieldList<EnterFromRight>& fields);  // authored fields of templates

  Vector2 origin() const { return m_origin; }
  Vector2 target() const { return m_target; }

 protected:
  void Begin() override;
  void Apply(float eased) override;

 private:
  Vector2 m_origin;
  Vector2 m_target;
};

}  // namespace Platform
